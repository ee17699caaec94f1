#include "platform/pcsclite/pcsclite_smart_card.h"

#include <winscard.h>

#include <array>
#include <vector>

#include "platform/pcsclite/held_readers.h"

namespace lk {

namespace {

// The seam's numbers are the library's: a library that numbered them otherwise fails to build
// here rather than misreading a status.
static_assert(scard::kSuccess == static_cast<ScardStatus>(SCARD_S_SUCCESS));
static_assert(scard::kCancelled == static_cast<ScardStatus>(SCARD_E_CANCELLED));
static_assert(scard::kInvalidHandle == static_cast<ScardStatus>(SCARD_E_INVALID_HANDLE));
static_assert(scard::kUnknownReader == static_cast<ScardStatus>(SCARD_E_UNKNOWN_READER));
static_assert(scard::kTimeout == static_cast<ScardStatus>(SCARD_E_TIMEOUT));
static_assert(scard::kSharingViolation == static_cast<ScardStatus>(SCARD_E_SHARING_VIOLATION));
static_assert(scard::kNoSmartcard == static_cast<ScardStatus>(SCARD_E_NO_SMARTCARD));
static_assert(scard::kCommError == static_cast<ScardStatus>(SCARD_F_COMM_ERROR));
static_assert(scard::kReaderUnavailable == static_cast<ScardStatus>(SCARD_E_READER_UNAVAILABLE));
static_assert(scard::kNoService == static_cast<ScardStatus>(SCARD_E_NO_SERVICE));
static_assert(scard::kServiceStopped == static_cast<ScardStatus>(SCARD_E_SERVICE_STOPPED));
static_assert(scard::kNoAccess == static_cast<ScardStatus>(SCARD_E_NO_ACCESS));
static_assert(scard::kNoReadersAvailable == static_cast<ScardStatus>(SCARD_E_NO_READERS_AVAILABLE));
static_assert(scard::kRemovedCard == static_cast<ScardStatus>(SCARD_W_REMOVED_CARD));
static_assert(scard::kSecurityViolation == static_cast<ScardStatus>(SCARD_W_SECURITY_VIOLATION));
static_assert(scard::kStateChanged == SCARD_STATE_CHANGED);
static_assert(scard::kStatePresent == SCARD_STATE_PRESENT);
static_assert(scard::kStateEmpty == SCARD_STATE_EMPTY);
static_assert(scard::kStateMute == SCARD_STATE_MUTE);
static_assert(scard::kShareShared == SCARD_SHARE_SHARED);
static_assert(scard::kProtocolT0 == SCARD_PROTOCOL_T0);
static_assert(scard::kProtocolT1 == SCARD_PROTOCOL_T1);
static_assert(scard::kLeaveCard == SCARD_LEAVE_CARD);

// A short APDU's longest answer: 256 data bytes and the status word.
constexpr DWORD kLongestResponse = 258;

ScardStatus Status(LONG result) {
    return static_cast<ScardStatus>(result);
}

}  // namespace

ScardStatus PcscLiteSmartCard::EstablishContext(ScardContext* context) {
    SCARDCONTEXT made = 0;
    const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &made);
    *context = static_cast<ScardContext>(made);
    return Status(result);
}

ScardStatus PcscLiteSmartCard::ReleaseContext(ScardContext context) {
    return Status(SCardReleaseContext(static_cast<SCARDCONTEXT>(context)));
}

ScardStatus PcscLiteSmartCard::ListReaders(ScardContext context,
                                           std::vector<std::string>& readers) {
    return ListReaderNames<DWORD>(
        [context](char* names, DWORD* length) {
            return Status(
                SCardListReaders(static_cast<SCARDCONTEXT>(context), nullptr, names, length));
        },
        readers);
}

ScardStatus PcscLiteSmartCard::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                               std::span<ScardReaderState> states) {
    std::vector<SCARD_READERSTATE> native(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        native[i].szReader = states[i].reader.c_str();
        native[i].dwCurrentState = states[i].currentState;
    }
    const LONG result = SCardGetStatusChange(static_cast<SCARDCONTEXT>(context), timeoutMs,
                                             native.data(), static_cast<DWORD>(native.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].eventState = static_cast<std::uint32_t>(native[i].dwEventState);
    }
    return Status(result);
}

ScardStatus PcscLiteSmartCard::Cancel(ScardContext context) {
    return Status(SCardCancel(static_cast<SCARDCONTEXT>(context)));
}

ScardStatus PcscLiteSmartCard::Connect(ScardContext context, const std::string& reader,
                                       std::uint32_t shareMode, std::uint32_t preferredProtocols,
                                       ScardCard* card, std::uint32_t* activeProtocol) {
    SCARDHANDLE handle = 0;
    DWORD protocol = 0;
    const LONG result = SCardConnect(static_cast<SCARDCONTEXT>(context), reader.c_str(), shareMode,
                                     preferredProtocols, &handle, &protocol);
    *card = static_cast<ScardCard>(handle);
    *activeProtocol = static_cast<std::uint32_t>(protocol);
    return Status(result);
}

ScardStatus PcscLiteSmartCard::Transmit(ScardCard card, std::uint32_t protocol,
                                        std::span<const std::uint8_t> command,
                                        std::vector<std::uint8_t>& response) {
    // The protocol header of our own, rather than the library's exported T=0 and T=1 headers:
    // it is the same two numbers.
    const SCARD_IO_REQUEST header{protocol, sizeof(SCARD_IO_REQUEST)};
    response.assign(kLongestResponse, 0);
    DWORD length = kLongestResponse;
    const LONG result =
        SCardTransmit(static_cast<SCARDHANDLE>(card), &header, command.data(),
                      static_cast<DWORD>(command.size()), nullptr, response.data(), &length);
    response.resize(result == SCARD_S_SUCCESS ? length : 0);
    return Status(result);
}

ScardStatus PcscLiteSmartCard::Disconnect(ScardCard card, std::uint32_t disposition) {
    return Status(SCardDisconnect(static_cast<SCARDHANDLE>(card), disposition));
}

std::string PcscLiteSmartCard::NoServiceFix() const {
    return "pcscd, the PC/SC daemon, is not installed or not running: install it with \"sudo apt "
           "install pcscd\", or start it with \"sudo systemctl enable --now pcscd.socket\"";
}

std::string PcscLiteSmartCard::HeldReaderNote() const {
    return Pn533HeldReaderNote(sysfsRoot_);
}

}  // namespace lk
