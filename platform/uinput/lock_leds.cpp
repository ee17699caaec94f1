/*
 * Keeps the latest LED state by parsing the input_event records that arrive on a keyboard's file.
 * A watcher thread sleeps in poll() and drains the file when it wakes; Lit() drains it as well, so
 * both work on the parser state under mutex_. The destructor wakes the thread through a pipe in
 * the same poll().
 */
#include "platform/uinput/lock_leds.h"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace lk {

LockLeds::LockLeds(int fd) : fd_(fd) {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    watcher_ = std::thread([this] { Watch(); });
}

LockLeds::~LockLeds() {
    const char stop = 0;
    if (write(stopPipe_[1], &stop, 1) != 1) {
        // The pipe is ours and empty: it always takes a byte.
    }
    // The thread polls the pipe's read end, so both ends stay open until it has finished.
    watcher_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::optional<std::uint32_t> LockLeds::Lit() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Drain();
    return lit_;
}

// The caller holds mutex_. The loop ends at EAGAIN, so on a blocking file read() would wait with
// the mutex held.
bool LockLeds::Drain() {
    while (readable_) {
        unsigned char chunk[16 * sizeof(input_event)];
        const ssize_t count = read(fd_, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            break;
        }
        if (count <= 0) {
            // The device is gone, or its file cannot be read: the last state stays.
            readable_ = false;
            break;
        }
        partial_.insert(partial_.end(), chunk, chunk + count);
        std::size_t used = 0;
        for (; partial_.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
            input_event event{};
            std::memcpy(&event, partial_.data() + used, sizeof event);
            // A code of 32 or more would shift past the mask's width. Skipped records still count
            // as used.
            if (event.type != EV_LED || event.code >= 32) {
                continue;
            }
            const std::uint32_t bit = 1U << event.code;
            // Any first LED event, even one for off, makes the state known. Caps Lock on gives 2,
            // then Num Lock on gives 3.
            lit_ = event.value != 0 ? lit_.value_or(0) | bit : lit_.value_or(0) & ~bit;
        }
        // With 24-byte records, 60 bytes yield two events and leave 12 for the next read.
        partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return readable_;
}

void LockLeds::Watch() {
    for (;;) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        if (waits[0].revents != 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            // An error or hangup would wake poll() again at once, so the thread ends instead of
            // spinning.
            if (!Drain()) {
                return;
            }
        }
    }
}

}  // namespace lk
