// Cross-promotion against a real HTTP server on loopback: the manager's downloads in index order,
// failures that leave an entry as it was, panels that fetch what their entry lacks, links opened
// on click, and the ads-backend status texts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ads/LoadCp.h"
#include "ads/WebRequest.h"
#include "ads/cpManager.h"
#include "net/TestPictures.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/Http.h"
#include "platform/scene/Scene.h"
#include "platform/script/ScenarioRunner.h"
#include "platform/system/System.h"
#include "platform/ui/UI.h"

using namespace std::chrono_literals;
using namespace kx;

namespace {

// A loopback port that refuses connections: bound, then closed.
int RefusingPort() {
    // The port is never put into listening state. a{} leaves sin_port at 0, so bind lets the
    // kernel pick a free port, getsockname reads back which one, and after close nothing is there
    // to accept a connection.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// The colour of the picture served at /img/<name>: the name's first letter picks it.
std::vector<uint8_t> ColourOf(const std::string& name) {
    // For "a" (97) this gives {97, 158, 40, 255}. Different first letters give different red and
    // green values, so a picture stored in the wrong entry shows up as a wrong colour.
    uint8_t c = static_cast<uint8_t>(name.empty() ? 0 : name[0]);
    return {c, static_cast<uint8_t>(255 - c), 40, 255};
}

// The server, its thread and both ports live for the whole suite, while the world, HTTP settings
// and server log start afresh for each test. Handlers run on the server's own threads, so what
// they share with a test goes through logMutex_ or the atomic releaseSlow_.
class CrossPromotion : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new httplib::Server();
        auto& s = *server_;
        s.set_tcp_nodelay(true);
        // A worker waiting on an idle kept-alive connection gives up after a second, which keeps
        // stop() in the suite's teardown short.
        s.set_keep_alive_timeout(1);
        // Each handler takes a little while, so overlapping requests would show in the log.
        s.Get("/img/(\\w+)", [](const httplib::Request& q, httplib::Response& r) {
            // Recorded before the work starts, so a request counts even if the client gives up on
            // it. The matching "end" comes after the sleep; two "begin" lines in a row for one
            // kind of address would mean overlapping requests.
            Record("begin " + q.path);
            std::this_thread::sleep_for(20ms);
            r.set_content(kxtest::WritePng(3, 2, 4, kxtest::SolidPixels(3, 2, ColourOf(q.matches[1]))),
                          "image/png");
            Record("end " + q.path);
        });
        s.Get("/link/(\\w+)", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            std::this_thread::sleep_for(20ms);
            r.set_content("https://promo.example/" + std::string(q.matches[1]), "text/plain");
            Record("end " + q.path);
        });
        s.Get("/missing", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            // The client still gets a complete response with a body here, unlike the refused port,
            // where there is no response at all. The failure test relies on that difference.
            r.status = 404;
            r.set_content("<html>no such app</html>", "text/html");
        });
        s.Get("/bad.png", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            // Status and content type look like a good picture, so only the decoding step can
            // reject it.
            r.set_content("this is not a picture", "image/png");
        });
        s.Get("/big", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            // 200000 bytes, twice the 100000 byte cap that the failure test sets.
            r.set_content(std::string(200000, 'x'), "application/octet-stream");
        });
        s.Get("/slow", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            // Holds the answer for about 3 seconds (300 waits of 10 ms) unless releaseSlow_ is
            // raised. The flag is polled on each pass, so raising it frees a waiting handler
            // within about 10 ms.
            for (int i = 0; i < 300 && !releaseSlow_; ++i) std::this_thread::sleep_for(10ms);
            r.set_content("late", "text/plain");
        });
        s.Get("/status/([\\w.]+)", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            // Echoes the last part of the path, so a test chooses the status text through the
            // address: /status/2.5 answers "2.5".
            r.set_content(std::string(q.matches[1]), "text/plain");
        });
        // Made once: encoding it in the handler could outlast the client's timeout on a busy machine.
        static const std::string huge =
            kxtest::WritePng(3000, 1500, 3, kxtest::SolidPixels(3000, 1500, {200, 100, 50}));
        s.Get("/huge-img", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            r.set_content(huge, "image/png");
        });
        s.Get("/file-link", [](const httplib::Request& q, httplib::Response& r) {
            Record("begin " + q.path);
            r.set_content("file:///etc/passwd", "text/plain");
        });
        // Binding is separate from listening so that the port number is known before the server
        // thread starts; every address built by Url() depends on it.
        port_ = s.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until stop() is called, hence the thread of its own. The loop
        // below keeps the tests from starting before the server accepts requests.
        thread_ = new std::thread([] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(1ms);
        // Chosen while the server already holds port_, so the kernel cannot hand out the same
        // number for both.
        refused_ = RefusingPort();
    }
    static void TearDownTestSuite() {
        // Order matters: a handler still waiting in /slow is released first so that it does not
        // hold up stop(), and the thread is joined before it is deleted, because destroying a
        // joinable std::thread terminates the program. The server goes last, since the thread's
        // lambda uses it.
        releaseSlow_ = true;
        server_->stop();
        thread_->join();
        delete thread_;
        delete server_;
    }

    // Must stay callable again after TearDown within one test, because BackendStatusTexts runs the
    // pair by hand for each of its cases.
    void SetUp() override {
        // TearDown leaves the flag raised; without this reset /slow would answer at once in the
        // next test.
        releaseSlow_ = false;
        World::Reset();
        MainThreadQueue::main().drain();
        // Some tests lower the timeout or the body cap on this shared client, so every test begins
        // with default settings.
        HttpClient::Instance().settings() = HttpSettings{};
        Log::clearCaptured();
        Application::ResetRecords();
        Application::SetHeadless(true);
        AssetDatabase::Instance().SetRoot(std::string(KX_TEST_DIR) + "/ads/fixtures/cp");
        World::Current().LoadBuildList();
        Application::LoadAppJson();
        ClearServerLog();
    }
    void TearDown() override {
        releaseSlow_ = true;
        World::Reset();
        // Requests left over from this test are run down here, so that none completes inside the
        // next one. The queue is drained while waiting and once more afterwards, and the 10 second
        // limit keeps a stuck request from hanging the run.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (HttpClient::Instance().inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            MainThreadQueue::main().drain();
            std::this_thread::sleep_for(1ms);
        }
        MainThreadQueue::main().drain();
        HttpClient::Instance().settings() = HttpSettings{};
    }

    static void Record(const std::string& e) {
        std::lock_guard lock(logMutex_);
        serverLog_.push_back(e);
    }
    // Returns a copy made under the lock, so callers can loop over it while handlers go on
    // recording. The default empty filter is found in every string and thus selects the whole log.
    static std::vector<std::string> ServerLog(const std::string& containing = "") {
        std::lock_guard lock(logMutex_);
        std::vector<std::string> out;
        for (auto& e : serverLog_)
            if (e.find(containing) != std::string::npos) out.push_back(e);
        return out;
    }
    static void ClearServerLog() {
        std::lock_guard lock(logMutex_);
        serverLog_.clear();
    }
    // Compares whole entries and only "begin" lines, so a request counts once however it ended,
    // and /img/p does not match a longer path that starts the same.
    static int Requests(const std::string& path) {
        int n = 0;
        for (auto& e : ServerLog()) n += e == "begin " + path;
        return n;
    }

    static std::string Url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    static std::string RefusedUrl() { return "http://127.0.0.1:" + std::to_string(refused_) + "/gone"; }

    // Replaces the scene without running a frame, which lets a test fill the manager's _links
    // before the first Frame() starts the downloads. A failed ASSERT in here leaves only this
    // helper, not the test that called it.
    static void Load(const std::string& scene) {
        ASSERT_TRUE(World::Current().ReplaceSceneNow(World::Current().SceneIndex(scene))) << scene;
    }
    static void Frame() { World::Current().Frame(0.02f); }
    // Frames until no request is in flight or queued for a few frames in a row (a resumed
    // sequence sends its next request in the frame after the completion).
    static void Settle() {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        int quiet = 0;
        while (quiet < 3) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "requests never settled";
            // Sampled before the frame: a request that both starts and finishes inside this frame
            // leaves inFlight at 0, and only the changed count reveals it.
            uint64_t started = HttpClient::Instance().startedCount();
            Frame();
            bool idle = HttpClient::Instance().inFlight() == 0 && MainThreadQueue::main().empty() &&
                        started == HttpClient::Instance().startedCount();
            // Any busy frame starts the count again: idle, idle, busy gives 1, 2, 0, and three
            // more idle frames are then needed.
            quiet = idle ? quiet + 1 : 0;
            // Frames pass no real time by themselves, so the pause gives the server's threads a
            // chance to answer before the deadline.
            std::this_thread::sleep_for(1ms);
        }
    }
    template <class Pred>
    static bool FramesUntil(Pred p) {
        // The predicate is tested before the first frame, so a condition that already holds runs
        // none. False means 10 seconds of real time went by, which callers have to assert on.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!p()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    static cpManager& Manager() { return *cpManager::instance; }
    // An omitted link stays nullopt, meaning absent, which is not the same as an empty string. An
    // absent link is what makes a panel fetch it, and the timeout test checks that "" stays "".
    static Links Entry(const std::string& text, const std::string& image,
                       std::optional<std::string> link = std::nullopt) {
        Links l;
        l.TextUrl = text;
        l.ImageUrl = image;
        l.Link = std::move(link);
        return l;
    }
    static void ExpectPicture(const std::shared_ptr<Texture>& t, const std::string& name) {
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->width, 3);
        EXPECT_EQ(t->height, 2);
        // 3 x 2 pixels at 4 bytes each make 24. The served pictures are one solid colour, so
        // comparing the first pixel is enough to identify them.
        ASSERT_EQ(t->rgba.size(), 24u);
        auto c = ColourOf(name);
        EXPECT_EQ(std::vector<uint8_t>(t->rgba.begin(), t->rgba.begin() + 4), c) << name;
    }
    // Matches complete lines only: counting "on" does not pick up "link is on".
    static int LogCount(const std::string& line) {
        int n = 0;
        for (auto& l : Log::captured()) n += l == line;
        return n;
    }

    // Plain pointers into the current scene; fetch the panel again with PanelAt after loading
    // another scene.
    struct Panel {
        SceneObject* obj;
        RawImage* image;
        Button* button;
        SceneObject* badge;
        SceneObject* other;
    };
    static Panel PanelAt(const std::string& path) {
        SceneObject* o = SceneObject::Find(path);
        EXPECT_NE(o, nullptr) << path;
        // Relies on the fixture's child order: the first child is the badge that appears with the
        // picture, the second is one that must stay inactive.
        return {o, o->GetComponent<RawImage>(), o->GetComponent<Button>(), o->children()[0].get(),
                o->children()[1].get()};
    }
    // Picture, button and badge have to change together; a panel with only some of them switched
    // on fails either this check or ExpectShown.
    static void ExpectHidden(const Panel& p) {
        EXPECT_FALSE(p.image->enabled());
        EXPECT_FALSE(p.button->interactable);
        EXPECT_FALSE(p.badge->activeSelf());
    }
    static void ExpectShown(const Panel& p, const std::string& picture) {
        EXPECT_TRUE(p.image->enabled());
        EXPECT_TRUE(p.button->interactable);
        EXPECT_TRUE(p.badge->activeSelf());
        EXPECT_FALSE(p.other->activeSelf());  // only the first child comes with the picture
        ExpectPicture(p.image->texture, picture);
    }

    static inline httplib::Server* server_ = nullptr;
    static inline std::thread* thread_ = nullptr;
    static inline int port_ = 0;
    static inline int refused_ = 0;
    // Written by the test thread and read by the /slow handler on a server thread, so it has to be
    // atomic.
    static inline std::atomic<bool> releaseSlow_{false};
    static inline std::mutex logMutex_;
    static inline std::vector<std::string> serverLog_;
};

