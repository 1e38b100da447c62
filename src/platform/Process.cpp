#include "platform/Process.h"

#include "platform/FileIO.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tralcon {

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDir, const TProcessLimits& limits) {
    TProcessResult r;
    // posix_spawn reports a missing or unrunnable program only through the
    // child's exit status 127, which a program may return too: ask first.
    if (::access(program.c_str(), X_OK) != 0) {
        r.StartError = SystemErrorText(errno);
        return r;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        r.StartError = SystemErrorText(errno);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);

    std::vector<std::string> argvStore;
    argvStore.push_back(program);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    if (err != 0) {
        ::close(pipeFds[0]);
        r.StartError = SystemErrorText(err);
        return r;
    }
    r.Started = true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        limits.TimeLimit.count() > 0 ? Clock::now() + limits.TimeLimit : Clock::time_point::max();
    // Reads until the output closes, looking at the clock and the caller's
    // cancel between reads; a program that closes its output and runs on
    // is waited for the same way below.
    auto mustStop = [&] {
        if (limits.Cancelled && limits.Cancelled()) {
            r.Cancelled = true;
            return true;
        }
        if (Clock::now() >= deadline) {
            r.TimedOut = true;
            return true;
        }
        return false;
    };
    bool stop = false;
    char buf[4096];
    while (!stop) {
        pollfd pfd{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 50);
        if (ready > 0) {
            const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
            if (n > 0) {
                // The message shows the compiler's last words: keep a bounded
                // amount of a chatty or runaway program's output.
                if (r.Output.size() < (1u << 20))
                    r.Output.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        stop = mustStop();
    }
    ::close(pipeFds[0]);
    int status = 0;
    for (;;) {
        if (stop) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            break;
        ::usleep(20000);
        stop = mustStop();
    }
    r.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

} // namespace tralcon
