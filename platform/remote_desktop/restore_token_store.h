#pragma once
// Where the remote desktop portal's restore token is kept between runs, so that the desktop asks
// the user for permission once and not at every start. The token is state the portal hands out
// and replaces at every start, not a setting: it lives in $XDG_STATE_HOME/larkspur/
// (~/.local/state/larkspur/ when that is unset), readable by the user alone.

#include <filesystem>
#include <optional>
#include <string>

namespace lk {

class RestoreTokenStore {
public:
    // The file under $XDG_STATE_HOME, or $HOME/.local/state; nothing when neither is set.
    static std::optional<std::filesystem::path> DefaultPath();

    explicit RestoreTokenStore(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    // The saved token; empty when none was saved or it cannot be read.
    std::string Load() const;
    // Replaces the saved token, the old one whole until the new one is; false with `error` set
    // when it cannot be written.
    bool Save(const std::string& token, std::string& error) const;

private:
    std::filesystem::path file_;
};

}  // namespace lk
