#include "engine/platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Longest wait of the worker when nothing happens; a new request or the stop
// wakes it at once, so this only bounds how often an idle worker looks round.
constexpr int kIdlePollMs = 1000;

struct Request {
    CURL* easy = nullptr;
    PendingOperation<HttpReply> operation;
    std::string url;
    std::string host;
    std::string body;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Request() {
        if (easy) curl_easy_cleanup(easy);
    }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t n = size * count;
    if (request->body.size() + n > request->maxBody) {
        request->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    request->body.append(data, n);
    return n;
}

// The path and query of the URL may hold an access code: an error text names
// the host only, and a message from curl that quotes any part of the URL past
// the host is replaced by curl's generic text for the code.
std::string ErrorText(const Request& r, CURLcode code) {
    if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return r.host + ": the reply is larger than " + std::to_string(r.maxBody) + " bytes";
    std::string detail = r.errorBuffer[0] ? std::string(r.errorBuffer) : std::string(curl_easy_strerror(code));
    const auto schemeEnd = r.url.find("://");
    const auto pathStart = schemeEnd == std::string::npos ? 0 : r.url.find_first_of("/?#", schemeEnd + 3);
    const std::string afterHost = pathStart == std::string::npos ? std::string() : r.url.substr(pathStart);
    if (detail.find('/') != std::string::npos || (afterHost.size() > 1 && detail.find(afterHost) != std::string::npos))
        detail = curl_easy_strerror(code);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return r.host + ": " + detail;
}

HttpReply Finish(Request& r, CURLcode code) {
    if (code != CURLE_OK) return {ErrorText(r, code), {}};
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) return {r.host + ": the server answered HTTP " + std::to_string(status), {}};
    if (status >= 300)
        return {r.host + ": the server answered HTTP " + std::to_string(status) + " (redirects are not followed)", {}};
    return {{}, std::move(r.body)};
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct CurlHttpClient::Impl {
    HttpLimits limits;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::unique_ptr<Request>> incoming;  // under mutex
    bool stop = false;                               // under mutex
    std::vector<std::unique_ptr<Request>> running;   // worker only
    std::thread worker;

    void Run() {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                for (auto& r : incoming) {
                    curl_multi_add_handle(multi, r->easy);
                    running.push_back(std::move(r));
                }
                incoming.clear();
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* done = msg->easy_handle;
                const CURLcode code = msg->data.result;
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if ((*it)->easy != done) continue;
                    curl_multi_remove_handle(multi, done);
                    (*it)->operation.Complete(Finish(**it, code));
                    running.erase(it);
                    break;
                }
            }
            curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
        }
        // Stopping: nobody may wait forever for a request that will never run.
        std::lock_guard lock(mutex);
        for (auto& r : incoming) running.push_back(std::move(r));
        incoming.clear();
        for (auto& r : running) {
            curl_multi_remove_handle(multi, r->easy);
            r->operation.Complete({r->host + ": the request was cancelled", {}});
        }
        running.clear();
    }
};

CurlHttpClient::CurlHttpClient(HttpLimits limits) : m_Impl(std::make_unique<Impl>()) {
    GlobalInit();
    m_Impl->limits = limits;
    m_Impl->multi = curl_multi_init();
    m_Impl->worker = std::thread([impl = m_Impl.get()] { impl->Run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(m_Impl->mutex);
        m_Impl->stop = true;
    }
    curl_multi_wakeup(m_Impl->multi);
    m_Impl->worker.join();
    curl_multi_cleanup(m_Impl->multi);
}

PendingOperation<HttpReply> CurlHttpClient::Get(const std::string& url) {
    auto r = std::make_unique<Request>();
    r->url = url;
    r->host = HostOf(url);
    r->maxBody = m_Impl->limits.maxBodyBytes;
    PendingOperation<HttpReply> op = r->operation;
    r->easy = curl_easy_init();
    if (!r->easy) {
        op.Complete({r->host + ": cannot start a request", {}});
        return op;
    }
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, m_Impl->limits.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, m_Impl->limits.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_Impl->limits.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorBuffer);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "notekart");
    {
        std::lock_guard lock(m_Impl->mutex);
        if (m_Impl->stop) {
            op.Complete({r->host + ": the request was cancelled", {}});
            return op;
        }
        m_Impl->incoming.push_back(std::move(r));
    }
    curl_multi_wakeup(m_Impl->multi);
    return op;
}

}  // namespace engine
