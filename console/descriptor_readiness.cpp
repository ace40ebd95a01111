/*
 * Sorts errno values and blocks in poll, without a timeout, on one descriptor.
 */
#include "console/descriptor_readiness.h"

#include <cerrno>

#include <poll.h>

namespace karventolumis {

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool wait_until_ready(int descriptor, bool for_writing) {
    pollfd ready{descriptor, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int count = ::poll(&ready, 1, -1);
        // poll counts a descriptor that is not open as an event, so POLLNVAL must turn the result
        // false.
        if (count > 0) return (ready.revents & POLLNVAL) == 0;
        if (count < 0 && errno != EINTR) return false;
    }
}

}  // namespace karventolumis
