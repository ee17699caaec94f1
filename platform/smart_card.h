#pragma once
// The PC/SC resource manager: the few SCard calls that reading a contactless card's UID needs. On
// Linux it is pcscd behind libpcsclite, on Windows the smart-card service behind winscard.dll.
// The two libraries agree on the numbers below; their own names for them are macros in their
// headers, which the backends include and this seam must not, so the names here are our own.
//
// A context belongs to the thread that made it: every call on it comes from that thread, except
// Cancel, which any thread may call to end a GetStatusChange that is waiting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/service_slot.h"

namespace lk {

using ScardStatus = std::uint32_t;
using ScardContext = std::uintptr_t;
using ScardCard = std::uintptr_t;

namespace scard {

constexpr ScardStatus kSuccess = 0x00000000;
constexpr ScardStatus kCancelled = 0x80100002;
constexpr ScardStatus kInvalidHandle = 0x80100003;
constexpr ScardStatus kInvalidParameter = 0x80100004;
constexpr ScardStatus kInsufficientBuffer = 0x80100008;
constexpr ScardStatus kUnknownReader = 0x80100009;
constexpr ScardStatus kTimeout = 0x8010000A;
constexpr ScardStatus kSharingViolation = 0x8010000B;
constexpr ScardStatus kNoSmartcard = 0x8010000C;
constexpr ScardStatus kCommError = 0x80100013;
constexpr ScardStatus kReaderUnavailable = 0x80100017;
constexpr ScardStatus kNoService = 0x8010001D;
constexpr ScardStatus kServiceStopped = 0x8010001E;
constexpr ScardStatus kNoAccess = 0x80100027;
constexpr ScardStatus kNoReadersAvailable = 0x8010002E;
constexpr ScardStatus kUnresponsiveCard = 0x80100066;
constexpr ScardStatus kUnpoweredCard = 0x80100067;
constexpr ScardStatus kResetCard = 0x80100068;
constexpr ScardStatus kRemovedCard = 0x80100069;
constexpr ScardStatus kSecurityViolation = 0x8010006A;

// Reader states of GetStatusChange. The high 16 bits of an event state count the reader's
// events (for the notification reader: the number of readers, on Windows); a caller hands the
// whole event state back as its next current state, or the call returns at once as changed.
constexpr std::uint32_t kStateUnaware = 0x0000;
constexpr std::uint32_t kStateIgnore = 0x0001;
constexpr std::uint32_t kStateChanged = 0x0002;
constexpr std::uint32_t kStateUnknown = 0x0004;
constexpr std::uint32_t kStateUnavailable = 0x0008;
constexpr std::uint32_t kStateEmpty = 0x0010;
constexpr std::uint32_t kStatePresent = 0x0020;
constexpr std::uint32_t kStateExclusive = 0x0080;
constexpr std::uint32_t kStateInUse = 0x0100;
constexpr std::uint32_t kStateMute = 0x0200;
constexpr std::uint32_t kEventCountMask = 0xFFFF0000;

// Connect's share mode and protocols, Disconnect's disposition.
constexpr std::uint32_t kShareShared = 2;
constexpr std::uint32_t kProtocolT0 = 1;
constexpr std::uint32_t kProtocolT1 = 2;
constexpr std::uint32_t kLeaveCard = 0;

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

// The pseudo-reader whose state changes when a reader is plugged in or out.
inline constexpr const char* kPnpNotification = "\\\\?PnP?\\Notification";

}  // namespace scard

struct ScardReaderState {
    std::string reader;
    std::uint32_t currentState = scard::kStateUnaware;
    std::uint32_t eventState = scard::kStateUnaware;
};

class ISmartCard {
public:
    static constexpr const char* kSeamName = "smart card";
    virtual ~ISmartCard() = default;

    // In the system scope: the readers every user sees.
    virtual ScardStatus EstablishContext(ScardContext* context) = 0;
    virtual ScardStatus ReleaseContext(ScardContext context) = 0;
    // The readers' names. With none attached: kNoReadersAvailable and an empty list.
    virtual ScardStatus ListReaders(ScardContext context, std::vector<std::string>& readers) = 0;
    // Waits up to `timeoutMs` (kInfinite: for ever) until a reader's state differs from its
    // currentState; fills every eventState, with kStateChanged where it differs. kTimeout when
    // nothing changed: the event states are then not to be looked at.
    virtual ScardStatus GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                        std::span<ScardReaderState> states) = 0;
    // From any thread: the context's waiting GetStatusChange returns kCancelled.
    virtual ScardStatus Cancel(ScardContext context) = 0;
    virtual ScardStatus Connect(ScardContext context, const std::string& reader,
                                std::uint32_t shareMode, std::uint32_t preferredProtocols,
                                ScardCard* card, std::uint32_t* activeProtocol) = 0;
    // Sends one APDU with the protocol Connect chose; `response` gets what the card answered,
    // its status word included.
    virtual ScardStatus Transmit(ScardCard card, std::uint32_t protocol,
                                 std::span<const std::uint8_t> command,
                                 std::vector<std::uint8_t>& response) = 0;
    virtual ScardStatus Disconnect(ScardCard card, std::uint32_t disposition) = 0;

    // What the user does when EstablishContext finds no resource manager, in this system's
    // words: the service to install or start.
    virtual std::string NoServiceFix() const = 0;
    // A reader that the system keeps from the resource manager (a kernel driver that holds it),
    // with what frees it; empty when there is none.
    virtual std::string HeldReaderNote() const = 0;
};

// The reader names as both libraries list them: asked twice, for the length and then for the
// list, each name ended by a NUL and an empty name at the end. A reader plugged in between the
// two calls makes the list longer than the length asked for: the second call then says so, and
// the pair is asked again. `list(names, &length)` is the library's call, asking only the length
// when `names` is null.
template <typename Length, typename ListCall>
ScardStatus ListReaderNames(const ListCall& list, std::vector<std::string>& readers) {
    readers.clear();
    for (;;) {
        Length length = 0;
        ScardStatus result = list(nullptr, &length);
        if (result != scard::kSuccess) {
            return result;
        }
        std::vector<char> names(length);
        result = list(names.data(), &length);
        if (result == scard::kInsufficientBuffer) {
            continue;
        }
        if (result != scard::kSuccess) {
            return result;
        }
        // Bounded by the length given, should a library leave the last NUL out.
        for (std::size_t at = 0; at < names.size() && names[at] != '\0';) {
            const auto first = names.begin() + static_cast<std::ptrdiff_t>(at);
            const auto end = std::find(first, names.end(), '\0');
            readers.emplace_back(first, end);
            at = static_cast<std::size_t>(end - names.begin()) + 1;
        }
        return scard::kSuccess;
    }
}

using SmartCardSlot = ServiceSlot<ISmartCard>;

inline ISmartCard& SmartCard() {
    return SmartCardSlot::Get();
}

}  // namespace lk
