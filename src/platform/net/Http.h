// The net area's interface: HTTP GET in the background with completion handed to the main thread,
// and picture decoding (Picture.h). Game code reaches the network only through this header.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/Picture.h"

namespace kx {

// What a finished GET delivers. An HTTP error status (404, 500) is a response like any other:
// isNetworkError is false and status and body hold what the server sent. A network error
// (no connection, time-out, refused scheme, body over the cap, too many redirects, shut down)
// has status 0, an empty body and a reason in `error`.
struct HttpResult {
    bool isNetworkError = false;
    long status = 0;
    std::string body;
    std::string error;
};

struct HttpSettings {
    double timeoutSeconds = 15;              // whole transfer, connection included
    size_t maxBodyBytes = 8 * 1024 * 1024;  // a longer body aborts the transfer
    int maxRedirects = 5;                   // more than this is a network error
    std::string userAgent = "kxhunt/1.0";   // the app sets "kxhunt/<version>" from app.json
};

class HttpClient {
public:
    // Process-wide client; the transfer thread starts with the first request.
    static HttpClient& Instance();

    // Read when a request starts: a change affects requests started afterwards.
    HttpSettings& settings() { return settings_; }

    // Starts a GET in the background. `done` runs on the main thread, from MainThreadQueue::main(),
    // never inside this call. Only http:// and https:// addresses are fetched (redirects too);
    // any other address completes as a network error without touching the network.
    void Get(const std::string& url, std::function<void(HttpResult)> done);
    // The same GET, and when a response arrived its body is also decoded off the main thread
    // (the Picture is invalid when the body is no PNG or JPEG, or on a network error).
    // maxSide > 0: a bigger picture is scaled down to fit within maxSide x maxSide (DecodeImage).
    void GetImage(const std::string& url, std::function<void(HttpResult, Picture)> done, int maxSide = 0);

    // For the scenario runner's settle step. A request counts as in flight from Get until its
    // completion has run on the main thread.
    int inFlight() const { return static_cast<int>(startedCount() - finishedCount()); }
    uint64_t startedCount() const { return started_.load(); }
    uint64_t finishedCount() const { return finished_.load(); }

    // Stops the transfer thread and joins it. Requests not yet finished complete as network
    // errors (still through the main-thread queue). A later Get starts the thread again.
    // Also runs at process exit.
    void Shutdown();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    struct Worker;  // the libcurl side, in HttpClient.cpp

    void Start(const std::string& url, bool decode, int maxSide, std::function<void(HttpResult, Picture)> done);

    HttpSettings settings_;
    std::atomic<uint64_t> started_{0};
    std::atomic<uint64_t> finished_{0};
    std::mutex lifeMutex_;  // orders starting the worker against Shutdown
    std::unique_ptr<Worker> worker_;
};

}  // namespace kx
