// A program run by a test in a child process (posix_spawn, one pipe for both output streams).
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Spawns a program with both output streams on one non-blocking pipe and cuts what arrives into
// lines. WaitForLine, ReadFor and Wait all read through Pump, which gathers bytes in partial_ and
// moves finished lines to lines_. Reap is the one place that collects the exit status. It runs
// only from Wait and the destructor, so running() stays true for a child that has ended until one
// of them reaps it.
extern char** environ;

namespace kxtest {

namespace {
using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
}  // namespace

ChildProcess::~ChildProcess() {
    if (running()) {
        Kill(SIGKILL);
        Reap(true);
    }
    if (fd_ >= 0) close(fd_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const EnvChanges& env) {
    // pid_ keeps its value after the child ends, so an object runs one child; after a failed start
    // it is -1 and Start may be called again.
    if (argv.empty() || pid_ > 0) return false;
    // The environment: the test's own, with the changes applied.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        std::string name = v.substr(0, v.find('='));
        bool changed = false;
        for (auto& [n, value] : env) changed = changed || n == name;
        // Each changed name is dropped here and added back below only if it has a value: A=0, B=2
        // with changes A=1 and B=nullopt gives just A=1.
        if (!changed) vars.push_back(v);
    }
    for (auto& [n, value] : env)
        if (value) vars.push_back(n + "=" + *value);
    std::vector<char*> envp, args;
    // envp and args hold pointers into vars and argCopy, so neither vector may change until the
    // spawn is done.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC closes the original pipe ends in the child at exec; the copies made by dup2 stay
    // open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, read would never report the end of output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        pid_ = -1;
        return false;
    }
    fd_ = pipeFds[0];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool ChildProcess::Pump(double seconds, const std::function<bool(const std::string&)>& onLine) {
    auto start = Clock::now();
    char buf[8192];
    while (fd_ >= 0) {
        double left = seconds - Since(start);
        // A negative timeout would make poll wait forever; with 0 seconds the loop still polls
        // once and takes what is ready.
        if (left < 0) left = 0;
        pollfd p{fd_, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left * 1000));
        if (n > 0) {
            ssize_t got = read(fd_, buf, sizeof buf);
            if (got > 0) {
                partial_.append(buf, static_cast<size_t>(got));
                bool hit = false;
                for (size_t nl; !hit && (nl = partial_.find('\n')) != std::string::npos;) {
                    lines_.push_back(partial_.substr(0, nl));
                    partial_.erase(0, nl + 1);
                    if (onLine && onLine(lines_.back())) hit = true;
                }
                if (hit) return true;
                continue;
            }
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {  // the child closed its end
                if (!partial_.empty()) {
                    lines_.push_back(partial_);
                    partial_.clear();
                    if (onLine && onLine(lines_.back())) return true;
                }
                close(fd_);
                fd_ = -1;
                return false;
            }
        }
        if (Since(start) >= seconds) return false;
    }
    return false;
}

bool ChildProcess::WaitForLine(const std::function<bool(const std::string&)>& match, double seconds) {
    return Pump(seconds, match);
}

void ChildProcess::ReadFor(double seconds) {
    Pump(seconds, {});
}

void ChildProcess::Kill(int signal) {
    if (running()) kill(pid_, signal);
}

void ChildProcess::Reap(bool block) {
    if (pid_ <= 0 || exited_) return;
    int st = 0;
    pid_t r = waitpid(pid_, &st, block ? 0 : WNOHANG);
    if (r == pid_) {
        exited_ = true;
        // An exit with code 3 gives 3, a death by SIGKILL (9) gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 255;
    }
}

int ChildProcess::Wait(double seconds, bool* timedOut) {
    auto start = Clock::now();
    if (timedOut) *timedOut = false;
    while (true) {
        Reap(false);
        if (exited_ || pid_ <= 0) break;
        if (Since(start) >= seconds) {
            if (timedOut) *timedOut = true;
            Kill(SIGKILL);
            Reap(true);
            break;
        }
        // Reading while waiting keeps a talkative child from blocking on a full pipe; once the
        // pipe is closed there is only the exit to poll for.
        if (fd_ >= 0)
            Pump(0.05, {});
        else
            usleep(10000);
    }
    // Limited in time because a process started by the child may still hold the pipe open.
    if (fd_ >= 0) Pump(0.5, {});  // what the child wrote last
    return status_;
}

std::string ChildProcess::output() const {
    std::string s;
    for (auto& l : lines_) s += l + "\n";
    return s;
}

}  // namespace kxtest
