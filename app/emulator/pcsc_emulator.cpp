/*
 * Plays a contactless card to vpcd over TCP, steered by lines on standard input or by a timed
 * demo. One thread does it all: each pass of the Run loop changes the demo scene if it is due,
 * connects if a card is held, then polls the socket and standard input for at most 100 ms. Bytes
 * from vpcd go through a VpcdSession, and its framed answers go back on the same socket. Commands
 * change only the settings and the held card, and the next connection builds its card from them.
 * Closing the socket is what takes the card out of the field.
 */
#include "app/emulator/pcsc_emulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/emulator/hex_id.h"
#include "app/emulator/vpcd_session.h"

namespace lk {
namespace {

using Clock = std::chrono::steady_clock;

// Used both as the pause between connection attempts and as the poll timeout, so `stop`, a due
// demo scene and a due retry are noticed within about 100 ms even when no bytes arrive.
constexpr auto kRetryEvery = std::chrono::milliseconds(100);

// Two upper-case digits per byte, high half first: 0x5A gives "5A" and 0x04 keeps its leading zero
// as "04". No bytes give an empty string.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// Wall-clock nanoseconds, the clock the recording window stamps its key presses with.
long long WallNs() {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
}

// The card's connection to vpcd: open while the card is in the reader's field.
class VpcdConnection {
public:
    // Keeps a reference, so the options must outlive the connection.
    explicit VpcdConnection(const PcscEmulatorOptions& options) : options_(options) {}
    ~VpcdConnection() { Close(); }
    VpcdConnection(const VpcdConnection&) = delete;
    VpcdConnection& operator=(const VpcdConnection&) = delete;

    // Call this only while closed, as Enter does, because it overwrites `socket_`. False means
    // that nothing was left open and the caller may try again.
    bool Open(const ContactlessCard& card) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(options_.port);
        // Only a dotted IPv4 address passes; a host name such as "localhost" is not looked up.
        if (inet_pton(AF_INET, options_.host.c_str(), &address.sin_addr) != 1) {
            return false;
        }
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Each answer is one small write that the driver waits for.
        const int on = 1;
        // Without this, the kernel may hold a small answer back while earlier data is
        // unacknowledged.
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            Close();
            return false;
        }
        // A new session for each connection, so half a request left from the last one cannot be
        // taken for the start of the next.
        session_ = std::make_unique<VpcdSession>(card);
        return true;
    }
    // Can be called again when already closed. The socket and the session go together, so an open
    // link has a session for Serve to use.
    void Close() {
        if (socket_ >= 0) {
            close(socket_);
        }
        socket_ = -1;
        session_.reset();
    }
    // -1 while closed, which poll skips, so Run can pass it on unchecked.
    int Socket() const { return socket_; }
    bool IsOpen() const { return socket_ >= 0; }

    // After kDropped the card is still held and Run connects again; after kCardLeft Run lets go of
    // the card too. In both cases the socket is already closed.
    enum class Link { kOpen, kDropped, kCardLeft };

    // Serves what vpcd sent.
    Link Serve() {
        // The size does not limit a request: the session gathers one that arrives over several
        // calls.
        std::uint8_t buffer[1024];
        const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            return Link::kOpen;
        }
        // 0 is an orderly close by the other end, below 0 an error; both end the link.
        if (n <= 0) {
            std::cout << "vpcd closed the connection" << std::endl;
            Close();
            return Link::kDropped;
        }
        for (const auto event : session_->Receive(buffer, static_cast<std::size_t>(n))) {
            Report(event);
        }
        // Sent before the check for a vanished card, so answers to requests completed earlier in
        // the same batch still reach vpcd.
        const std::vector<std::uint8_t> answer = session_->TakeOutput();
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
        // process. A partly sent answer also counts as a lost link, since vpcd could not find the
        // next frame after it.
        if (!answer.empty() && send(socket_, answer.data(), answer.size(), MSG_NOSIGNAL) !=
                                   static_cast<ssize_t>(answer.size())) {
            std::cout << "vpcd closed the connection" << std::endl;
            Close();
            return Link::kDropped;
        }
        if (session_->Vanished()) {
            Close();
            return Link::kCardLeft;
        }
        return Link::kOpen;
    }

