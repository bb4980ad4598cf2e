// The HTTP client against a real server on loopback: responses, network errors, limits, redirects,
// and completion only on the main thread when the main-thread queue is drained.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "net/TestPictures.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/Http.h"

using namespace std::chrono_literals;
using kx::HttpClient;
using kx::HttpResult;
using kx::Picture;
using kx::MainThreadQueue;

namespace {

// Drains the main-thread queue, as the frame would, until `done` holds (false after 10 s).
template <class Pred>
bool DrainUntil(Pred done) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The predicate is tested before draining, so a condition that already holds returns at once
    // and leaves the queue alone.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MainThreadQueue::main().drain();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits, without draining, until something has been posted to the main-thread queue.
bool WaitForPost() {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Only looks at whether the queue is empty, so the posted completion stays there for the
    // caller to inspect before draining.
    while (MainThreadQueue::main().empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A TCP listener that never answers: counts whether anyone connected.
class SilentListener {
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. After
    // listen, the kernel completes handshakes by itself, so a client can connect although nobody
    // calls accept.
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Non-blocking, so that accept in anyoneConnected returns at once when no connection is
        // waiting.
        fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    // After closeAndKeepPort the descriptor is -1, and this close merely fails without touching
    // another descriptor.
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }
    bool anyoneConnected() {
        // Takes one waiting connection off the queue, so a true result uses that connection up.
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return false;
        close(c);
        return true;
    }
    // Closes the socket so the port refuses connections.
    int closeAndKeepPort() {
        close(fd_);
        fd_ = -1;
        return port_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// One server on its own thread serves the whole suite, while each test starts with default client
// settings. Completions run only when a test drains the main-thread queue, so tests wait through
// DrainUntil instead of blocking.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new httplib::Server();
        auto& s = *server_;
        s.set_tcp_nodelay(true);
        s.set_keep_alive_timeout(1);  // idle kept-alive connections hold server threads
        s.Get("/text", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello there", "text/plain"); });
        s.Get("/status/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.matches[1]);
            r.set_content("page for " + std::string(q.matches[1]), "text/html");
        });
        s.Get("/bytes/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
            // The body is handed over whole, so the response declares its length and the client
            // can refuse it before reading it.
            r.set_content(std::string(std::stoul(q.matches[1]), 'x'), "application/octet-stream");
        });
        // No Content-Length, so only the running byte count can stop it.
        s.Get("/chunked/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
            // The provider is called repeatedly and keeps its own count of bytes sent. For 4097 it
            // writes four pieces of 1024 and one of 1 byte, and the next call ends the body.
            size_t total = std::stoul(q.matches[1]);
            r.set_chunked_content_provider("application/octet-stream", [total, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                if (sent >= total) {
                    sink.done();
                    return true;
                }
                std::string piece(std::min<size_t>(1024, total - sent), 'y');
                sent += piece.size();
                return sink.write(piece.data(), piece.size());
            });
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            // Waits at most 500 x 10 ms, about 5 s, and ends early once releaseSlow_ is set, so
            // teardown need not sit out the full delay.
            for (int i = 0; i < 500 && !releaseSlow_; ++i) std::this_thread::sleep_for(10ms);
            r.set_content("late", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/text"); });
        // Redirects to itself, so only the client's redirect limit can end the request.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        s.Get("/chain/(\\d+)", [](const httplib::Request& q, httplib::Response& r) {
            // The number is how many redirects remain: /chain/3 goes through 2 and 1 to 0, which
            // is three redirects before the text arrives.
            int n = std::stoi(q.matches[1]);
            if (n == 0)
                r.set_content("end of chain", "text/plain");
            else
                r.set_redirect("/chain/" + std::to_string(n - 1));
        });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname"); });
        s.Get("/user-agent", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.get_header_value("User-Agent"), "text/plain");
        });
        s.Get("/picture.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kxtest::WritePng(2, 2, 4, kxtest::SolidPixels(2, 2, {10, 20, 30, 255})), "image/png");
        });
        // Binding comes before the thread starts, so the port is known here and a failed bind is
        // caught by the next check.
        port_ = s.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until stop is called, hence the separate thread. The wait after
        // it keeps the first test from starting before the server runs.
        thread_ = new std::thread([] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(1ms);
    }
    static void TearDownTestSuite() {
        // Released first, so that a handler still waiting in /slow can finish and does not hold up
        // the server's shutdown.
        releaseSlow_ = true;
        server_->stop();
        // The thread uses server_ until listening ends, so it must be joined before the server is
        // deleted.
        thread_->join();
        delete thread_;
        delete server_;
    }

    void SetUp() override {
        // Clears completions left in the queue, which is shared by the whole process.
        MainThreadQueue::main().drain();
        // The client is a single shared instance, so limits set by one test would otherwise carry
        // over to the next.
        HttpClient::Instance().settings() = kx::HttpSettings{};
        releaseSlow_ = false;
    }
    void TearDown() override {
        // Lets a pending /slow request finish, so the wait for zero requests in flight can
        // succeed.
        releaseSlow_ = true;
        // Leave nothing of ours for the next test.
        EXPECT_TRUE(DrainUntil([] { return HttpClient::Instance().inFlight() == 0; }));
        HttpClient::Instance().settings() = kx::HttpSettings{};
    }

    static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // One GET, completed through the main-thread queue; checks the completion ran on this thread.
    static HttpResult Fetch(const std::string& url) {
        std::optional<HttpResult> got;
        std::thread::id ranOn;
        HttpClient::Instance().Get(url, [&](HttpResult r) {
            ranOn = std::this_thread::get_id();
            got = std::move(r);
        });
        // Nothing has drained the queue since Get, so a result at this point could only come from
        // a completion called directly.
        EXPECT_FALSE(got.has_value()) << "completion ran inside Get";
        EXPECT_TRUE(DrainUntil([&] { return got.has_value(); })) << url;
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        // If the wait timed out, a network error is returned, so the calling test fails on its own
        // checks instead of reading an empty optional.
        return got.value_or(HttpResult{true, 0, "", "no completion"});
    }

    static inline httplib::Server* server_ = nullptr;
    static inline std::thread* thread_ = nullptr;
    static inline int port_ = 0;
    // Atomic because the test thread sets it while server threads read it.
    static inline std::atomic<bool> releaseSlow_{false};
};