TEST_F(CrossPromotion, ManagerFetchesPicturesAndLinksInIndexOrderOneAtATime) {
    Load("CpManagerOnly");
    Manager()._links = {Entry(Url("/link/a"), Url("/img/a")), Entry(Url("/link/b"), Url("/img/b")),
                        Entry(Url("/link/c"), Url("/img/c"))};
    Frame();
    Settle();
    const std::vector<std::string> images = {"begin /img/a", "end /img/a",   "begin /img/b",
                                             "end /img/b",   "begin /img/c", "end /img/c"};
    // Pictures and links are compared as two separate lists: each kind must run strictly one after
    // another, while nothing is required of how the two kinds interleave.
    EXPECT_EQ(ServerLog("/img/"), images);
    const std::vector<std::string> links = {"begin /link/a", "end /link/a",   "begin /link/b",
                                            "end /link/b",   "begin /link/c", "end /link/c"};
    EXPECT_EQ(ServerLog("/link/"), links);
    for (size_t i = 0; i < 3; ++i) {
        // Turns the index into the letter used in the addresses, so i = 1 expects picture "b" and
        // the link ending in /b.
        std::string n(1, static_cast<char>('a' + i));
        ExpectPicture(Manager()._links[i].CpTexture, n);
        EXPECT_EQ(Manager()._links[i].Link, "https://promo.example/" + n);
        EXPECT_EQ(LogCount("https://promo.example/" + n), 1);
    }
    // Fetched once per run: nothing more is asked later.
    ClearServerLog();
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(ServerLog().empty());
}

