// larkspur-emulator: the Velmor-TQ9 reader module's firmware behind a pseudo-terminal, announced
// as a USB serial port of the FTDI driver in a sysfs tree of its own, so that the real program
// can be tried without hardware.

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/emulator/fake_port_entry.h"
#include "app/emulator/pty_module.h"
#include "platform/sim/reader_firmware.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: larkspur-emulator [--root DIR] [--name NAME] [--tag ID] [--demo]\n"
    "       larkspur-emulator --help\n"
    "\n"
    "Emulates the Velmor-TQ9 RFID reader module on a pseudo-terminal and lays out the sysfs\n"
    "and /dev entries of a USB serial port of the FTDI driver for it under DIR/sys and DIR/dev\n"
    "(default: a new directory under $TMPDIR, removed at exit). Then prints, one per line:\n"
    "  terminal: /dev/pts/N\n"
    "  sysfs: DIR/sys\n"
    "  dev: DIR/dev\n"
    "and runs until interrupted. Try the real program with\n"
    "  larkspur --sysfs DIR/sys --dev DIR/dev\n"
    "\n"
    "  --root DIR  where to lay out sys/ and dev/ (kept at exit)\n"
    "  --name NAME the port's name (default ttyUSB0)\n"
    "  --tag ID    an ISO 15693 tag held at the reader from the start, ID in hex, most\n"
    "              significant byte first (E00401508A3C217F)\n"
    "  --demo      present a tag for 4 seconds, then nothing for 3, over and over\n"
    "\n"
    "Commands on standard input, one per line:\n"
    "  tag ID      hold a tag at the reader (ISO 15693)\n"
    "  tag2 ID     hold a tag of the second protocol\n"
    "  none        take every tag away\n"
    "  silent      the module stops answering; 'answer' brings it back\n"
    "  quit        end the emulator\n";

// Set by the signal handler and by the quit command, read by the main loop; atomic because a
// signal can arrive at any point of that loop.
std::atomic<bool> g_stop{false};

// Taken from the steady clock, so setting the system time does not stretch or cut a scene. Only
// differences between two values mean anything.
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Does no more than set the flag; the main loop ends at its next check and the cleanup runs in
// normal code.
void RequestStop(int /*signal*/) {
    g_stop = true;
}

// Turns pairs of hex digits into bytes in the order written: "E004" gives E0, 04. Empty text, an
// odd number of digits or more than 64 digits (32 bytes) gives no ID.
std::optional<std::vector<lk::BYTE>> ParseId(const std::string& hex) {
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 64) {
        return std::nullopt;
    }
    std::vector<lk::BYTE> id;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        lk::BYTE value = 0;
        const char* pair = hex.data() + i;
        const auto [end, error] = std::from_chars(pair, pair + 2, value, 16);
        // The end is checked too, because from_chars accepts a valid beginning: for "1G" it reads
        // 1 and stops at the G without an error.
        if (error != std::errc{} || end != pair + 2) {
            return std::nullopt;
        }
        id.push_back(value);
    }
    return id;
}

// Applies one command line of standard input; false for a line it does not know.
bool Apply(const std::string& line, lk::ReaderFirmware& module) {
    std::istringstream words(line);
    std::string command;
    std::string argument;
    // Words that are not there leave their strings empty, and anything after the second word is
    // ignored.
    words >> command >> argument;
    if (command == "tag" || command == "tag2") {
        const auto id = ParseId(argument);
        // A bad ID is refused before the module is touched, so the tags held so far stay.
        if (!id) {
            return false;
        }
        const lk::BYTE protocol =
            command == "tag" ? lk::ReaderFirmware::kIso15693 : lk::ReaderFirmware::kSecondProtocol;
        // Replaces the whole set, so a tag given by command is the only one at the reader.
        module.SetTags({{protocol, *id}});
        return true;
    }
    if (command == "none") {
        module.SetTags({});
        return true;
    }
    if (command == "silent" || command == "answer") {
        module.SetSilent(command == "silent");
        return true;
    }
    if (command == "quit") {
        g_stop = true;
        return true;
    }
    // An empty line is accepted and does nothing.
    return command.empty();
}

