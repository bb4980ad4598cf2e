// Fuzzes HTTP body handling: a loopback server answers every request with the fuzzed bytes as the
// body (declared length, chunked, or ended by closing), under a body cap chosen by the input. A body
// within the cap arrives whole and unchanged; a longer one is a network error with an empty body.
// Picture requests decode the same bytes as DecodeImage does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FuzzSupport.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/Http.h"

namespace {

// The order matters: the first input byte modulo 3 is cast straight to this enum.
enum class Framing { Length, Chunked, Close };

// One detached thread serves connections one after another, one response per connection. The
// fuzzing thread replaces response between requests, so both sides take the mutex for it.
struct Server {
    int listenFd = -1;
    int port = 0;
    std::mutex mutex;
    std::string response;  // what the next connection gets

    void Start() {
        listenFd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back below; several
        // fuzz processes can then run at once.
        addr.sin_port = 0;
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd, 16) != 0)
            kxfuzz::Finding("cannot listen on loopback");
        socklen_t len = sizeof addr;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Loop never returns, so there is no point at which the thread could be joined.
        std::thread([this] { Loop(); }).detach();
    }

    void Loop() {
        for (;;) {
            int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0) continue;
            std::string req;
            char buf[4096];
            // The headers may arrive in pieces, so this reads up to the blank line that ends them.
            // What was asked for is ignored, and a client that closes early still falls through to
            // the send.
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            std::string out;
            {
                // Copied under the lock, so a slow send does not hold up the thread that sets the
                // next response.
                std::lock_guard lock(mutex);
                out = response;
            }
            size_t sent = 0;
            while (sent < out.size()) {
                // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that
                // has hung up, as one may on a body over its cap, into an error return instead of
                // a SIGPIPE that would kill the process.
                ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Ending the write side marks the end of the body for Framing::Close, which declares
            // no length. Reading on until the client closes avoids a reset, which closing with
            // unread input can cause and which could cost the client the tail of the response.
            shutdown(fd, SHUT_WR);
            while (recv(fd, buf, sizeof buf, 0) > 0) {
            }
            close(fd);
        }
    }
};

Server& TheServer() {
    static Server s;
    return s;
}

std::string Response(const std::string& body, Framing framing) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
    switch (framing) {
        case Framing::Length: return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        case Framing::Close: return head + "\r\n" + body;
        case Framing::Chunked: {
            std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
            char size[32];
            // Small chunks make even short bodies span several, with sizes in hex: 10 bytes go out
            // as a chunk of 7 and one of 3, then the closing 0 chunk. An empty body is the closing
            // chunk alone.
            for (size_t at = 0; at < body.size(); at += 7) {
                size_t n = std::min<size_t>(7, body.size() - at);
                std::snprintf(size, sizeof size, "%zx\r\n", n);
                out += size + body.substr(at, n) + "\r\n";
            }
            return out + "0\r\n\r\n";
        }
    }
    return head;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::Init();
    TheServer().Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte sets both framing and request kind: 6 gives Length (6 % 3 = 0) with a
    // picture, 1 gives Chunked without one.
    Framing framing = static_cast<Framing>(data[0] % 3);
    bool picture = data[0] & 4;
    // Odd: the default cap (8 MiB, never reached here); even: a cap of 0..254 bytes.
    size_t cap = (data[1] & 1) ? 8 * 1024 * 1024 : data[1];
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    {
        std::lock_guard lock(TheServer().mutex);
        // Set before the request starts, so the connection it opens finds this run's response.
        TheServer().response = Response(body, framing);
    }
    auto& http = kx::HttpClient::Instance();
    // The client is shared by all runs, so the cap is set anew each time; otherwise the previous
    // input's cap would still apply.
    http.settings().maxBodyBytes = cap;
    http.settings().timeoutSeconds = 10;
    std::string url = "http://127.0.0.1:" + std::to_string(TheServer().port) + "/f";
    // The callbacks write to these locals by reference, so the function must not return before
    // done is set; a timeout aborts in Finding instead.
    bool done = false;
    kx::HttpResult result;
    kx::Picture image;
    if (picture)
        http.GetImage(url, [&](kx::HttpResult r, kx::Picture p) {
            result = std::move(r);
            image = std::move(p);
            done = true;
        });
    else
        http.Get(url, [&](kx::HttpResult r) {
            result = std::move(r);
            done = true;
        });
    auto start = std::chrono::steady_clock::now();
    while (!done) {
        kx::MainThreadQueue::main().drain();
        // Twice the request's own 10 second timeout, so a request that times out can still report
        // that as its result.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) kxfuzz::Finding("request never finished");
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The cap is inclusive: with data[1] = 4, a body of 4 bytes must arrive and one of 5 must be
    // refused. A cap of 0 still admits an empty body.
    if (body.size() <= cap) {
        if (result.isNetworkError) kxfuzz::Finding("body within the cap failed: " + result.error);
        if (result.status != 200) kxfuzz::Finding("status " + std::to_string(result.status));
        if (result.body != body) kxfuzz::Finding("body changed on the way");
        if (picture) {
            kx::Picture want = kx::DecodeImage(body);
            // Bytes that are no picture are compared too: both sides must then be invalid.
            if (want.valid() != image.valid() || want.rgba != image.rgba) kxfuzz::Finding("picture differs from DecodeImage");
        }
    } else {
        // The server did answer 200, but a refused body must leave status 0, so a caller cannot
        // take it for a success.
        if (!result.isNetworkError || !result.body.empty() || result.status != 0)
            kxfuzz::Finding("body over the cap was delivered");
        if (image.valid()) kxfuzz::Finding("picture decoded from a refused body");
    }
    return 0;
}