// A promotion picture is kept no bigger than a panel can show.
TEST_F(CrossPromotion, AHugePictureIsKeptAtThePanelsSize) {
    Load("CpManagerOnly");
    Manager()._links = {Entry(Url("/link/a"), Url("/huge-img"))};
    Frame();
    Settle();
    auto t = Manager()._links[0].CpTexture;
    ASSERT_TRUE(t);
    // The source is 3000 x 1500, so the long side shrinks to the limit and the other to half of
    // it, keeping the 2:1 shape.
    EXPECT_EQ(t->width, WebRequest::kMaxPictureSide);
    EXPECT_EQ(t->height, WebRequest::kMaxPictureSide / 2);
    ASSERT_EQ(t->rgba.size(), static_cast<size_t>(t->width) * t->height * 4);
    // Looks at the last pixel, which proves the buffer is filled to its end. The source has three
    // channels, so the alpha of 255 is added on decoding.
    EXPECT_EQ(std::vector<uint8_t>(t->rgba.end() - 4, t->rgba.end()), (std::vector<uint8_t>{200, 100, 50, 255}));
}

TEST_F(CrossPromotion, FailuresLeaveEntriesAsTheyWereAndTheSequencesGoOn) {
    HttpClient::Instance().settings().maxBodyBytes = 100000;
    Load("CpManagerOnly");
    Manager()._links = {
        Entry(Url("/missing"), RefusedUrl()),                         // 404 body is a response
        Entry(RefusedUrl(), Url("/bad.png"), "https://old.example"),  // refused keeps the old link
        Entry(Url("/big"), Url("/big")),                              // over the body cap
        Entry(Url("/link/d"), Url("/img/d")),
    };
    Frame();
    Settle();
    auto& l = Manager()._links;
    // Any HTTP response counts as an answer, even a 404, so its body becomes the link. Only a
    // request that yields no usable response leaves the entry's link alone.
    EXPECT_EQ(l[0].Link, "<html>no such app</html>");
    EXPECT_EQ(LogCount("<html>no such app</html>"), 1);
    EXPECT_FALSE(l[0].CpTexture);
    EXPECT_EQ(l[1].Link, "https://old.example");
    EXPECT_FALSE(l[1].CpTexture);  // a usable response without a decodable picture
    EXPECT_FALSE(l[2].Link.has_value());
    EXPECT_FALSE(l[2].CpTexture);
    EXPECT_EQ(l[3].Link, "https://promo.example/d");
    ExpectPicture(l[3].CpTexture, "d");
    // Asked for once as a picture and once as a link; both answers exceed the cap and are dropped
    // without a retry.
    EXPECT_EQ(Requests("/big"), 2);
    EXPECT_EQ(Requests("/bad.png"), 1);  // no retry
}