TEST_F(HttpClientTest, TextBodyWithStatus200) {
    HttpResult r = Fetch(Url("/text"));
    EXPECT_FALSE(r.isNetworkError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello there");
    EXPECT_EQ(r.error, "");
}

// A network error means that no usable response arrived. A 404 or 500 is a complete response, so
// its status and body must reach the caller.
TEST_F(HttpClientTest, ErrorStatusDeliversBodyAndIsNoNetworkError) {
    for (int code : {404, 500, 403}) {
        HttpResult r = Fetch(Url("/status/" + std::to_string(code)));
        EXPECT_FALSE(r.isNetworkError) << code << ": " << r.error;
        EXPECT_EQ(r.status, code);
        EXPECT_EQ(r.body, "page for " + std::to_string(code));
    }
}

TEST_F(HttpClientTest, RefusedConnectionIsNetworkError) {
    SilentListener gone;
    // The port was just bound and then closed, so nothing listens on it and the connection is
    // refused.
    int port = gone.closeAndKeepPort();
    HttpResult r = Fetch("http://127.0.0.1:" + std::to_string(port) + "/text");
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
    EXPECT_NE(r.error, "");
}

TEST_F(HttpClientTest, BodyOverTheCapIsNetworkErrorAtTheCapItIsNot) {
    // The cap is inclusive: 4096 bytes pass and 4097 fail. Both ways of sending are tried, since a
    // declared length can be refused up front and a chunked body only while it is being read.
    HttpClient::Instance().settings().maxBodyBytes = 4096;
    struct Case {
        std::string path;
        bool networkError;
    } cases[] = {
        {"/bytes/4096", false},     // exactly the cap
        {"/bytes/4097", true},      // declared length over the cap
        {"/bytes/200000", true},
        {"/chunked/4096", false},
        {"/chunked/4097", true},    // no declared length: stopped while reading
        {"/chunked/3000000", true},
    };
    for (const auto& c : cases) {
        HttpResult r = Fetch(Url(c.path));
        EXPECT_EQ(r.isNetworkError, c.networkError) << c.path << ": " << r.error;
        if (c.networkError) {
            // The part received before the limit is dropped, so a caller never mistakes a
            // truncated body for a whole one.
            EXPECT_EQ(r.body, "") << c.path;
            EXPECT_NE(r.error.find("larger than 4096"), std::string::npos) << c.path << ": " << r.error;
        } else {
            EXPECT_EQ(r.body.size(), 4096u) << c.path;
        }
    }
}

TEST_F(HttpClientTest, SlowServerPastTheTimeoutIsNetworkError) {
    // Far below the roughly 5 s that /slow can wait, so the client's timeout comes first.
    HttpClient::Instance().settings().timeoutSeconds = 0.3;
    HttpResult r = Fetch(Url("/slow"));
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.body, "");
}

