/*
 * Builds the two-record frame of a key change and writes records to a nonblocking descriptor,
 * retrying until a deadline that is fixed once, so that interruptions do not extend it.
 */
#include "platform/uinput/key_events.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lk {

std::array<input_event, 2> KeyEvents(unsigned code, bool down) {
    std::array<input_event, 2> events{};
    events[0].type = EV_KEY;
    events[0].code = static_cast<__u16>(code);
    events[0].value = down ? 1 : 0;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    events[1].value = 0;
    return events;
}

int WriteEvents(int fd, const void* data, std::size_t size, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const ssize_t written = write(fd, data, size);
        if (written == static_cast<ssize_t>(size)) {
            return 0;
        }
        if (written >= 0) {
            return EIO;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return errno;
        }
        // Rounded up because poll counts whole milliseconds: 0.4 ms left becomes 1, where
        // truncation would give 0 and end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return ETIMEDOUT;
        }
        pollfd room{fd, POLLOUT, 0};
        // A poll that times out or is interrupted is not yet a failure: the loop tries the write
        // once more and then checks the time left.
        if (poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace lk