TEST_F(CrossPromotion, SlowServerTimesOutAndLeavesTheEntry) {
    // Far below the 3 seconds that /slow can hold its answer, so both of the first entry's
    // requests end by timing out.
    HttpClient::Instance().settings().timeoutSeconds = 0.3;
    Load("CpManagerOnly");
    Manager()._links = {Entry(Url("/slow"), Url("/slow"), ""), Entry(Url("/link/e"), Url("/img/e"))};
    Frame();
    Settle();
    // Raised only after Settle, so the first entry's requests cannot have ended through an early
    // answer.
    releaseSlow_ = true;
    auto& l = Manager()._links;
    ASSERT_TRUE(l[0].Link.has_value());
    EXPECT_EQ(*l[0].Link, "");  // empty, not absent, and not "late"
    EXPECT_FALSE(l[0].CpTexture);
    EXPECT_EQ(l[1].Link, "https://promo.example/e");
    ExpectPicture(l[1].CpTexture, "e");
}

TEST_F(CrossPromotion, EmptyListMakesNoRequest) {
    Load("CpManagerOnly");
    Manager()._links.clear();
    Frame();
    Settle();
    EXPECT_TRUE(ServerLog().empty());
    // The server log alone would miss a request that has been sent but not yet recorded, so the
    // client's own count is checked too.
    EXPECT_EQ(HttpClient::Instance().inFlight(), 0);
}