TEST_F(HttpClientTest, SilentPeerPastTheTimeoutIsNetworkError) {
    // Accepted by the kernel, never answered.
    SilentListener silent;
    // Here even the connection succeeds and only the answer is missing, so the limit must also
    // cover waiting for the first byte.
    HttpClient::Instance().settings().timeoutSeconds = 0.3;
    HttpResult r = Fetch("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
    EXPECT_TRUE(r.isNetworkError);
}

TEST_F(HttpClientTest, OtherSchemesAreRefusedWithoutTouchingTheNetwork) {
    // Most of the addresses below point at this listener, so a connection attempt to it would be
    // left waiting in its queue.
    SilentListener listener;
    std::string hostPort = "127.0.0.1:" + std::to_string(listener.port());
    // The list also holds near misses: a leading space and "httpx" must not pass as http.
    const std::string urls[] = {
        "file:///etc/hostname", "ftp://" + hostPort + "/", "dict://" + hostPort + "/d:x",
        "gopher://" + hostPort + "/", "telnet://" + hostPort, "scp://" + hostPort + "/x",
        hostPort + "/no-scheme",  // libcurl alone would guess http for this
        "", " http://" + hostPort + "/", "httpx://" + hostPort + "/",
    };
    for (const auto& url : urls) {
        // Refused addresses still complete through the queue like other requests, so Fetch works
        // for them too.
        HttpResult r = Fetch(url);
        EXPECT_TRUE(r.isNetworkError) << "'" << url << "'";
        EXPECT_EQ(r.body, "") << url;
        EXPECT_NE(r.error, "") << url;
    }
    // Checked after every request has completed, so an attempt to connect would already have been
    // queued.
    EXPECT_FALSE(listener.anyoneConnected());
}

TEST_F(HttpClientTest, SchemeIsCaseInsensitive) {
    HttpResult r = Fetch("HTTP://127.0.0.1:" + std::to_string(port_) + "/text");
    EXPECT_FALSE(r.isNetworkError) << r.error;
    EXPECT_EQ(r.body, "hello there");
}

TEST_F(HttpClientTest, RedirectIsFollowed) {
    HttpResult r = Fetch(Url("/redirect"));
    EXPECT_FALSE(r.isNetworkError) << r.error;
    // The status is that of the final page, not of the redirect that led to it.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello there");
}

TEST_F(HttpClientTest, RedirectsAreBoundedByTheSetting) {
    // Exactly three redirects are allowed: /chain/3 uses all of them, while /chain/4 needs one
    // more and fails.
    HttpClient::Instance().settings().maxRedirects = 3;
    HttpResult ok = Fetch(Url("/chain/3"));
    EXPECT_FALSE(ok.isNetworkError) << ok.error;
    EXPECT_EQ(ok.body, "end of chain");

    HttpResult tooMany = Fetch(Url("/chain/4"));
    EXPECT_TRUE(tooMany.isNetworkError);
    EXPECT_EQ(tooMany.body, "");

    // An endless loop is ended by the same limit and reported as a network error.
    HttpResult loop = Fetch(Url("/loop"));
    EXPECT_TRUE(loop.isNetworkError);
}

// The scheme rule holds for redirect targets too. Otherwise a server could send the client to a
// local file that a direct request may not read.
TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
    HttpResult r = Fetch(Url("/to-file"));
    EXPECT_TRUE(r.isNetworkError);
    EXPECT_EQ(r.body, "");
}

