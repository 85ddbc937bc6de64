#include "wait_abort_posix.h"

#include "link_state.h"
#include "wait_abort.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_requested{false};
std::atomic<int> g_wakeFd{-1};

const LibraryGlobals kWaitAbortGlobals{
    LibraryGlobal{kLinkLibrary, "g_requested", &g_requested, [] { return !g_requested.load(); },
                  [] { ClearWaitAbort(); }, [] { RequestWaitAbort(); }, nullptr},
    KeptState(kLinkLibrary, "g_wakeFd", &g_wakeFd,
              "made once when a program enables the wake-ups, and kept for its lifetime"),
};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "requests are made from signal handlers");

} // namespace

bool EnableWaitAbort() {
    if (g_wakeFd.load() >= 0)
        return true;
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return false;
    g_wakeFd.store(fd);
    return true;
}

void RequestWaitAbort() {
    const int savedErrno = errno;
    g_requested.store(true);
    if (const int fd = g_wakeFd.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

bool WaitAbortRequested() {
    return g_requested.load();
}

void ClearWaitAbort() {
    g_requested.store(false);
    if (const int fd = g_wakeFd.load(); fd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
    }
}

int WaitAbortDescriptor() {
    return g_wakeFd.load();
}

void SleepUnlessWaitAborted(int milliseconds) {
    if (WaitAbortRequested() || milliseconds <= 0)
        return;
    // Without a descriptor (not enabled) poll simply sleeps.
    pollfd wake{g_wakeFd.load(), POLLIN, 0};
    ::poll(&wake, 1, milliseconds);
}