private:
    // std::endl flushes each line, so a program that reads this output through a pipe gets it at
    // once.
    static void Report(VpcdSession::Event event) {
        switch (event) {
            case VpcdSession::Event::kPowerOn:
                std::cout << "powered on: " << WallNs() << std::endl;
                break;
            case VpcdSession::Event::kPowerOff:
                std::cout << "powered off" << std::endl;
                break;
            case VpcdSession::Event::kReset:
                std::cout << "reset" << std::endl;
                break;
            case VpcdSession::Event::kCommand:
                std::cout << "command: " << WallNs() << std::endl;
                break;
            case VpcdSession::Event::kVanished:
                std::cout << "card: left the field mid-read" << std::endl;
                break;
        }
    }

    const PcscEmulatorOptions& options_;
    int socket_ = -1;
    std::unique_ptr<VpcdSession> session_;
};

class PcscEmulator {
public:
    explicit PcscEmulator(const PcscEmulatorOptions& options)
        : options_(options),
          link_(options),
          held_(options.tag),
          answer_(options.answer),
          ndef_(options.ndef),
          ndefType_(options.ndefType) {}

    int Run(const std::atomic<bool>& stop) {
        std::cout << "vpcd: " << options_.host << ":" << options_.port << std::endl;
        // Due at once, so the demo starts with the card held.
        auto nextScene = Clock::now();
        bool demoHeld = false;
        while (!stop && !quit_) {
            if (options_.demo && Clock::now() >= nextScene) {
                demoHeld = !demoHeld;
                Hold(demoHeld ? std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
                                    0x04, 0xA2, 0x24, 0x5A, 0x3C, 0x5D, 0x80})
                              : std::nullopt);
                // The card is held for 4 s and away for 3 s, a cycle of about 7 s.
                nextScene = Clock::now() + std::chrono::seconds(demoHeld ? 4 : 3);
            }
            Enter();
            // A closed standard input becomes -1, which poll ignores; left in, its end-of-file
            // would wake every poll at once.
            pollfd entries[2] = {{stdinOpen_ ? STDIN_FILENO : -1, POLLIN, 0},
                                 {link_.Socket(), POLLIN, 0}};
            // An interrupted poll leaves both revents at the 0 set above, so the pass does nothing
            // more and `stop` is tested again.
            if (poll(entries, 2, static_cast<int>(kRetryEvery.count())) < 0 && errno != EINTR) {
                std::cerr << "larkspur-emulator: poll failed\n";
                return 1;
            }
            // The link is served before the commands because a command can close the very socket
            // this result belongs to. Hang-ups and errors go to Serve as well, whose recv then
            // fails or returns 0 and closes the link.
            if ((entries[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const auto link = link_.Serve();
                if (link == VpcdConnection::Link::kCardLeft) {
                    // A card that vanished mid-read stays away until it is presented again.
                    held_.reset();
                }
                if (link != VpcdConnection::Link::kOpen) {
                    nextTry_ = Clock::now() + kRetryEvery;
                }
            }
            if ((entries[0].revents & (POLLIN | POLLHUP)) != 0) {
                TakeCommands();
            }
        }
        return 0;
    }

private:
    // Brings a held card into the field: connects to vpcd, again each 100 ms while it listens
    // for no card (pcscd not running yet, or restarting).
    void Enter() {
        if (!held_ || link_.IsOpen() || Clock::now() < nextTry_) {
            return;
        }
        // Built from the settings as they are now; a later "answer" or "ndef-" command does not
        // touch a card already in the field.
        std::optional<NdefTag> tag;
        if (ndef_) {
            tag.emplace(ndefType_, *ndef_, *held_);
        }
        if (link_.Open(ContactlessCard(*held_, answer_, std::move(tag)))) {
            std::cout << "card: " << Hex(*held_) << " in the field" << std::endl;
            waitingTold_ = false;
            return;
        }
        // One message for each wait, not one for every 100 ms attempt; a successful connection
        // arms it again.
        if (!waitingTold_) {
            std::cout << "waiting for vpcd at " << options_.host << ":" << options_.port
                      << std::endl;
            waitingTold_ = true;
        }
        nextTry_ = Clock::now() + kRetryEvery;
    }

    void Hold(std::optional<std::vector<std::uint8_t>> tag) {
        // Holding the same UID again keeps the open connection. Another UID, or none, closes it
        // first, so vpcd sees one card leave before the next arrives.
        if (link_.IsOpen() && tag != held_) {
            link_.Close();
            std::cout << "card: taken away" << std::endl;
        }
        held_ = std::move(tag);
        // Cancels a retry pause still running, so a new card is tried on the next pass of Run.
        nextTry_ = Clock::now();
    }

