/*
 * Runs HTTP GET requests on one worker thread per client through libcurl's multi interface, with
 * libcurl loaded at run time. Get prepares a Request, queues it in `incoming` under the mutex and
 * wakes the worker, which moves it to `running`, drives the transfer and completes the operation
 * the caller holds. While the worker runs, other threads touch the multi handle only to wake it.
 * Failures, too, arrive as a completed operation whose text names the host.
 */
#include "engine/platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {

// libcurl, opened by the first client (see SharedLibrary.h): its functions
// as the header declares them.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

// Once for the process; nullptr, with the reason in `error`, when libcurl is
// not there or lacks a function.
const CurlApi* LoadCurl(std::string& error) {
    static SharedLibrary library({"libcurl.so.4"});
    static CurlApi api{};
    static const bool loaded = [] {
        if (!library.Open()) return false;
        // Stops at the first function that cannot be bound. The result is static, so a failed load
        // is not tried again, but each later call still gets the reason.
        const bool all = library.Bind("curl_global_init", api.global_init) &&
                         library.Bind("curl_easy_init", api.easy_init) &&
                         library.Bind("curl_easy_setopt", api.easy_setopt) &&
                         library.Bind("curl_easy_getinfo", api.easy_getinfo) &&
                         library.Bind("curl_easy_strerror", api.easy_strerror) &&
                         library.Bind("curl_easy_cleanup", api.easy_cleanup) &&
                         library.Bind("curl_multi_init", api.multi_init) &&
                         library.Bind("curl_multi_add_handle", api.multi_add_handle) &&
                         library.Bind("curl_multi_remove_handle", api.multi_remove_handle) &&
                         library.Bind("curl_multi_perform", api.multi_perform) &&
                         library.Bind("curl_multi_info_read", api.multi_info_read) &&
                         library.Bind("curl_multi_poll", api.multi_poll) &&
                         library.Bind("curl_multi_wakeup", api.multi_wakeup) &&
                         library.Bind("curl_multi_cleanup", api.multi_cleanup);
        // Runs once, before any other curl call, as the rest of the library needs it.
        if (all) api.global_init(CURL_GLOBAL_DEFAULT);
        return all;
    }();
    if (!loaded) error = "the web board needs libcurl: " + library.error();
    return loaded ? &api : nullptr;
}

// Set by the first client that loads libcurl; requests exist only after that.
const CurlApi* curl = nullptr;

// Longest wait of the worker when nothing happens; a new request or the stop
// wakes it at once, so this only bounds how often an idle worker looks round.
constexpr int kIdlePollMs = 1000;

// One transfer, with the buffers curl writes into. curl keeps raw pointers to the Request and its
// errorBuffer, so it lives on the heap and only its unique_ptr moves between lists.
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
        if (easy) curl->easy_cleanup(easy);
    }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t n = size * count;
    // Checked before appending, so the body never outgrows the limit: with maxBody 1000 and 900
    // bytes held, a block of 200 is refused and the 900 stay.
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
    // Asked first, because for a body refused by WriteBody curl itself would only report a write
    // error.
    if (r.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return r.host + ": the reply is larger than " + std::to_string(r.maxBody) + " bytes";
    std::string detail = r.errorBuffer[0] ? std::string(r.errorBuffer) : std::string(curl->easy_strerror(code));
    const auto schemeEnd = r.url.find("://");
    // For the scheme "http" schemeEnd is 4 and the search starts at 7, past the two slashes. A URL
    // without a scheme counts entirely as text to hide.
    const auto pathStart = schemeEnd == std::string::npos ? 0 : r.url.find_first_of("/?#", schemeEnd + 3);
    const std::string afterHost = pathStart == std::string::npos ? std::string() : r.url.substr(pathStart);
    // Any slash is enough to drop curl's message, which also catches a partly quoted path; the
    // second test is for a remainder that starts with ? or #. A lone character after the host is
    // not searched for.
    if (detail.find('/') != std::string::npos || (afterHost.size() > 1 && detail.find(afterHost) != std::string::npos))
        detail = curl->easy_strerror(code);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return r.host + ": " + detail;
}

// curl counts an error page as a successful transfer, so the HTTP status is judged here; from 300
// up the body is dropped and only the error returned.
HttpReply Finish(Request& r, CURLcode code) {
    if (code != CURLE_OK) return {ErrorText(r, code), {}};
    long status = 0;
    curl->easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) return {r.host + ": the server answered HTTP " + std::to_string(status), {}};
    if (status >= 300)
        return {r.host + ": the server answered HTTP " + std::to_string(status) + " (redirects are not followed)", {}};
    return {{}, std::move(r.body)};
}

}  // namespace

