// larkspur-emulator: the Velmor-TQ9 reader module's firmware behind a pseudo-terminal, announced
// as a USB serial port of the FTDI driver in a sysfs tree of its own, or (--pcsc) a contactless
// card at vsmartcard's virtual PC/SC reader, so that the real program can be tried without
// hardware.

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

#include "app/emulator/contactless_card.h"
#include "app/emulator/fake_port_entry.h"
#include "app/emulator/hex_id.h"
#include "app/emulator/pcsc_emulator.h"
#include "app/emulator/pty_module.h"
#include "larkspur_version.h"
#include "platform/sim/reader_firmware.h"

namespace {

namespace fs = std::filesystem;

// The defaults, the demo IDs and the 4 and 3 second scenes are typed out in this text, not
// derived, so a change to them in the code below must be repeated here.
constexpr const char* kUsage =
    "Usage: larkspur-emulator [--root DIR] [--name NAME] [--tag ID] [--demo]\n"
    "       larkspur-emulator --pcsc [--port PORT] [--host ADDRESS] [--tag UID] [--answer KIND]\n"
    "                         [--ndef-text TEXT [--ndef-language CODE] | --ndef-uri URI |\n"
    "                          --ndef-empty] [--ndef-type 2|4] [--ndef-malformed KIND] [--demo]\n"
    "       larkspur-emulator --help | --version\n"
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
    "  quit        end the emulator\n"
    "\n"
    "With --pcsc, plays a contactless card to vsmartcard's virtual reader (vpcd, in pcscd,\n"
    "Debian's vsmartcard-vpcd): the card is at the reader while it is connected to vpcd's\n"
    "port. It answers the PC/SC Get Data command (FF CA 00 00 00) with its UID and 90 00.\n"
    "  --port PORT     vpcd's port (default 35963, the DEVICENAME /dev/null:0x8C7B of\n"
    "                  /etc/reader.conf.d/vpcd)\n"
    "  --host ADDRESS  vpcd's IPv4 address (default 127.0.0.1)\n"
    "  --tag UID       a card held at the reader from the start, UID in hex as the reader\n"
    "                  returns it (04A2245A3C5D80)\n"
    "  --answer KIND   how the card answers Get Data: uid (default), 6282 (the UID with a\n"
    "                  warning), 6c (wrong length), 6300 (failed), 6a81 (not supported),\n"
    "                  short (a 3-byte UID), long (an 11-byte UID), vanish (it leaves the\n"
    "                  field mid-read)\n"
    "  --demo          present the card 04A2245A3C5D80 for 4 seconds, then nothing for 3,\n"
    "                  over and over\n"
    "  --ndef-text TEXT    the card is an NFC Forum tag holding an NDEF Text record (UTF-8)\n"
    "  --ndef-language CODE  the Text record's language (default en)\n"
    "  --ndef-uri URI      ... holding an NDEF URI record, its prefix abbreviated\n"
    "  --ndef-empty        ... holding an NDEF message without a record\n"
    "  --ndef-type 2|4     2 (default): an NTAG215's memory, read with Read Binary\n"
    "                      (FF B0 00 <page> 10); 4: the NDEF application's files, selected\n"
    "                      and read with SELECT and READ BINARY\n"
    "  --ndef-malformed KIND  damaged content: length (the message runs past the data\n"
    "                      area), no-terminator (Type 2: no terminator TLV), chunked (the\n"
    "                      record in two chunks), bad-utf8 (the text or URI ends in C3 28),\n"
    "                      record-length (the payload runs past the message), no-message-end\n"
    "                      (the record does not end the message), none\n"
    "Commands on standard input: 'tag UID', 'none', 'answer KIND', 'ndef-text TEXT',\n"
    "'ndef-text-hex UTF-8 IN HEX' (up to 32 bytes), 'ndef-language CODE', 'ndef-uri URI',\n"
    "'ndef-empty', 'ndef-none' (a bare card), 'ndef-type 2|4', 'ndef-malformed KIND' (each\n"
    "for the next card presented) and 'quit'.\n"
    "Prints 'powered on: NS' (wall-clock nanoseconds) each time the reader powers the card.\n";

// One line for a wrong command line, and where the whole story is.
int UsageError(const std::string& message) {
    std::cerr << "larkspur-emulator: " << message
              << " (larkspur-emulator --help lists the arguments)\n";
    // main returns this as the exit status: 2 for a wrong command line, against 1 when the
    // module's setup or run fails.
    return 2;
}

// Set by the signal handler and by the quit command, read by main's loop and handed to the PC/SC
// emulator. Nothing here clears it again, so a stop requested early still counts once the loop is
// reached.
std::atomic<bool> g_stop{false};

// Taken from the steady clock, so setting the system time neither stretches nor skips a demo
// scene. The value has no meaning as a date; only differences and comparisons do.
std::uint64_t NowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// A handler can interrupt the program at any point, so it does no more than set the flag; removing
// directories and port entries is left to main after its loop.
void RequestStop(int /*signal*/) {
    g_stop = true;
}

// Applies one command line of standard input; false for a line it does not know.
bool Apply(const std::string& line, lk::ReaderFirmware& module) {
    // Words are split at white space: leading blanks are skipped and anything after the second
    // word is ignored. A missing argument leaves an empty string, which ParseHexId refuses, so a
    // bare "tag" counts as unknown.
    std::istringstream words(line);
    std::string command;
    std::string argument;
    words >> command >> argument;
    if (command == "tag" || command == "tag2") {
        const auto id = lk::ParseHexId(argument);
        if (!id) {
            return false;
        }
        const lk::BYTE protocol =
            command == "tag" ? lk::ReaderFirmware::kIso15693 : lk::ReaderFirmware::kSecondProtocol;
        module.SetTags({{protocol, *id}});
        return true;
    }
    if (command == "none") {
        module.SetTags({});
        return true;
    }
    if (command == "silent" || command == "answer") {
        // One comparison serves both commands: "silent" passes true, "answer" passes false.
        module.SetSilent(command == "silent");
        return true;
    }
    if (command == "quit") {
        // The loop in main ends only after the current pass, so "quit" is still acknowledged and
        // further lines already read with it are still applied.
        g_stop = true;
        return true;
    }
    // A blank line has no command and passes as known, so it is not reported as an error.
    return command.empty();
}

// Reads whole lines from standard input without blocking the line's pump.
class CommandInput {
public:
    // Called on each pass of main's loop and does at most one read of 256 bytes, so a flood of
    // input cannot hold up the module's line for long. A longer command is put together in
    // pending_ over several calls.
    void Poll(lk::ReaderFirmware& module) {
        if (closed_) {
            return;
        }
        pollfd entry{STDIN_FILENO, POLLIN, 0};
        // A timeout of 0 makes poll return at once. Zero (nothing to read) and a negative result
        // (such as an interruption by a signal) both leave the matter to the next pass.
        if (poll(&entry, 1, 0) <= 0) {
            return;
        }
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends commands for good, but not the emulator, which runs on
        // until a signal. Without closed_, poll would report an ended input as ready on each pass.
        // An unfinished last line is not applied.
        if (n <= 0) {
            closed_ = true;
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        // One read can bring several lines or part of one: from "none\ntag E0" this applies "none"
        // and keeps "tag E0" until its newline arrives.
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // Apply runs before its line is echoed, and endl flushes, so a script driving the
            // emulator through a pipe sees the acknowledgement at once and knows the command has
            // taken effect.
            std::cout << (Apply(line, module) ? "ok: " : "unknown command: ") << line << std::endl;
        }
    }

private:
    // Text read after the last newline, waiting for the rest of its line.
    std::string pending_;
    bool closed_ = false;
};

}  // namespace

