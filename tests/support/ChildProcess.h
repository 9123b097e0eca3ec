#pragma once
// Runs a piece of a test in a child process, for what a test must not do to
// itself: lower a resource limit, give up root.
//
//   const int status = RunInChild([] { ...; return 0; });
//
// The child runs work and ends with its result (0..255) without running
// exit handlers; RunInChild returns that result, or -1 when the child did
// not end normally (a signal, a failed fork).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

inline int RunInChild(const std::function<int()>& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int result = 1;
        try {
            result = work();
        } catch (...) {
            result = 125;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes every file the calling process writes stop growing at limit bytes:
// a write past it fails (EFBIG) instead of ending the process. For a child.
inline bool LimitFileSize(rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
}