TEST_F(CrossPromotion, PanelBesideTheManagerFetchesItsOwnPicture) {
    Load("CpMenu");
    Manager()._links = {Entry(Url("/link/p"), Url("/img/p")), Entry(Url("/link/q"), Url("/img/q"))};
    Panel p = PanelAt("/Panel0");
    Frame();
    ExpectHidden(p);  // nothing there yet on the first frame
    Settle();
    // The panel does not wait for the manager's download: on the first frame the entry is empty
    // for both, so each sends its own request. /img/q is asked for once because Panel0 shows the
    // first entry only.
    EXPECT_EQ(Requests("/img/p"), 2);   // the manager and the panel ask for the same address
    EXPECT_EQ(Requests("/link/p"), 2);  // the link was absent too
    EXPECT_EQ(Requests("/img/q"), 1);
    ExpectShown(p, "p");
    ExpectPicture(Manager()._links[0].CpTexture, "p");
    EXPECT_EQ(Manager()._links[0].Link, "https://promo.example/p");
}

TEST_F(CrossPromotion, PanelWithUndecodablePictureStaysHidden) {
    Load("CpMenu");
    // The link is given up front, so the panel lacks just the picture and asks for nothing else.
    Manager()._links = {Entry(Url("/link/p"), Url("/bad.png"), "https://promo.example/p")};
    Panel p = PanelAt("/Panel0");
    Frame();
    Settle();
    EXPECT_EQ(Requests("/bad.png"), 2);
    EXPECT_EQ(Requests("/link/p"), 1);  // the panel had a link: only the manager asks
    ExpectHidden(p);
    EXPECT_FALSE(p.image->texture);
    EXPECT_FALSE(Manager()._links[0].CpTexture);
}