struct CurlHttpClient::Impl {
    HttpLimits limits;
    std::string unavailable;  // why there is no libcurl, when there is none
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::unique_ptr<Request>> incoming;  // under mutex
    bool stop = false;                               // under mutex
    std::vector<std::unique_ptr<Request>> running;   // worker only
    std::thread worker;

    // The worker's loop: take new requests, let curl move data, hand out finished replies, then
    // sleep until something happens.
    void Run() {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                for (auto& r : incoming) {
                    curl->multi_add_handle(multi, r->easy);
                    running.push_back(std::move(r));
                }
                incoming.clear();
            }
            int stillRunning = 0;
            curl->multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl->multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied out now, since curl's message is no longer valid once the
                // handle is removed.
                CURL* done = msg->easy_handle;
                const CURLcode code = msg->data.result;
                for (auto it = running.begin(); it != running.end(); ++it) {
                    if ((*it)->easy != done) continue;
                    // Detached before the erase below, whose Request destructor frees the easy
                    // handle.
                    curl->multi_remove_handle(multi, done);
                    (*it)->operation.Complete(Finish(**it, code));
                    running.erase(it);
                    break;
                }
            }
            // Returns early on network activity or a wakeup. A wakeup sent before this call is
            // remembered, so a request queued just after the lock was released does not wait out
            // the full time.
            curl->multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
        }
        // Stopping: nobody may wait forever for a request that will never run.
        std::lock_guard lock(mutex);
        // Requests never started join the running ones, so one loop answers both kinds.
        for (auto& r : incoming) running.push_back(std::move(r));
        incoming.clear();
        for (auto& r : running) {
            curl->multi_remove_handle(multi, r->easy);
            r->operation.Complete({r->host + ": the request was cancelled", {}});
        }
        running.clear();
    }
};

CurlHttpClient::CurlHttpClient(HttpLimits limits) : m_Impl(std::make_unique<Impl>()) {
    m_Impl->limits = limits;
    static std::mutex loading;
    {
        std::lock_guard lock(loading);
        // The pointer is shared by all clients, hence the static mutex. While loading fails it
        // stays null, and each new client asks again to get its own copy of the reason.
        if (!curl) curl = LoadCurl(m_Impl->unavailable);
    }
    if (!curl) return;  // every request says why
    m_Impl->multi = curl->multi_init();
    // The thread holds a plain pointer to Impl, which stays valid because the destructor joins
    // before Impl goes.
    m_Impl->worker = std::thread([impl = m_Impl.get()] { impl->Run(); });
}

// The order matters: set stop, wake the worker, join it, and only then free the multi handle it
// was using. By the time this returns, the worker has completed every request it still had as
// cancelled.
CurlHttpClient::~CurlHttpClient() {
    if (!m_Impl->multi) return;
    {
        std::lock_guard lock(m_Impl->mutex);
        m_Impl->stop = true;
    }
    curl->multi_wakeup(m_Impl->multi);
    m_Impl->worker.join();
    curl->multi_cleanup(m_Impl->multi);
}

PendingOperation<HttpReply> CurlHttpClient::Get(const std::string& url) {
    auto r = std::make_unique<Request>();
    r->url = url;
    r->host = HostOf(url);
    r->maxBody = m_Impl->limits.maxBodyBytes;
    // Taken before the request is moved into the queue; from then on the worker may finish and
    // destroy it at any moment.
    PendingOperation<HttpReply> op = r->operation;
    if (!m_Impl->multi) {
        const std::string why = m_Impl->unavailable.empty() ? "cannot start a request" : m_Impl->unavailable;
        op.Complete({r->host + ": " + why, {}});
        return op;
    }
    r->easy = curl->easy_init();
    if (!r->easy) {
        op.Complete({r->host + ": cannot start a request", {}});
        return op;
    }
    CURL* e = r->easy;
    curl->easy_setopt(e, CURLOPT_URL, url.c_str());
    curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore reaches Finish as a 3xx status and is reported as an error.
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would not suit a program with several
    // threads.
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, m_Impl->limits.connectTimeoutMs);
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, m_Impl->limits.totalTimeoutMs);
    // Refuses a reply whose announced size is too large; WriteBody covers sizes that were not
    // announced.
    curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_Impl->limits.maxBodyBytes));
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorBuffer);
    curl->easy_setopt(e, CURLOPT_USERAGENT, "notekart");
    {
        std::lock_guard lock(m_Impl->mutex);
        // Tested under the same lock as the push: otherwise a request could enter the queue after
        // the worker's last look and never be completed.
        if (m_Impl->stop) {
            op.Complete({r->host + ": the request was cancelled", {}});
            return op;
        }
        m_Impl->incoming.push_back(std::move(r));
    }
    // Without this an idle worker could leave the request lying for up to kIdlePollMs.
    curl->multi_wakeup(m_Impl->multi);
    return op;
}

}  // namespace engine
