// The HTTP client's libcurl adapter: one transfer thread drives every request through a curl multi
// handle, and each finished request is handed to the main thread through MainThreadQueue::main().
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <thread>
#include <vector>

#include "platform/core/MainThreadQueue.h"
#include "platform/net/Http.h"

namespace kx {

namespace {

using Completion = std::function<void(HttpResult, Picture)>;

bool HasPrefixNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Only plain web addresses are fetched; file:, ftp:, gopher: and the rest never reach libcurl.
bool IsWebAddress(const std::string& url) {
    return HasPrefixNoCase(url, "http://") || HasPrefixNoCase(url, "https://");
}

// Status and body keep their defaults, 0 and empty, as HttpResult promises for network errors.
HttpResult NetworkError(std::string why) {
    HttpResult r;
    r.isNetworkError = true;
    r.error = std::move(why);
    return r;
}

// Called from the requesting thread as well as the transfer thread; posting is what brings the
// callback to the main thread. The lambda is mutable so that it can move its captures out, which
// makes it good for one run.
void Deliver(Completion done, HttpResult result, Picture image = {}) {
    MainThreadQueue::main().post(
        [done = std::move(done), result = std::move(result), image = std::move(image)]() mutable {
            done(std::move(result), std::move(image));
        });
}

}  // namespace

// Push queues jobs from other threads; Run, on the transfer thread, takes them over, Begin turns
// each into a curl transfer and Finish reports its outcome. A job's callback is delivered once,
// whichever path ends it: success, failed setup, failed transfer or shutdown.
struct HttpClient::Worker {
    // Carries its own copy of the settings, so later changes do not touch a request already made.
    struct Job {
        std::string url;
        HttpSettings settings;
        bool decode = false;
        int maxSide = 0;  // DecodeImage's
        Completion done;
    };
    // curl holds raw pointers to this object and its errbuf, so it must stay at one address until
    // the easy handle is cleaned up. The unique_ptr in active allows the vector to grow without
    // moving it.
    struct Transfer {
        CURL* easy = nullptr;
        Job job;
        std::string body;
        // Lets Finish tell our own abort from other write errors.
        bool overCap = false;
        char errbuf[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<Job> queue;  // guarded by mutex
    bool stopping = false;  // guarded by mutex
    std::vector<std::unique_ptr<Transfer>> active;  // transfer thread only
    std::thread thread;

    Worker() {
        multi = curl_multi_init();
        // A handful of connections per host, as browsers do, however many requests are queued.
        if (multi) curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        // Started last, once the multi handle is ready. Without a handle there is no thread, and
        // Push fails each job instead.
        if (multi) thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        if (multi) curl_multi_wakeup(multi);
        // Joining comes before the rest: afterwards nothing else uses the queue or the multi
        // handle, so the leftovers can be failed without the lock and the handle freed.
        if (thread.joinable()) thread.join();
        // Anything that arrived after the thread saw the stop flag.
        for (auto& job : queue) Deliver(std::move(job.done), NetworkError("HTTP client shut down"));
        queue.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    void Push(Job job) {
        if (!multi) {
            Deliver(std::move(job.done), NetworkError("could not start the HTTP client"));
            return;
        }
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(job));
        }
        // Ends the transfer thread's poll early; otherwise a new job could wait up to a second.
        // curl allows this call from another thread.
        curl_multi_wakeup(multi);
    }

    // curl's write callback; returning fewer bytes than offered fails the transfer. The test
    // subtracts the clamped size so that it cannot wrap: with a cap of 10 and 8 bytes stored, 2
    // more fit exactly and 3 abort.
    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Abort as soon as the cap is passed rather than buffering a body we will throw away.
        if (n > t->job.settings.maxBodyBytes - std::min(t->body.size(), t->job.settings.maxBodyBytes)) {
            t->overCap = true;
            return 0;
        }
        t->body.append(data, n);
        return n;
    }