    void TakeCommands() {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // At the end of input the emulator runs on with the card it holds; an unfinished last line
        // is not applied.
        if (n <= 0) {
            stdinOpen_ = false;
            return;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        // One read may bring several lines or part of one. From "none\nqu" the line "none" is
        // applied and "qu" waits in `pending_` for the rest.
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            std::cout << (Apply(line) ? "ok: " : "unknown command: ") << line << std::endl;
        }
    }

    // Returns whether the line was understood and accepted, which chooses the "ok" or "unknown
    // command" reply. A value that does not parse changes nothing, and a blank line counts as
    // accepted.
    bool Apply(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        std::string argument;
        words >> command >> argument;
        if (command == "tag") {
            const auto id = ParseHexId(argument);
            if (id) {
                Hold(id);
            }
            return id.has_value();
        }
        if (command == "none") {
            Hold(std::nullopt);
            return true;
        }
        if (command == "answer") {
            const auto answer = AnswerNamed(argument);
            if (answer) {
                answer_ = *answer;
            }
            return answer.has_value();
        }
        if (command.starts_with("ndef-")) {
            // The min keeps substr in range when nothing follows the command: "ndef-empty" has 10
            // characters, so the cut is at 10, not 11, and `rest` is empty.
            return ApplyNdef(command, line.substr(std::min(line.size(), command.size() + 1)));
        }
        if (command == "quit") {
            quit_ = true;
            return true;
        }
        return command.empty();
    }

    // The NDEF commands, for the next card presented; `rest` is the line after the command
    // and one space, so that a text keeps its spaces.
    bool ApplyNdef(const std::string& command, const std::string& rest) {
        // Works on copies that start from the current content, so language, fault and value build
        // up over several commands, and a refused command leaves the settings as they were. On a
        // bare card the start is a default NdefContent.
        NdefContent content = ndef_.value_or(NdefContent{});
        NdefTag::Type type = ndefType_;
        if (command == "ndef-none") {
            ndef_.reset();
            return true;
        }
        if (command == "ndef-text" || command == "ndef-uri") {
            content.kind =
                command == "ndef-text" ? NdefContent::Kind::kText : NdefContent::Kind::kUri;
            content.value = rest;
        } else if (command == "ndef-text-hex") {
            // For the bytes a line cannot carry, such as a line feed.
            const auto bytes = ParseHexId(rest);
            if (!bytes) {
                return false;
            }
            content.kind = NdefContent::Kind::kText;
            content.value.assign(bytes->begin(), bytes->end());
        } else if (command == "ndef-empty") {
            content.kind = NdefContent::Kind::kEmpty;
            content.value.clear();
        } else if (command == "ndef-language") {
            content.language = rest;
        } else if (command == "ndef-malformed") {
            const auto fault = FaultNamed(rest);
            if (!fault) {
                return false;
            }
            content.fault = *fault;
        } else if (command == "ndef-type" && (rest == "2" || rest == "4")) {
            type = rest == "2" ? NdefTag::Type::kType2 : NdefTag::Type::kType4;
        } else {
            return false;
        }
        // Checked on the whole result, not just the part that changed: switching the type can fail
        // because the present message does not fit the new one.
        if (const auto problem = NdefProblem(content, type)) {
            std::cout << "larkspur-emulator: " << *problem << std::endl;
            return false;
        }
        ndef_ = content;
        ndefType_ = type;
        return true;
    }

    const PcscEmulatorOptions& options_;
    VpcdConnection link_;
    // The UID of the card being held, empty for none. It can be set while the link is closed,
    // during the wait for vpcd.
    std::optional<std::vector<std::uint8_t>> held_;
    ContactlessCard::Answer answer_;
    std::optional<NdefContent> ndef_;
    NdefTag::Type ndefType_;
    // The earliest time for the next connection attempt.
    Clock::time_point nextTry_ = Clock::now();
    bool waitingTold_ = false;
    bool stdinOpen_ = true;
    bool quit_ = false;
    std::string pending_;
};

}  // namespace

// Exit status: 0 after `stop` or "quit", 1 when poll fails, 2 for a bad address. The address is
// checked here because Open reports it like a refused connection, and Enter would retry it without
// end.
int RunPcscEmulator(const PcscEmulatorOptions& options, const std::atomic<bool>& stop) {
    in_addr address{};
    if (inet_pton(AF_INET, options.host.c_str(), &address) != 1) {
        std::cerr << "larkspur-emulator: not an IPv4 address: '" << options.host
                  << "' (larkspur-emulator --help lists the arguments)\n";
        return 2;
    }
    PcscEmulator emulator(options);
    return emulator.Run(stop);
}

}  // namespace lk
