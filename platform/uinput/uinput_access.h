#pragma once
// Whether this user may write the kernel's uinput file, and if not, what to do about it. The
// file is root's alone unless a udev rule gives it away; the package's rule gives it to the user
// logged in at the seat, like the seat's own keyboards.

#include <string>

namespace lk {

inline constexpr const char* kUinputRule = "/usr/lib/udev/rules.d/70-larkspur-uinput.rules";

// The uinput file under `dev`: uinput, or input/uinput where older systems put it.
std::string UinputPath(const std::string& dev = "/dev");
// Empty when this user may open `path` for writing; otherwise why not, in words for the user.
std::string UinputAccessProblem(const std::string& path);

}  // namespace lk