TEST_F(CrossPromotion, PanelInALaterSceneShowsAtOnceWithoutARequest) {
    Load("CpManagerOnly");
    Manager()._links = {Entry(Url("/link/r"), Url("/img/r")), Entry(Url("/link/s"), Url("/img/s"))};
    Frame();
    Settle();
    // Kept to show that the first manager outlives the scene change; the one in the new scene must
    // not take its place.
    cpManager* first = cpManager::instance.get();
    ClearServerLog();

    Load("CpShop");  // holds a second manager, which removes itself
    Panel p0 = PanelAt("/Panel0"), p1 = PanelAt("/Panel1"), p5 = PanelAt("/Panel5");
    // One frame without settling is enough, because the surviving manager's entries already hold
    // their pictures.
    Frame();
    ExpectShown(p0, "r");
    ExpectShown(p1, "s");
    ExpectHidden(p5);  // CpID outside the list
    Settle();
    EXPECT_TRUE(ServerLog().empty());
    EXPECT_EQ(cpManager::instance.get(), first);
    EXPECT_EQ(SceneObject::FindObjectsOfType<cpManager>().size(), 1u);
}

TEST_F(CrossPromotion, PanelsWithoutEntriesFetchNothing) {
    Load("CpShop");  // its own manager has no entries
    Panel p0 = PanelAt("/Panel0");
    Frame();
    Settle();
    ExpectHidden(p0);
    EXPECT_TRUE(ServerLog().empty());
    // Called directly, since a hidden panel's button is not interactable. With no entry the log
    // line ends right after "link is " and no address is requested.
    p0.obj->GetComponent<LoadCp>()->OpenLink();
    EXPECT_EQ(LogCount("link is "), 1);
    EXPECT_TRUE(Application::requestedUrls().empty());
}

TEST_F(CrossPromotion, ClickBeforeTheLinkThenAfterIt) {
    Load("CpMenu");
    // The slow link beside a quick picture opens a window in which the panel can be clicked while
    // its link is still absent.
    Manager()._links = {Entry(Url("/slow"), Url("/img/t"))};
    Panel p = PanelAt("/Panel0");
    Frame();
    // Settle would not do here: it waits for the pending link request as well, and the link would
    // no longer be absent.
    ASSERT_TRUE(FramesUntil([&] { return p.button->interactable; }));
    ASSERT_FALSE(Manager()._links[0].Link.has_value());
    EXPECT_TRUE(p.button->Click());
    EXPECT_EQ(LogCount("link is "), 1);
    EXPECT_TRUE(Application::requestedUrls().empty());  // no page opens

    releaseSlow_ = true;
    Settle();
    EXPECT_EQ(Manager()._links[0].Link, "late");
    p.button->Click();
    EXPECT_EQ(LogCount("link is late"), 1);
    EXPECT_TRUE(Application::requestedUrls().empty());  // not a web address

    // The panel reads the entry at each click, so changing the link here takes effect without
    // another frame or download.
    Manager()._links[0].Link = "https://promo.example/t";
    p.button->Click();
    EXPECT_EQ(LogCount("link is https://promo.example/t"), 1);
    EXPECT_EQ(Application::requestedUrls(), std::vector<std::string>{"https://promo.example/t"});
}

TEST_F(CrossPromotion, LinkOfAnotherSchemeIsLoggedButNotOpened) {
    Load("CpMenu");
    Manager()._links = {Entry(Url("/file-link"), Url("/img/u"))};
    Panel p = PanelAt("/Panel0");
    Frame();
    Settle();
    EXPECT_EQ(Manager()._links[0].Link, "file:///etc/passwd");
    EXPECT_TRUE(p.button->Click());
    EXPECT_EQ(LogCount("link is file:///etc/passwd"), 1);
    EXPECT_TRUE(Application::requestedUrls().empty());
    // The scheme is matched without regard to case, and the address is passed on exactly as
    // written.
    Manager()._links[0].Link = "HTTP://promo.example/upper";
    p.button->Click();
    EXPECT_EQ(Application::requestedUrls(), std::vector<std::string>{"HTTP://promo.example/upper"});
}

