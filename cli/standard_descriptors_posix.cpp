#include "output_failure.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void TakeClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // open() gives the lowest free number, which is fd: those below it are open by now.
        const int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}
