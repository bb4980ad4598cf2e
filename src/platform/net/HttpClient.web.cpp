// The HTTP client's browser adapter: each GET is one request through the browser's fetch machinery
// (emscripten_fetch), started and finished on the page's main thread; completions still go through
// MainThreadQueue::main(), so callers see the same order of events as with the libcurl adapter.
// What a page cannot do: the user agent is the browser's, and the browser follows redirects itself
// (its own limit); the body cap, the time-out and the http/https rule are ours.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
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

bool IsWebAddress(const std::string& url) {
    return HasPrefixNoCase(url, "http://") || HasPrefixNoCase(url, "https://");
}

HttpResult NetworkError(std::string why) {
    HttpResult r;
    r.isNetworkError = true;
    r.error = std::move(why);
    return r;
}

void Deliver(Completion done, HttpResult result, Picture image = {}) {
    MainThreadQueue::main().post(
        [done = std::move(done), result = std::move(result), image = std::move(image)]() mutable {
            done(std::move(result), std::move(image));
        });
}

}  // namespace

struct HttpClient::Worker {
    struct Transfer {
        Worker* owner = nullptr;
        emscripten_fetch_t* fetch = nullptr;
        HttpSettings settings;
        bool decode = false;
        int maxSide = 0;  // DecodeImage's
        bool overCap = false;
        Completion done;
    };
    std::vector<Transfer*> active;

    ~Worker() {
        // Closing a fetch in flight cancels it; its callbacks never run afterwards.
        for (Transfer* t : active) {
            emscripten_fetch_close(t->fetch);
            Deliver(std::move(t->done), NetworkError("HTTP client shut down"));
            delete t;
        }
        active.clear();
    }

    void Begin(const std::string& url, const HttpSettings& settings, bool decode, int maxSide, Completion done) {
        auto* t = new Transfer{this, nullptr, settings, decode, maxSide, false, std::move(done)};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        double ms = settings.timeoutSeconds * 1000.0;
        attr.timeoutMSecs = ms >= 1.0 ? static_cast<unsigned long>(std::min(ms, 24.0 * 3600 * 1000)) : 1UL;
        attr.userData = t;
        attr.onsuccess = &Worker::OnDone;
        attr.onerror = &Worker::OnDone;
        attr.onprogress = &Worker::OnProgress;
        active.push_back(t);
        t->fetch = emscripten_fetch(&attr, url.c_str());
        if (!t->fetch) Finish(t, NetworkError("could not start the request"));
    }

    static void OnProgress(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        // A body already past the cap is abandoned rather than buffered.
        if (t->settings.maxBodyBytes > 0 && fetch->dataOffset + fetch->numBytes > t->settings.maxBodyBytes)
            t->overCap = true;
        if (t->settings.maxBodyBytes > 0 && fetch->totalBytes > t->settings.maxBodyBytes) t->overCap = true;
    }

    static void OnDone(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        HttpResult r;
        const uint64_t size = fetch->numBytes;
        if (t->overCap || (t->settings.maxBodyBytes > 0 && size > t->settings.maxBodyBytes)) {
            r = NetworkError("response body larger than " + std::to_string(t->settings.maxBodyBytes) + " bytes");
        } else if (fetch->status == 0) {
            // No response at all: refused, unreachable, blocked, or the time-out passed.
            r = NetworkError(fetch->readyState < 2 ? "could not connect" : "the request failed or timed out");
        } else {
            r.status = fetch->status;
            if (fetch->data && size > 0) r.body.assign(fetch->data, static_cast<size_t>(size));
        }
        t->owner->Finish(t, std::move(r));
    }

    void Finish(Transfer* t, HttpResult r) {
        active.erase(std::remove(active.begin(), active.end(), t), active.end());
        if (t->fetch) emscripten_fetch_close(t->fetch);
        Picture image;
        if (t->decode && !r.isNetworkError) image = DecodeImage(r.body, t->maxSide);
        Deliver(std::move(t->done), std::move(r), std::move(image));
        delete t;
    }
};

HttpClient& HttpClient::Instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() { MainThreadQueue::main(); }

HttpClient::~HttpClient() { Shutdown(); }

void HttpClient::Get(const std::string& url, std::function<void(HttpResult)> done) {
    Start(url, false, 0, [done = std::move(done)](HttpResult r, Picture) {
        if (done) done(std::move(r));
    });
}

void HttpClient::GetImage(const std::string& url, std::function<void(HttpResult, Picture)> done, int maxSide) {
    Start(url, true, maxSide, std::move(done));
}

void HttpClient::Start(const std::string& url, bool decode, int maxSide, std::function<void(HttpResult, Picture)> done) {
    started_.fetch_add(1);
    Completion counted = [this, done = std::move(done)](HttpResult r, Picture image) {
        struct Count {
            std::atomic<uint64_t>& n;
            ~Count() { n.fetch_add(1); }
        } count{finished_};
        if (done) done(std::move(r), std::move(image));
    };
    if (!IsWebAddress(url)) {
        Deliver(std::move(counted), NetworkError("only http and https addresses are fetched"));
        return;
    }
    std::lock_guard life(lifeMutex_);
    if (!worker_) worker_ = std::make_unique<Worker>();
    worker_->Begin(url, settings_, decode, maxSide, std::move(counted));
}

void HttpClient::Shutdown() {
    std::lock_guard life(lifeMutex_);
    worker_.reset();
}

}  // namespace kx
