#pragma once
// A client that answers from a script: for tests of components and for runs
// that must not reach the network. Each Get takes the next queued reply; with
// none queued, the request stays pending until CompleteNext.
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"

namespace engine {

class ScriptedHttpClient : public HttpClient {
public:
    void Queue(HttpReply reply) { m_Queued.push_back(std::move(reply)); }
    // Completes the oldest request still pending; false when none is.
    bool CompleteNext(HttpReply reply) {
        if (m_Pending.empty()) return false;
        m_Pending.front().Complete(std::move(reply));
        m_Pending.pop_front();
        return true;
    }
    const std::vector<std::string>& requests() const { return m_Requests; }
    std::size_t pendingCount() const { return m_Pending.size(); }

    PendingOperation<HttpReply> Get(const std::string& url) override {
        m_Requests.push_back(url);
        PendingOperation<HttpReply> op;
        if (!m_Queued.empty()) {
            op.Complete(std::move(m_Queued.front()));
            m_Queued.pop_front();
        } else {
            m_Pending.push_back(op);
        }
        return op;
    }

private:
    std::deque<HttpReply> m_Queued;
    std::deque<PendingOperation<HttpReply>> m_Pending;
    std::vector<std::string> m_Requests;
};

}  // namespace engine