// Reads whole lines from standard input without blocking the line's pump.
class CommandInput {
public:
    // Called on each pass of the main loop. Takes at most one buffer of input per call and applies
    // the lines completed by it; the rest waits in pending_.
    void Poll(lk::ReaderFirmware& module) {
        if (closed_) {
            return;
        }
        pollfd entry{STDIN_FILENO, POLLIN, 0};
        // The zero timeout makes this a mere look: no input yet, or a failed poll, leaves the work
        // to the next pass.
        if (poll(&entry, 1, 0) <= 0) {
            return;
        }
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error stops the reading for good, while the emulator runs on.
        // Without the flag, an ended input would be reported as ready on every pass. A last line
        // without a line feed is not applied.
        if (n <= 0) {
            closed_ = true;
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        // One read can bring several lines or part of one: "tag E0" followed by "04" and a line
        // feed in the next read is applied as a single command.
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            std::cout << (Apply(line, module) ? "ok: " : "unknown command: ") << line << std::endl;
        }
    }

private:
    std::string pending_;
    bool closed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<fs::path> root;
    std::string name = "ttyUSB0";
    std::optional<std::vector<lk::BYTE>> tag;
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value but stands last matches none of the branches for it and
        // ends in the error branch.
        const bool hasValue = i + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--root" && hasValue) {
            root = argv[++i];
        } else if (argument == "--name" && hasValue) {
            name = argv[++i];
        } else if (argument == "--tag" && hasValue) {
            tag = ParseId(argv[++i]);
            if (!tag) {
                std::cerr << "larkspur-emulator: not a tag ID in hex: " << argv[i] << "\n";
                return 2;
            }
        } else if (argument == "--demo") {
            demo = true;
        } else {
            std::cerr << "larkspur-emulator: unknown or incomplete argument '" << argument << "'\n"
                      << kUsage;
            return 2;
        }
    }

    // Noted before `root` is filled in below, because it decides at the end whether the whole
    // directory or just the port is removed.
    const bool ownRoot = !root;
    if (ownRoot) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr ? tmp : "/tmp") + "/larkspur-emulator-XXXXXX";
        // mkdtemp writes the name it chose over the Xs, so the string must be writable and
        // afterwards holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("larkspur-emulator: cannot make a directory");
            return 1;
        }
        root = pattern;
    }

    struct sigaction action {};
    // Installed before the entries are laid out, so that an interrupt during the layout still
    // leads through the loop's check to the cleanup.
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    lk::ReaderFirmware module;
    const lk::FakePortEntry entry{*root / "sys", *root / "dev", name};
    int status = 0;
    try {
        // The terminal comes first, since the entry under dev links to its path. It is closed at
        // the end of this block, before the entries are removed.
        lk::PtyModule line(module);
        lk::CreateFakePortEntry(entry, lk::ReaderFirmware::kDescription, line.TerminalPath());
        if (tag) {
            module.SetTags({{lk::ReaderFirmware::kIso15693, *tag}});
        }
        // Printed once the entries exist, and flushed, so that a script waiting for these lines
        // can start the real program right away.
        std::cout << "terminal: " << line.TerminalPath() << "\n"
                  << "sysfs: " << entry.sysfs.string() << "\n"
                  << "dev: " << entry.dev.string() << std::endl;

        CommandInput input;
        const std::vector<lk::BYTE> demoTag = {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F};
        // Already due, so with --demo the first pass presents the tag. That replaces a tag given
        // with --tag.
        std::uint64_t nextScene = NowMs();
        bool demoTagHeld = false;
        while (!g_stop) {
            line.Pump(20);
            input.Poll(module);
            if (demo && NowMs() >= nextScene) {
                // The demonstration alternates: tag at 0 ms, taken away at 4000, held again at
                // 7000. A tag or none command typed in between holds until the next change.
                demoTagHeld = !demoTagHeld;
                module.SetTags(
                    demoTagHeld
                        ? std::vector<lk::EmulatedTag>{{lk::ReaderFirmware::kIso15693, demoTag}}
                        : std::vector<lk::EmulatedTag>{});
                std::cout << (demoTagHeld ? "demo: tag E00401508A3C217F held at the reader"
                                          : "demo: tag taken away")
                          << std::endl;
                // Counted from now, not from the time the change was due, so a late pass shifts
                // the following scenes without shortening them.
                nextScene = NowMs() + (demoTagHeld ? 4000 : 3000);
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "larkspur-emulator: " << error.what() << "\n";
        // Goes on to the cleanup, because the failure may have left part of the entries behind.
        status = 1;
    }
    if (ownRoot) {
        std::error_code ignored;
        fs::remove_all(*root, ignored);
    } else {
        // The directory belongs to the user, so just the port goes; the shared directories, such
        // as class/tty and the driver's, remain.
        lk::RemoveFakePortEntry(entry);
    }
    return status;
}
