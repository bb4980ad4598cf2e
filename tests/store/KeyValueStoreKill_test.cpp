// Crash safety of the store: a child process writes, reporting each write once it has returned, and
// is killed with SIGKILL at random moments; the store must then hold every reported write, and a
// transaction must have landed whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "store/TempDir.h"

namespace kx {
namespace {

// A child process that runs body(reportFd) until killed; the parent reads its reports.
class Child {
public:
    explicit Child(const std::function<void(int)>& body) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        pid_ = fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            close(fds[0]);
            body(fds[1]);
            _exit(0);  // never back into the test runner
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Child() {
        Kill();
        if (fd_ >= 0) close(fd_);
    }

    // Blocks for the next report; false once the child is gone and the pipe is drained.
    bool Next(int32_t& value) {
        size_t have = 0;
        char buf[sizeof value];
        while (have < sizeof buf) {
            ssize_t n = read(fd_, buf + have, sizeof buf - have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            have += static_cast<size_t>(n);
        }
        std::memcpy(&value, buf, sizeof value);
        return true;
    }

    // SIGKILL, then reap; returns whether the child was still running (not exited on its own).
    bool Kill() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

void Report(int fd, int32_t value) {
    if (write(fd, &value, sizeof value) != sizeof value) _exit(4);
}

void SpinFor(std::chrono::microseconds d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Where in the child's run the kill lands: during the open, or a random time after some reports.
struct KillPlan {
    int reportsFirst;
    std::chrono::microseconds delay;
};

KillPlan RandomPlan(std::mt19937& rng) {
    int reports = std::uniform_int_distribution<int>(-3, 60)(rng);
    return {reports < 0 ? 0 : reports,
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng))};
}

// Opens the store as the game would after the crash; a crash must never make it "not a store".
std::unique_ptr<KeyValueStore> Reopen(const std::string& path) {
    auto s = KeyValueStore::Open(path);
    EXPECT_TRUE(s);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1")) << "a kill left the store unreadable";
    return s;
}

unsigned Seed() {
    unsigned seed = std::random_device{}();
    std::printf("kill test seed %u\n", seed);
    return seed;
}

TEST(KeyValueStoreKill, EveryReturnedWriteSurvivesSigkill) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    std::mt19937 rng(Seed());
    SCOPED_TRACE("see the seed printed above");
    int32_t confirmed = -1;  // the highest i whose write the child saw return
    int kills = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t start = confirmed + 1;
        Child child([&](int fd) {
            auto s = KeyValueStore::Open(path);
            if (!s) _exit(3);
            for (int32_t i = start;; ++i) {
                s->SetInt("k" + std::to_string(i), i);
                Report(fd, i);
            }
        });
        KillPlan plan = RandomPlan(rng);
        int32_t value = 0;
        for (int n = 0; n < plan.reportsFirst && child.Next(value); ++n)
            confirmed = std::max(confirmed, value);
        std::this_thread::sleep_for(plan.delay);
        ASSERT_TRUE(child.Kill()) << "the writer stopped before it was killed";
        ++kills;
        while (child.Next(value)) confirmed = std::max(confirmed, value);  // reports sent before the kill

        auto s = Reopen(path);
        ASSERT_TRUE(s);
        for (int32_t i = 0; i <= confirmed; ++i)
            ASSERT_EQ(s->GetInt("k" + std::to_string(i), -1), i) << "key k" << i;
    }
    EXPECT_GE(kills, 20);
    EXPECT_GT(confirmed, 100) << "the child wrote too little for the test to mean much";
}

// A purchase: coins down by one and an owned flag up, in one transaction. After any kill, the coins
// spent must equal the flags owned, and every purchase reported as done must be there.
TEST(KeyValueStoreKill, PurchaseTransactionLandsWholeOrNotAtAll) {
    test::TempDir dir;
    const std::string path = dir.File("profile.db");
    std::mt19937 rng(Seed());
    SCOPED_TRACE("see the seed printed above");
    constexpr int kStartCoins = 1000000;
    int32_t bought = -1;  // the highest item reported as bought
    int midKills = 0;     // kills that landed after the first write of a purchase returned
    int rounds = 0;
    // Keeps going until some kills hit inside a purchase, so the test has really tried a torn one.
    while (rounds < 25 || (midKills < 5 && rounds < 200)) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        ++rounds;
        Child child([&](int fd) {
            auto s = KeyValueStore::Open(path);
            if (!s) _exit(3);
            // The parent's count can lag by one purchase that committed just before the kill.
            int32_t first = bought + 1;
            while (s->HasKey("owned" + std::to_string(first))) ++first;
            for (int32_t item = first;; ++item) {
                {
                    auto t = s->Begin();
                    s->SetInt("coins", s->GetInt("coins", kStartCoins) - 1);
                    Report(fd, -item - 1);  // first write returned; the purchase is half done
                    SpinFor(std::chrono::microseconds(300));  // widens the window a kill can tear
                    s->SetInt("owned" + std::to_string(item), 1);
                }
                Report(fd, item);
            }
        });
        KillPlan plan = RandomPlan(rng);
        int32_t value = 0, last = 0;
        bool any = false;
        for (int n = 0; n < plan.reportsFirst && child.Next(value); ++n) {
            if (value >= 0) bought = std::max(bought, value);
            last = value;
            any = true;
        }
        std::this_thread::sleep_for(plan.delay);
        ASSERT_TRUE(child.Kill());
        while (child.Next(value)) {
            if (value >= 0) bought = std::max(bought, value);
            last = value;
            any = true;
        }
        if (any && last < 0) ++midKills;

        auto s = Reopen(path);
        ASSERT_TRUE(s);
        int owned = 0;
        for (auto& key : s->Keys())
            if (key.rfind("owned", 0) == 0) ++owned;
        ASSERT_EQ(s->GetInt("coins", kStartCoins) + owned, kStartCoins) << "a purchase landed half done";
        for (int32_t i = 0; i <= bought; ++i)
            ASSERT_EQ(s->GetInt("owned" + std::to_string(i)), 1) << "item " << i;
        // At most the one purchase in flight at the kill may have landed unreported.
        ASSERT_GE(owned, bought + 1);
        ASSERT_LE(owned, bought + 2);
        bought = owned - 1;
    }
    std::printf("%d rounds, %d kills inside a purchase\n", rounds, midKills);
    EXPECT_GE(midKills, 5);
}

}  // namespace
}  // namespace kx