TEST_F(HttpClientTest, SendsTheGamesUserAgent) {
    HttpResult r = Fetch(Url("/user-agent"));
    EXPECT_EQ(r.body, "kxhunt/1.0");
    // No restart is needed: the changed setting applies to the next request.
    HttpClient::Instance().settings().userAgent = "kxhunt/2.5";
    EXPECT_EQ(Fetch(Url("/user-agent")).body, "kxhunt/2.5");
}

TEST_F(HttpClientTest, CompletionWaitsForTheDrainAndRunsOnTheDrainingThread) {
    auto& http = HttpClient::Instance();
    // One address needs a real transfer and the other is refused for its scheme. Both must be
    // delivered the same way, so that callers never see a completion run inside Get.
    for (const std::string& url : {Url("/text"), std::string("file:///etc/hostname")}) {
        bool ran = false;
        std::thread::id ranOn;
        // The counter covers the client's whole life, so the test compares it with its value just
        // before the call.
        uint64_t started = http.startedCount();
        http.Get(url, [&](HttpResult) {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
        EXPECT_EQ(http.startedCount(), started + 1);
        ASSERT_TRUE(WaitForPost()) << url;
        // Gives a completion wrongly called from a background thread time to show itself before
        // the check.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(ran) << url;
        // Finished in the background but not yet handed over: still in flight.
        EXPECT_EQ(http.inFlight(), 1) << url;
        MainThreadQueue::main().drain();
        EXPECT_TRUE(ran) << url;
        EXPECT_EQ(ranOn, std::this_thread::get_id()) << url;
        EXPECT_EQ(http.inFlight(), 0) << url;
    }
}

TEST_F(HttpClientTest, ManyRequestsSideBySideEachCompleteOnce) {
    auto& http = HttpClient::Instance();
    // Earlier tests used the same client, so only the growth of the counter is meaningful.
    uint64_t finishedBefore = http.finishedCount();
    const int n = 24;
    std::vector<int> calls(n, 0);
    std::vector<std::string> bodies(n);
    for (int i = 0; i < n; ++i) {
        // Every third request gets a 404 and the others a body whose length depends on i, such as
        // 101 bytes for i = 1, so a response delivered to the wrong request would show.
        std::string path = (i % 3 == 0) ? "/status/404" : "/bytes/" + std::to_string(100 + i);
        // The index is captured by value because the loop has moved on when the completion runs.
        // The vectors need no lock, since completions run on the draining thread.
        http.Get(Url(path), [&, i](HttpResult r) {
            ++calls[i];
            bodies[i] = r.body;
        });
    }
    EXPECT_GE(http.inFlight(), 1);
    ASSERT_TRUE(DrainUntil([&] { return http.inFlight() == 0; }));
    EXPECT_EQ(http.finishedCount(), finishedBefore + n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(bodies[i], (i % 3 == 0) ? "page for 404" : std::string(100 + i, 'x')) << i;
    }
}

TEST_F(HttpClientTest, RequestStartedByACompletionKeepsTheCountUp) {
    // A sequence that fetches one thing after another must never look idle in between.
    auto& http = HttpClient::Instance();
    int stage = 0;
    // The second request starts inside the first one's completion, so it must be counted before
    // the first is counted out, or the count would touch zero.
    http.Get(Url("/text"), [&](HttpResult) {
        stage = 1;
        http.Get(Url("/text"), [&](HttpResult) { stage = 2; });
    });
    ASSERT_TRUE(DrainUntil([&] { return stage == 1; }));
    // Exactly one: the first request has been counted out and the second is still pending.
    EXPECT_EQ(http.inFlight(), 1);
    ASSERT_TRUE(DrainUntil([&] { return stage == 2; }));
    EXPECT_EQ(http.inFlight(), 0);
}

TEST_F(HttpClientTest, GetImageDecodesOffTheMainThread) {
    auto& http = HttpClient::Instance();
    struct Got {
        HttpResult result;
        Picture image;
    };
    // The completion receives the response and the decoded picture together, and both are moved
    // out so the test can inspect them after the drain.
    auto fetch = [&](const std::string& url) {
        std::optional<Got> got;
        http.GetImage(url, [&](HttpResult r, Picture img) { got = Got{std::move(r), std::move(img)}; });
        EXPECT_TRUE(DrainUntil([&] { return got.has_value(); }));
        return std::move(*got);
    };
    Got png = fetch(Url("/picture.png"));
    EXPECT_FALSE(png.result.isNetworkError);
    ASSERT_TRUE(png.image.valid());
    EXPECT_EQ(png.image.width, 2);
    EXPECT_EQ(png.image.rgba, kxtest::SolidPixels(2, 2, {10, 20, 30, 255}));

    // A usable response that is no picture: delivered, with an invalid image.
    Got text = fetch(Url("/status/404"));
    EXPECT_FALSE(text.result.isNetworkError);
    EXPECT_EQ(text.result.body, "page for 404");
    EXPECT_FALSE(text.image.valid());
}

TEST_F(HttpClientTest, ShutdownCompletesPendingRequestsAsNetworkErrorsAndRestarts) {
    auto& http = HttpClient::Instance();
    std::optional<HttpResult> slow;
    http.Get(Url("/slow"), [&](HttpResult r) { slow = std::move(r); });
    // The aim is to interrupt a running transfer rather than one still waiting to start.
    std::this_thread::sleep_for(50ms);  // let the transfer begin
    http.Shutdown();
    // Shutdown does not call completions itself. They are still delivered by the next drain, so
    // the rule about where they run holds here too.
    EXPECT_FALSE(slow.has_value());
    ASSERT_TRUE(DrainUntil([&] { return slow.has_value(); }));
    EXPECT_TRUE(slow->isNetworkError);
    EXPECT_EQ(http.inFlight(), 0);

    http.Shutdown();  // twice is harmless
    // A new request after Shutdown brings the client back into service.
    HttpResult after = Fetch(Url("/text"));
    EXPECT_FALSE(after.isNetworkError) << after.error;
    EXPECT_EQ(after.body, "hello there");
}

}  // namespace

namespace {

// Process exit with a request stuck in the middle of a transfer must neither hang nor crash.
// The child's alarm turns a hang into a failure instead of a stalled test run.
TEST(HttpClientExit, ExitWithARequestInFlightEndsCleanly) {
    // This style starts the test program afresh for the child instead of continuing from a bare
    // fork, which would copy the client's state without its background threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With a timeout of an hour, only process exit can end the request. std::exit runs static
    // destructors but does not unwind locals, so the listener stays open and silent meanwhile. If
    // cleanup hangs, the alarm's signal kills the child, which then does not count as exiting with
    // code 0.
    EXPECT_EXIT(
        {
            SilentListener silent;  // accepts, never answers
            auto& http = HttpClient::Instance();
            http.settings().timeoutSeconds = 3600;
            http.Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/", [](HttpResult) {});
            std::this_thread::sleep_for(100ms);
            alarm(30);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
