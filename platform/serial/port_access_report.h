#pragma once
// Tells the user why the reader's port cannot be opened, and what to do about it: a port of a
// group the user is not in, or one that another program holds. Every tick tries the port again,
// so each condition is told once, when it begins, and once more when the port opens again.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/notices.h"

namespace lk {

class PortAccessReport {
public:
    // `notices` must outlive the report.
    explicit PortAccessReport(INotices& notices) : notices_(notices) {}

    void OnOpened(const std::filesystem::path& port);
    // `error` is the errno of the failed open.
    void OnOpenFailed(const std::filesystem::path& port, int error);

private:
    std::string Advice(const std::filesystem::path& port, int error) const;

    INotices& notices_;
    // The condition last told (port and error); empty while the port opens.
    std::string told_;
};

}  // namespace lk