// A link with line breaks, spaces or other control characters, or one of many kilobytes, is
// refused like a file: link, both by the panel and by the opener itself.
TEST_F(CrossPromotion, LinksThatAnOpenerCouldMisreadAreNotOpened) {
    Load("CpMenu");
    Manager()._links = {Entry(Url("/file-link"), Url("/img/u"))};
    Panel p = PanelAt("/Panel0");
    Frame();
    Settle();
    // Covers line breaks, a space, a tab, a NUL, the DEL character and sheer length. The NUL case
    // passes its length, 22 for the prefix plus 2, because a plain C string would be cut at the
    // NUL and become an acceptable address.
    const std::string refused[] = {"http://x\n--help\nfile:///etc/passwd", "https://promo.example/a b",
                                   "https://promo.example/\t", std::string("https://promo.example/\0x", 24),
                                   "https://promo.example/\x7f", "https://promo.example/" + std::string(5000, 'a')};
    for (const std::string& link : refused) {
        Manager()._links[0].Link = link;
        // The click goes through the panel and the next line straight to the opener, so each has
        // to turn the link down.
        p.button->Click();
        Application::OpenURL(link);
        EXPECT_FALSE(Application::IsOpenableUrl(link)) << link.substr(0, 60);
    }
    EXPECT_TRUE(Application::openedUrls().empty());
    // The prefix is 22 characters long, so the whole address is exactly kMaxUrlLength: the limit
    // itself is still accepted.
    const std::string longest = "https://promo.example/" + std::string(Application::kMaxUrlLength - 22, 'a');
    Manager()._links[0].Link = longest;
    p.button->Click();
    EXPECT_EQ(Application::openedUrls(), std::vector<std::string>{longest});
}

TEST_F(CrossPromotion, BackendStatusTexts) {
    struct Case {
        bool backend;
        std::string status;  // path of the ads-status text
        std::string version;
        float wantAdsVersion;
        std::string wantAdsStatus;
        float wantVersion;
    };
    const std::vector<Case> cases = {
        {false, "/status/2.5", "1.25", 7, "", 0},  // no backend call: only the entries
        {true, "/status/2.5", "1.25", 2.5f, "2.5", 1.25f},
        {true, "/status/beta", "1.25", 7, "beta", 1.25f},  // not a number: previous value kept
        {true, "/status/3", "1.0.3", 3, "3", 0},           // a version that is not a number
        {true, "", "2", 7, "", 2},                         // failed request: empty body recorded
    };
    for (const Case& c : cases) {
        // gtest has already run SetUp once, so each case closes the previous state and builds a
        // new one; otherwise request and log counts would add up across cases.
        TearDown();
        SetUp();
        Application::SetIdentity(Application::identifier(), c.version, Application::storeHost());
        Load("CpManagerOnly");
        auto& m = Manager();
        m._links = {Entry(Url("/link/v"), Url("/img/v"))};
        m.isAdBackendCall = c.backend;
        // None of the status texts yields 7, so finding it afterwards proves the value was left
        // untouched.
        m.AdsVersionID = 7;
        m.AdsStatusLink = c.status.empty() ? RefusedUrl() : Url(c.status);
        m.bannerAdLink = Url("/status/on");
        Frame();
        Settle();
        SCOPED_TRACE(c.status + " " + c.version);
        EXPECT_EQ(m.AdsVersionID, c.wantAdsVersion);
        EXPECT_EQ(m.getAdsStatus, c.wantAdsStatus);
        EXPECT_EQ(m.versionID, c.wantVersion);
        EXPECT_EQ(m.getBannerStatus, c.backend ? "on" : "");
        EXPECT_EQ(Requests("/status/on"), c.backend ? 1 : 0);
        // The failing case uses the refused address, which never reaches the server, so there is
        // no path to count.
        if (!c.status.empty()) {
            EXPECT_EQ(Requests(c.status), c.backend ? 1 : 0);
        }
        if (c.backend) {
            // Holds for the failed request too: its empty body is logged, giving one empty line.
            EXPECT_EQ(LogCount(c.wantAdsStatus), 1);
            EXPECT_EQ(LogCount("on"), 1);
        }
        // Entries are fetched whether or not the backend call is switched on.
        EXPECT_EQ(m._links[0].Link, "https://promo.example/v");
    }
}