// Arguments may come in any order, so the loop checks each one alone, and rules that join several
// of them wait until it has ended. Then either the PC/SC card or the module on a pseudo-terminal
// runs.
int main(int argc, char** argv) {
    // Stays empty without --root, which later decides whether a temporary directory is made and
    // removed.
    std::optional<fs::path> root;
    std::string name = "ttyUSB0";
    std::optional<std::vector<lk::BYTE>> tag;
    bool demo = false;
    bool pcsc = false;
    bool moduleOption = false;
    lk::PcscEmulatorOptions card;
    lk::NdefContent ndef;
    // ndefGiven means that content was chosen (text, URI or empty), ndefOption that some --ndef-
    // argument appeared at all; the checks after the loop need the difference.
    bool ndefGiven = false;
    bool ndefOption = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        ndefOption = ndefOption || argument.starts_with("--ndef-");
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "larkspur-emulator " << LARKSPUR_VERSION << "\n";
            return 0;
        }
        // This check comes first so that each argv[++i] below stays inside the arguments. The
        // following argument is taken as the value whatever it looks like: "--name --demo" names
        // the port "--demo".
        if ((argument == "--root" || argument == "--name" || argument == "--tag" ||
             argument == "--port" || argument == "--host" || argument == "--answer" ||
             (argument.starts_with("--ndef-") && argument != "--ndef-empty")) &&
            !hasValue) {
            return UsageError(argument + " needs a value");
        }
        if (argument == "--root") {
            root = argv[++i];
            moduleOption = true;
        } else if (argument == "--name") {
            name = argv[++i];
            moduleOption = true;
        } else if (argument == "--tag") {
            tag = lk::ParseHexId(argv[++i]);
            if (!tag) {
                // i has already moved on to the value, so argv[i] quotes the refused text and not
                // the option.
                return UsageError("not a tag ID in hex: '" + std::string(argv[i]) + "'");
            }
        } else if (argument == "--demo") {
            demo = true;
        } else if (argument == "--pcsc") {
            pcsc = true;
        } else if (argument == "--port") {
            const std::string value = argv[++i];
            // Parsed into a type wider than 16 bits so that 70000 reaches the range check below.
            // "80x" is refused because parsing stops before its end, and an empty value because
            // from_chars reports an error.
            unsigned port = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc{} || end != value.data() + value.size() || port == 0 ||
                port > 65535) {
                return UsageError("not a port: '" + value + "'");
            }
            card.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--host") {
            card.host = argv[++i];
        } else if (argument == "--answer") {
            const auto answer = lk::AnswerNamed(argv[++i]);
            if (!answer) {
                return UsageError("not an answer: '" + std::string(argv[i]) + "'");
            }
            card.answer = *answer;
        } else if (argument == "--ndef-text" || argument == "--ndef-uri" ||
                   argument == "--ndef-empty") {
            // A tag holds one message, so a second content option is refused, even the same one
            // repeated.
            if (ndefGiven) {
                return UsageError("one of --ndef-text, --ndef-uri and --ndef-empty");
            }
            ndefGiven = true;
            ndef.kind = argument == "--ndef-text"  ? lk::NdefContent::Kind::kText
                        : argument == "--ndef-uri" ? lk::NdefContent::Kind::kUri
                                                   : lk::NdefContent::Kind::kEmpty;
            // --ndef-empty takes no value, so i must not move past the next option.
            if (argument != "--ndef-empty") {
                ndef.value = argv[++i];
            }
        } else if (argument == "--ndef-language") {
            ndef.language = argv[++i];
        } else if (argument == "--ndef-type") {
            const std::string value = argv[++i];
            if (value != "2" && value != "4") {
                return UsageError("not a tag type: '" + value + "' (2 or 4)");
            }
            card.ndefType = value == "2" ? lk::NdefTag::Type::kType2 : lk::NdefTag::Type::kType4;
        } else if (argument == "--ndef-malformed") {
            const auto fault = lk::FaultNamed(argv[++i]);
            if (!fault) {
                return UsageError("not a kind of damage: '" + std::string(argv[i]) + "'");
            }
            ndef.fault = *fault;
        } else {
            return UsageError("unknown argument '" + argument + "'");
        }
    }

    // The braces zero the structure, leaving no flags set. The handlers go in before a temporary
    // directory is made, so that from then on these signals end the loop and lead through the
    // cleanup instead of killing the process.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    if (pcsc) {
        if (moduleOption) {
            return UsageError("--root and --name are the module's, not --pcsc's");
        }
        // A language, type or fault alone describes no message to put on the card.
        if (ndefOption && !ndefGiven) {
            return UsageError("the --ndef- options need --ndef-text, --ndef-uri or --ndef-empty");
        }
        if (ndefGiven) {
            // Checked only now because --ndef-type may follow the text, and the limit depends on
            // it: a Type 2 tag takes a message of 496 - 5 = 491 bytes, a Type 4 tag far more.
            if (const auto problem = lk::NdefProblem(ndef, card.ndefType)) {
                return UsageError(*problem);
            }
            card.ndef = ndef;
        }
        card.tag = tag;
        card.demo = demo;
        return lk::RunPcscEmulator(card, g_stop);
    }
    // Comparing with freshly made options avoids repeating the defaults here; a port or host
    // spelled out with its default value counts as not given.
    if (card.port != lk::PcscEmulatorOptions{}.port ||
        card.host != lk::PcscEmulatorOptions{}.host ||
        card.answer != lk::ContactlessCard::Answer::kUid || ndefOption) {
        return UsageError("--port, --host, --answer and the --ndef- options need --pcsc");
    }

    // Must be noted before root is filled in below, since the cleanup at the end depends on who
    // chose the directory.
    const bool ownRoot = !root;
    if (ownRoot) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr ? tmp : "/tmp") + "/larkspur-emulator-XXXXXX";
        // mkdtemp replaces the six X in place, so it needs a writable string, and pattern
        // afterwards holds the path of the directory it made.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("larkspur-emulator: cannot make a directory");
            return 1;
        }
        root = pattern;
    }

    lk::ReaderFirmware module;
    // Declared outside the try block, as the cleanup after it needs the same paths and name.
    const lk::FakePortEntry entry{*root / "sys", *root / "dev", name};
    int status = 0;
    try {
        // The pseudo-terminal has to exist first, because the port entry under dev points to its
        // path.
        lk::PtyModule line(module);
        lk::CreateFakePortEntry(entry, lk::ReaderFirmware::kDescription, line.TerminalPath());
        if (tag) {
            module.SetTags({{lk::ReaderFirmware::kIso15693, *tag}});
        }
        // Printed once the entries are in place and flushed by endl, so a script that waits for
        // these lines can start the real program straight away.
        std::cout << "terminal: " << line.TerminalPath() << "\n"
                  << "sysfs: " << entry.sysfs.string() << "\n"
                  << "dev: " << entry.dev.string() << std::endl;

        CommandInput input;
        const std::vector<lk::BYTE> demoTag = {0xE0, 0x04, 0x01, 0x50, 0x8A, 0x3C, 0x21, 0x7F};
        // Due at once, so the first pass of the loop already presents the demo tag.
        std::uint64_t nextScene = NowMs();
        bool demoTagHeld = false;
        while (!g_stop) {
            line.Pump(20);
            input.Poll(module);
            // With the start at 0 ms, the tag is held until about 4000, absent until about 7000,
            // then held again. Each scene is timed from the moment of its switch, so a late pass
            // shifts the following scenes instead of shortening them.
            if (demo && NowMs() >= nextScene) {
                demoTagHeld = !demoTagHeld;
                // Both vector types are spelled out because bare braced lists cannot be operands
                // of the conditional operator.
                module.SetTags(
                    demoTagHeld
                        ? std::vector<lk::EmulatedTag>{{lk::ReaderFirmware::kIso15693, demoTag}}
                        : std::vector<lk::EmulatedTag>{});
                std::cout << (demoTagHeld ? "demo: tag E00401508A3C217F held at the reader"
                                          : "demo: tag taken away")
                          << std::endl;
                nextScene = NowMs() + (demoTagHeld ? 4000 : 3000);
            }
        }
    } catch (const std::exception& error) {
        // A failure, such as port entries that cannot be made, is reported here and not passed on,
        // so the cleanup below runs in this case too.
        std::cerr << "larkspur-emulator: " << error.what() << "\n";
        status = 1;
    }
    // A directory made here goes as a whole; in one named by --root only the port entry is taken
    // away. The error code keeps remove_all from throwing, and a failed removal does not change
    // the exit status.
    if (ownRoot) {
        std::error_code ignored;
        fs::remove_all(*root, ignored);
    } else {
        lk::RemoveFakePortEntry(entry);
    }
    return status;
}