    void Begin(Job job) {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(job);
        t->easy = curl_easy_init();
        if (!t->easy) {
            Deliver(std::move(t->job.done), NetworkError("could not create a transfer"));
            return;
        }
        const HttpSettings& s = t->job.settings;
        double ms = s.timeoutSeconds * 1000.0;
        // 15 seconds become 15000. Values under a millisecond, negatives and NaN become 1, because
        // curl reads 0 as no time limit; the upper bound of a day keeps the cast within long.
        long timeoutMs = (ms >= 1.0) ? static_cast<long>(std::min(ms, 24.0 * 3600 * 1000)) : 1L;
        CURL* e = t->easy;
        // The chain stops at the first option that fails and the request is dropped, so no
        // transfer runs without its protocol and time limits. NOSIGNAL keeps curl from using
        // signals for time-outs, which does not suit a threaded program.
        bool ok = curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str()) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, s.maxRedirects))) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_USERAGENT, s.userAgent.c_str()) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::OnData) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf) == CURLE_OK &&
                  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()) == CURLE_OK;
        // A declared length over the cap is refused before the body starts.
        if (ok && s.maxBodyBytes > 0)
            ok = curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes)) == CURLE_OK;
        if (!ok || curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            Deliver(std::move(t->job.done), NetworkError("could not set up the transfer"));
            return;
        }
        // Kept here until Finish or shutdown takes it out; curl's pointers rely on that.
        active.push_back(std::move(t));
    }

    void Finish(CURL* easy, CURLcode code) {
        auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->easy == easy; });
        if (it == active.end()) return;
        // Taken out of active first, so the shutdown loop in Run cannot deliver it a second time.
        std::unique_ptr<Transfer> t = std::move(*it);
        active.erase(it);

        HttpResult r;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            r.status = status;
            r.body = std::move(t->body);
        } else if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
            r = NetworkError("response body larger than " + std::to_string(t->job.settings.maxBodyBytes) + " bytes");
        } else {
            // errbuf holds curl's detailed message when there is one; the generic text for the
            // code is the fallback.
            r = NetworkError(t->errbuf[0] ? std::string(t->errbuf) : std::string(curl_easy_strerror(code)));
        }
        // A handle must leave the multi handle before it is cleaned up, and both happen while t,
        // which curl points into, is still alive.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);

        Picture image;
        // Decodes on the transfer thread, so other transfers wait meanwhile. Error pages such as a
        // 404 are tried too, since they are responses.
        if (t->job.decode && !r.isNetworkError) image = DecodeImage(r.body, t->job.maxSide);
        Deliver(std::move(t->job.done), std::move(r), std::move(image));
    }

    void Run() {
        for (;;) {
            std::deque<Job> incoming;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                // Only the swap happens under the lock, so callers of Push never wait for curl's
                // work.
                incoming.swap(queue);
            }
            for (auto& job : incoming) Begin(std::move(job));

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                Finish(easy, code);  // invalidates msg
            }
            // Wakes early for a new request or Shutdown; curl shortens the wait for its own timers.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Reached once stopping is set: unfinished transfers end as network errors. Jobs still in
        // queue are left to the destructor.
        for (auto& t : active) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            Deliver(std::move(t->job.done), NetworkError("HTTP client shut down"));
        }
        active.clear();
    }
};

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    // The queue must outlive this client at exit: completions are posted while shutting down.
    MainThreadQueue::main();
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient() {
    // The worker's curl handles must be gone before the global cleanup.
    Shutdown();
    curl_global_cleanup();
}

void HttpClient::Get(const std::string& url, std::function<void(HttpResult)> done) {
    // Adapts the callback to the shared signature and drops the Picture; an empty done is
    // accepted.
    Start(url, false, 0, [done = std::move(done)](HttpResult r, Picture) {
        if (done) done(std::move(r));
    });
}

void HttpClient::GetImage(const std::string& url, std::function<void(HttpResult, Picture)> done, int maxSide) {
    Start(url, true, maxSide, std::move(done));
}

void HttpClient::Start(const std::string& url, bool decode, int maxSide,
                       std::function<void(HttpResult, Picture)> done) {
    // Counted before the address check, so refused requests count as well and finished never
    // exceeds started.
    started_.fetch_add(1);
    // The request stays in flight until its completion has run, so settle sees follow-up requests
    // that a completion starts before this one counts as finished.
    Completion counted = [this, done = std::move(done)](HttpResult r, Picture image) {
        // Counting in a destructor covers an empty done and one that throws.
        struct Count {
            std::atomic<uint64_t>& n;
            ~Count() { n.fetch_add(1); }
        } count{finished_};
        if (done) done(std::move(r), std::move(image));
    };
    if (!IsWebAddress(url)) {
        // Even a refusal goes through the queue, so done never runs inside the caller's Get.
        Deliver(std::move(counted), NetworkError("only http and https addresses are fetched"));
        return;
    }
    Worker::Job job{url, settings_, decode, maxSide, std::move(counted)};
    // Held across creation and Push, so Shutdown cannot destroy the worker between the two.
    std::lock_guard life(lifeMutex_);
    if (!worker_) worker_ = std::make_unique<Worker>();
    worker_->Push(std::move(job));
}

void HttpClient::Shutdown() {
    std::lock_guard life(lifeMutex_);
    // Blocks until the transfer thread has ended, including a decode in progress. The failed
    // requests' callbacks are only posted here and run later from the main queue. Without a worker
    // this does nothing.
    worker_.reset();
}

}  // namespace kx
