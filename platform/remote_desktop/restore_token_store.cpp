#include "platform/remote_desktop/restore_token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lk {
namespace {

constexpr const char* kFileName = "remote-desktop-token";

bool Absolute(const char* value) {
    return value != nullptr && value[0] == '/';
}

}  // namespace

std::optional<std::filesystem::path> RestoreTokenStore::DefaultPath() {
    // A relative $XDG_STATE_HOME counts as unset, as XDG base directories are always absolute.
    if (const char* state = std::getenv("XDG_STATE_HOME"); Absolute(state)) {
        return std::filesystem::path(state) / "larkspur" / kFileName;
    }
    if (const char* home = std::getenv("HOME"); Absolute(home)) {
        return std::filesystem::path(home) / ".local" / "state" / "larkspur" / kFileName;
    }
    return std::nullopt;
}

std::string RestoreTokenStore::Load() const {
    std::ifstream in(file_);
    std::string token;
    std::getline(in, token);
    return token;
}

bool RestoreTokenStore::Save(const std::string& token, std::string& error) const {
    std::error_code failure;
    std::filesystem::create_directories(file_.parent_path(), failure);
    if (failure) {
        error = "cannot make " + file_.parent_path().string() + ": " + failure.message();
        return false;
    }
    // A new file renamed over the old one: a crash leaves either token whole.
    const std::filesystem::path temporary = file_.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::string line = token + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = "cannot write " + file_.string() + ": " +
                std::strerror(written && closed ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace lk
