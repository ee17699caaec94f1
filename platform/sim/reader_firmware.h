#pragma once
// The reader module's firmware as its serial line shows it: frames of hexadecimal text come in,
// answers go out at link speed. It knows nothing of the host's driver, so an in-process driver,
// a pseudo-terminal or a stand-in driver library can each put it at the end of their line. Time
// is whatever clock the host goes by, in microseconds, passed into every call that depends on it.
//
// How the module frames what it hears: a frame starts with the first character after the line
// has been quiet or the previous frame ended. Once its length byte (characters 3 and 4) has come,
// the frame is complete with twice that many characters, so a frame may arrive in pieces and the
// characters behind a complete frame start the next one. A frame whose length byte is not
// hexadecimal, or that stops short, ends when the line has been quiet for kFrameGapUs. The module
// then judges the frame: upper-case hexadecimal only, the start byte, the length, 00 03 04 and the
// trailer 00 00; a malformed frame or an unknown command is answered with ErrorAnswer().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace lk {

// A tag in the reader's field.
struct EmulatedTag {
    // The protocol byte of the setup frame under which the module sees the tag.
    BYTE protocol = 0;
    // The tag's ID, most significant byte first; the module reports it least significant first.
    std::vector<BYTE> id;
};

class ReaderFirmware {
public:
    // Protocol bytes of the two setup frames the module knows.
    static constexpr BYTE kIso15693 = 0x02;
    static constexpr BYTE kSecondProtocol = 0x13;

    // Command codes of the module's firmware.
    static constexpr BYTE kProbeCommand = 0xFF;
    static constexpr BYTE kSetupCommand = 0x10;
    static constexpr BYTE kF0Command = 0xF0;
    static constexpr BYTE kF1Command = 0xF1;
    static constexpr BYTE kInventory15693Command = 0x14;
    static constexpr BYTE kInventorySecondCommand = 0x34;
    static constexpr BYTE kPostReadCommand = 0x19;

    // The only rate the module understands.
    static constexpr DWORD kLinkBaud = 115200;
    // 115200 baud with a start and a stop bit: about 11.5 bytes per millisecond.
    static constexpr std::uint64_t kLinkByteTimeUs = 87;
    // Quiet time after which a frame that has not come whole is judged as it stands.
    static constexpr std::uint64_t kFrameGapUs = 20000;

    // The USB description of the module's serial chip.
    static constexpr const char* kDescription = "Velmor-TQ9";

    // The module's own answers.
    static const std::string& ProbeAnswer();
    static const std::string& SetupAnswer();    // 53 bytes
    static const std::string& ControlAnswer();  // 22 bytes, for F0 and F1
    static const std::string& PostReadAnswer();
    static const std::string& ErrorAnswer();  // to a malformed or unknown frame
    // What the module answers to an inventory frame with `tags` in the field under `protocol`.
    static std::string InventoryAnswer(const std::vector<EmulatedTag>& tags, BYTE protocol);

    // The host's end of the line. Every call may come from any thread; the times the host passes
    // should not go backwards, and a time earlier than one already seen counts as that one.

    // The rate the host's end of the line runs at. At any rate but kLinkBaud the module hears
    // only noise, which it ignores. Until a host sets a rate the line runs at kLinkBaud.
    void SetLineSpeed(DWORD baud);
    DWORD LineSpeed() const;
    // The host starts sending `bytes` at `nowUs`, behind whatever it is still sending; each byte
    // takes kLinkByteTimeUs on the line. A silent, absent or unplugged module hears nothing.
    void Receive(std::string_view bytes, std::uint64_t nowUs);
    // The answer bytes that have reached the host by `nowUs`, in order, each handed out once.
    std::string TakeAnswerBytes(std::uint64_t nowUs);
    // When the next answer byte reaches the host, or a frame that stopped short is judged;
    // nothing when neither is under way. A host that sleeps until then misses nothing.
    std::optional<std::uint64_t> NextEventUs() const;
    // Forgets everything on the line either way: a frame half heard and answers not yet
    // delivered, as when the host opens or closes its port.
    void ResetLine();

    // Counts one call of the host's driver towards the unplug fault. False once the fault has
    // struck, at this call or an earlier one.
    bool BeginHostCall();
    // Plugged in, and not pulled out by the unplug fault.
    bool IsPresent() const;
    bool IsAttached() const;
    // How often the module has gone away, by SetAttached(false) or the unplug fault: a host that
    // sees this change knows that whatever it had received is lost.
    std::uint64_t Removals() const;

    // Scenario controls. Each may be called from any thread at any time, also while a host is
    // talking to the module; a change reaches the answers to frames heard after it.

    // Plugged in (the default) or not. Plugging in also ends an unplug by UnplugAtCall.
    void SetAttached(bool attached);
    // The module hears nothing and so answers nothing.
    void SetSilent(bool silent);
    // Replaces the module's own answer to every frame with `command` by `answer`, byte for byte:
    // garbage, oversized answers, answers without a prompt, a probe answer beginning with "Dela".
    void OverrideAnswer(BYTE command, std::string answer);
    void RestoreAnswers();
    // Time between two answer bytes; more than the host's receive time-out makes bytes trickle in
    // too slowly. kLinkByteTimeUs restores link speed.
    void SetByteTimeUs(std::uint64_t microseconds);
    // The tags in the field, for every inventory from now on.
    void SetTags(std::vector<EmulatedTag> tags);
    // The module is pulled out at the `n`th host call from now (1: the next call), counted by
    // BeginHostCall. Everything on the line is lost and the module hears nothing more until it is
    // plugged in again.
    void UnplugAtCall(std::size_t n);

    // The protocol byte of the last setup frame, 0 before any.
    BYTE SelectedProtocol() const;

private:
    // Answer bytes on their way: byte k reaches the host at firstUs + (k + 1) * byteUs.
    struct Transmission {
        std::string bytes;
        std::uint64_t firstUs = 0;
        std::uint64_t byteUs = 0;
        std::size_t delivered = 0;
    };

    bool PresentLocked() const { return attached_ && !unplugged_; }
    // Lets time run to `nowUs`: a frame that stopped short and has been quiet long enough is
    // judged.
    void AdvanceTo(std::uint64_t nowUs);
    void Hear(char character, std::uint64_t arrivedUs);
    bool FrameComplete() const;
    void JudgeFrame(std::uint64_t atUs);
    void Answer(const std::string& bytes, std::uint64_t readyUs);
    std::string AnswerFor(BYTE command, const std::vector<BYTE>& parameters);
    void DropLine();

    mutable std::mutex mutex_;

    bool attached_ = true;
    bool silent_ = false;
    bool unplugged_ = false;
    std::size_t unplugAtCall_ = 0;  // 0: never
    std::size_t hostCalls_ = 0;
    std::uint64_t removals_ = 0;
    std::uint64_t byteUs_ = kLinkByteTimeUs;
    std::map<BYTE, std::string> overrides_;
    std::vector<EmulatedTag> tags_;
    BYTE protocol_ = 0;
    DWORD lineBaud_ = kLinkBaud;

    std::uint64_t nowUs_ = 0;
    // When the host's last character has reached the module.
    std::uint64_t hostLineFreeUs_ = 0;
    std::string frame_;
    std::uint64_t frameLastUs_ = 0;
    // When the module's last answer byte has reached the host.
    std::uint64_t moduleLineFreeUs_ = 0;
    std::deque<Transmission> inFlight_;
};

}  // namespace lk
