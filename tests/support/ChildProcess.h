// A program run by a test in a child process: its standard output and error read line by line as
// they come, waiting for a line with a time limit, killing it at a chosen moment, its exit status.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

class ChildProcess {
public:
    // name -> value; nullopt removes the variable from the child's environment.
    using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

    ChildProcess() = default;
    ~ChildProcess();  // a child still running is killed (SIGKILL) and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path) with the test's environment changed by `env`; standard output and
    // standard error both come to this object, merged. False when it cannot be started.
    bool Start(const std::vector<std::string>& argv, const EnvChanges& env = {});

    // Reads output until a new line satisfies `match` (true), the child ends or `seconds` pass
    // (false). Lines read before are not looked at again.
    bool WaitForLine(const std::function<bool(const std::string&)>& match, double seconds);
    // Reads whatever output is there within `seconds` (for a chosen kill moment).
    void ReadFor(double seconds);

    void Kill(int signal);
    // Waits for the end, reading output, for at most `seconds`; past that the child is killed with
    // SIGKILL and `timedOut` set. Returns the exit status, or 128 + the signal that ended it.
    int Wait(double seconds, bool* timedOut = nullptr);

    bool running() const { return pid_ > 0 && !exited_; }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string output() const;

private:
    // Reads available output for at most `seconds`; each complete line goes to lines_ and, when
    // given, to `onLine` (stops early when it returns true). True when onLine returned true.
    bool Pump(double seconds, const std::function<bool(const std::string&)>& onLine);
    void Reap(bool block);

    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string partial_;
    std::vector<std::string> lines_;
};

}  // namespace kxtest