// Surrounding blanks are allowed, but the rest must be one complete decimal number, so "2x" and
// "1.0.3" give nothing instead of a leading part. Hex, "inf" and "nan", which the C library's
// strtof would take, are refused, and so is "1e99", which exceeds the range of a float.
TEST(CpManagerNumbers, ReadsDecimalNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<float> want;
    };
    for (const Case& c :
         {Case{"2", 2.f}, Case{"1.5", 1.5f}, Case{" 3.25\n", 3.25f}, Case{"+4", 4.f}, Case{"-1", -1.f},
          Case{"1e3", 1000.f}, Case{"1.0.3", std::nullopt}, Case{"", std::nullopt}, Case{"  ", std::nullopt},
          Case{"abc", std::nullopt}, Case{"2x", std::nullopt}, Case{"0x10", std::nullopt},
          Case{"inf", std::nullopt}, Case{"nan", std::nullopt}, Case{"1e99", std::nullopt}}) {
        EXPECT_EQ(cpManager::ParseNumber(c.text), c.want) << '"' << c.text << '"';
    }
}

// The same later-scene flow as a scenario script, run in-process against the server.
TEST_F(CrossPromotion, ScenarioLaterScenePanelAndClick) {
    // The second entry's link address answers 404, so the script also sees an error body stored as
    // a link.
    json links = json::array({{{"TextUrl", Url("/link/w")}, {"ImageUrl", Url("/img/w")}},
                              {{"TextUrl", Url("/missing")}, {"ImageUrl", Url("/img/x")}}});
    // Panel0 is checked right after the load and again one frame later, to show that it takes its
    // picture in its first frame. The click on Panel5, which has no entry, must add no "link is"
    // line, hence the total of 1.
    json script = {
        {"sdk", "manual"},
        {"steps",
         json::array({
             {{"load", "CpManagerOnly"}},
             {{"set", "/CP:cpManager._links"}, {"value", links}},
             {{"frames", 1}},
             {{"settle", true}},
             {{"expect", {{"field", "/CP:cpManager._links[0].Link"}, {"equals", "https://promo.example/w"}}}},
             {{"expect",
               {{"field", "/CP:cpManager._links[1].Link"}, {"equals", "<html>no such app</html>"}}}},
             {{"expect", {{"field", "/CP:cpManager.versionID"}, {"equals", 0}}}},
             {{"load", "CpShop"}},
             {{"expect", {{"interactable", "/Panel0"}, {"equals", false}}}},
             {{"frames", 1}},
             {{"expect", {{"interactable", "/Panel0"}, {"equals", true}}}},
             {{"expect", {{"active", "/Panel1/Badge"}, {"equals", true}}}},
             {{"expect", {{"active", "/Panel5/Badge"}, {"equals", false}}}},
             {{"expect", {{"interactable", "/Panel5"}, {"equals", false}}}},
             {{"click", "/Panel0"}},
             {{"click", "/Panel5"}},
             {{"expect", {{"log", "link is https://promo.example/w"}, {"count", 1}}}},
             {{"expect", {{"opened_url", "https://promo.example/w"}, {"count", 1}}}},
             {{"expect", {{"log_contains", "link is"}, {"count", 1}}}},
             {{"settle", true}},
         })}};
    ScenarioOptions opt;
    opt.assetsDir = std::string(KX_TEST_DIR) + "/ads/fixtures/cp";
    // SetUp has already cleared the log; clearing it here keeps the count at the end tied to this
    // run alone.
    ClearServerLog();
    ScenarioResult r = ScenarioRunner::Run(script, opt);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.failed, 0) << r.output;
    // One for each "expect" step in the script; loads, frames, settles and clicks do not count.
    // Adding or removing an expectation means changing this number.
    EXPECT_EQ(r.passed, 11) << r.output;
    // Two entries, each picture and link once; the later scene asked for nothing.
    EXPECT_EQ(ServerLog("begin").size(), 4u);
}

}  // namespace
