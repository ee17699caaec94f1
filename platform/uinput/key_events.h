#pragma once
// The records a uinput keyboard writes: input_event as <linux/input.h> lays it out. The kernel
// stamps the time of every event written to it, so ours carry none.

#include <linux/input.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace lk {

// A key going down or up, followed by the report that ends the frame: readers of the device
// (libinput, the console) pass a key on only once its frame is complete.
std::array<input_event, 2> KeyEvents(unsigned code, bool down);

// Writes `size` bytes to the nonblocking `fd` in one piece, waiting at most `timeout` for room
// when the reader is behind. 0, or the errno of the failure: ETIMEDOUT when no room came, EIO
// when only part was taken (uinput never takes part of an event).
int WriteEvents(int fd, const void* data, std::size_t size, std::chrono::milliseconds timeout);

}  // namespace lk
