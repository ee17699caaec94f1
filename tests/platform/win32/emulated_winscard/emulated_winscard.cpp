// winscard.dll for tests: Windows' smart-card service with readers and contactless cards that a
// running test plays through a control file, so that the real larkspur.exe reads cards under
// Wine, whose own winscard.dll is a stub. It keeps the service's ways that a client must
// handle: the service stops when the last reader goes (contexts made before then are dead, a
// new one fails with SCARD_E_NO_SERVICE until a reader comes back); a reader's event state
// counts its events in the high word, and a current state that does not carry the count back is
// a change at once; the notification pseudo-reader counts the readers there.
//
// LARKSPUR_WINSCARD_CONTROL names a file of lines NAME=VALUE, read again while calls wait:
//   READERS=<name>[;<name>...]  the readers plugged in; none: the service is stopped
//   CARD=<UID in hex>           the card at the first reader; empty: none
//   ANSWER=<kind>               how the card answers Get Data (larkspur-emulator --answer's
//                               kinds); uid by default
//   NDEF_TEXT=<text>            the card is an NFC Forum tag holding a Text record (UTF-8)
//   NDEF_LANGUAGE=<code>        the Text record's language; en by default
//   NDEF_URI=<URI>              ... holding a URI record
//   NDEF_EMPTY=                 ... holding an NDEF message without a record
//   NDEF_TYPE=2|4               the tag's type; 2 by default
//   NDEF_MALFORMED=<kind>       damaged content (larkspur-emulator --ndef-malformed's kinds)
// LARKSPUR_WINSCARD_LOG names a file that gets one line per call: its name and its result.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/emulator/contactless_card.h"
#include "platform/smart_card.h"

namespace {

namespace scard = lk::scard;
using SCARDCONTEXT = ULONG_PTR;
using SCARDHANDLE = ULONG_PTR;

// As learn.microsoft.com gives them for the ANSI reader state and the protocol header.
struct ReaderStateA {
    LPCSTR szReader;
    LPVOID pvUserData;
    DWORD dwCurrentState;
    DWORD dwEventState;
    DWORD cbAtr;
    BYTE rgbAtr[36];
};
struct IoRequest {
    DWORD dwProtocol;
    DWORD cbPciLength;
};

constexpr LONG kOk = 0;
// How often a waiting call looks at the control file again.
constexpr DWORD kLookEveryMs = 20;

constexpr LONG Result(lk::ScardStatus status) {
    return static_cast<LONG>(status);
}

std::string Environment(const char* name) {
    char value[1024] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::optional<std::vector<std::uint8_t>> Uid(const std::string& hex) {
    if (hex.empty() || hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class Service {
public:
    // What the control file says now; called under the lock.
    void Refresh() {
        std::vector<std::string> readers;
        std::optional<std::vector<std::uint8_t>> card;
        lk::ContactlessCard::Answer answer = lk::ContactlessCard::Answer::kUid;
        std::optional<lk::NdefContent> ndef;
        lk::NdefContent written;
        lk::NdefTag::Type ndefType = lk::NdefTag::Type::kType2;
        std::ifstream control(Environment("LARKSPUR_WINSCARD_CONTROL"));
        std::string line;
        while (std::getline(control, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::size_t equals = line.find('=');
            const std::string name = line.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
            if (name == "READERS") {
                for (std::size_t at = 0; at < value.size();) {
                    const std::size_t end = std::min(value.find(';', at), value.size());
                    readers.push_back(value.substr(at, end - at));
                    at = end + 1;
                }
            } else if (name == "CARD") {
                card = Uid(value);
            } else if (name == "ANSWER") {
                answer = lk::AnswerNamed(value).value_or(answer);
            } else if (name == "NDEF_TEXT" || name == "NDEF_URI" || name == "NDEF_EMPTY") {
                written.kind = name == "NDEF_TEXT"  ? lk::NdefContent::Kind::kText
                               : name == "NDEF_URI" ? lk::NdefContent::Kind::kUri
                                                    : lk::NdefContent::Kind::kEmpty;
                written.value = value;
                ndef = written;
            } else if (name == "NDEF_LANGUAGE") {
                written.language = value;
            } else if (name == "NDEF_TYPE") {
                ndefType = value == "4" ? lk::NdefTag::Type::kType4 : lk::NdefTag::Type::kType2;
            } else if (name == "NDEF_MALFORMED") {
                written.fault = lk::FaultNamed(value).value_or(written.fault);
            }
        }
        if (ndef) {
            // What follows the record's line in the file applies to it too.
            ndef->language = written.language;
            ndef->fault = written.fault;
            if (lk::NdefProblem(*ndef, ndefType)) {
                ndef.reset();
            }
        }
        if (readers.empty() && !readers_.empty()) {
            // The last reader went: the service stops, and every context with it.
            ++generation_;
        }
        for (const std::string& reader : readers) {
            const bool hadCard = reader == Holder() && card_.has_value();
            const bool hasCard = reader == readers.front() && card.has_value();
            if (hadCard != hasCard ||
                (hasCard && (card_ != card || ndef_ != ndef || ndefType_ != ndefType))) {
                events_[reader] += hadCard && hasCard ? 2 : 1;
                ++cardGeneration_;
            }
        }
        readers_ = readers;
        card_ = card;
        answer_ = answer;
        ndef_ = ndef;
        ndefType_ = ndefType;
    }

    bool Running() const { return !readers_.empty(); }
    std::uint64_t Generation() const { return generation_; }
    const std::vector<std::string>& Readers() const { return readers_; }
    std::string Holder() const { return readers_.empty() ? std::string() : readers_.front(); }
    bool Known(const std::string& reader) const {
        for (const std::string& name : readers_) {
            if (name == reader) {
                return true;
            }
        }
        return false;
    }

    // The reader's state as GetStatusChange reports it, its event count in the high word.
    DWORD StateOf(const std::string& reader) {
        if (reader == scard::kPnpNotification) {
            return static_cast<DWORD>(readers_.size() << 16);
        }
        if (!Known(reader)) {
            return scard::kStateUnknown | scard::kStateChanged | scard::kStateIgnore;
        }
        const bool present = reader == Holder() && card_.has_value();
        return (static_cast<DWORD>(events_[reader] & 0xFFFF) << 16) |
               (present ? scard::kStatePresent : scard::kStateEmpty);
    }

    std::optional<lk::ContactlessCard> CardAt(const std::string& reader) const {
        if (reader != Holder() || !card_) {
            return std::nullopt;
        }
        std::optional<lk::NdefTag> tag;
        if (ndef_) {
            tag.emplace(ndefType_, *ndef_, *card_);
        }
        return lk::ContactlessCard(*card_, answer_, std::move(tag));
    }
    // Changes each time a card comes or goes, so a handle can tell its card is gone.
    std::uint64_t CardGeneration() const { return cardGeneration_; }

private:
    std::vector<std::string> readers_;
    std::optional<std::vector<std::uint8_t>> card_;
    lk::ContactlessCard::Answer answer_ = lk::ContactlessCard::Answer::kUid;
    std::optional<lk::NdefContent> ndef_;
    lk::NdefTag::Type ndefType_ = lk::NdefTag::Type::kType2;
    std::map<std::string, std::uint32_t> events_;
    std::uint64_t generation_ = 0;
    std::uint64_t cardGeneration_ = 0;
};

struct Context {
    std::uint64_t generation = 0;
    std::atomic<bool> cancelled{false};
};
struct Connection {
    SCARDCONTEXT context = 0;
    std::string reader;
    std::uint64_t cardGeneration = 0;
    // The card as connected: a Type 4 tag keeps what was selected from one command to the next.
    std::optional<lk::ContactlessCard> card;
};

std::mutex g_lock;
Service g_service;
std::map<SCARDCONTEXT, std::unique_ptr<Context>> g_contexts;
std::map<SCARDHANDLE, Connection> g_connections;
ULONG_PTR g_nextHandle = 0x1000;

LONG Logged(const char* call, LONG result) {
    const std::string path = Environment("LARKSPUR_WINSCARD_LOG");
    if (!path.empty()) {
        if (std::FILE* log = std::fopen(path.c_str(), "a")) {
            std::fprintf(log, "%s 0x%08lX\n", call, static_cast<unsigned long>(result));
            std::fclose(log);
        }
    }
    return result;
}

// The context's state under the lock: live, or dead with the service it was made under.
LONG CheckContext(SCARDCONTEXT context) {
    const auto found = g_contexts.find(context);
    if (found == g_contexts.end()) {
        return Result(scard::kInvalidHandle);
    }
    if (found->second->generation != g_service.Generation() || !g_service.Running()) {
        return Result(scard::kServiceStopped);
    }
    return kOk;
}

}  // namespace

extern "C" {

LONG WINAPI EmulatedEstablishContext(DWORD, LPCVOID, LPCVOID, SCARDCONTEXT* context) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_service.Refresh();
    if (context == nullptr) {
        return Logged("SCardEstablishContext", Result(scard::kInvalidParameter));
    }
    if (!g_service.Running()) {
        return Logged("SCardEstablishContext", Result(scard::kNoService));
    }
    const SCARDCONTEXT made = g_nextHandle++;
    auto entry = std::make_unique<Context>();
    entry->generation = g_service.Generation();
    g_contexts[made] = std::move(entry);
    *context = made;
    return Logged("SCardEstablishContext", kOk);
}

LONG WINAPI EmulatedReleaseContext(SCARDCONTEXT context) {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (g_contexts.erase(context) == 0) {
        return Logged("SCardReleaseContext", Result(scard::kInvalidHandle));
    }
    std::erase_if(g_connections,
                  [context](const auto& entry) { return entry.second.context == context; });
    return Logged("SCardReleaseContext", kOk);
}

LONG WINAPI EmulatedListReadersA(SCARDCONTEXT context, LPCSTR, LPSTR names, LPDWORD length) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_service.Refresh();
    if (const LONG state = CheckContext(context); state != kOk) {
        return Logged("SCardListReadersA", state);
    }
    if (length == nullptr) {
        return Logged("SCardListReadersA", Result(scard::kInvalidParameter));
    }
    if (g_service.Readers().empty()) {
        return Logged("SCardListReadersA", Result(scard::kNoReadersAvailable));
    }
    // A multi-string: each name and its nul, and one nul more at the end.
    std::string multi;
    for (const std::string& reader : g_service.Readers()) {
        multi += reader;
        multi += '\0';
    }
    multi += '\0';
    const DWORD room = *length;
    *length = static_cast<DWORD>(multi.size());
    if (names == nullptr) {
        return Logged("SCardListReadersA", kOk);
    }
    if (room < multi.size()) {
        return Logged("SCardListReadersA", Result(scard::kInsufficientBuffer));
    }
    multi.copy(names, multi.size());
    return Logged("SCardListReadersA", kOk);
}

LONG WINAPI EmulatedGetStatusChangeA(SCARDCONTEXT context, DWORD timeoutMs, ReaderStateA* states,
                                     DWORD count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Context* waiting = nullptr;
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(g_lock);
            g_service.Refresh();
            if (const LONG state = CheckContext(context); state != kOk) {
                return Logged("SCardGetStatusChangeA", state);
            }
            waiting = g_contexts[context].get();
            if (waiting->cancelled.exchange(false)) {
                return Logged("SCardGetStatusChangeA", Result(scard::kCancelled));
            }
            if (count > 0 && states == nullptr) {
                return Logged("SCardGetStatusChangeA", Result(scard::kInvalidParameter));
            }
            bool changed = false;
            for (DWORD i = 0; i < count; ++i) {
                ReaderStateA& entry = states[i];
                const std::string reader = entry.szReader != nullptr ? entry.szReader : "";
                const DWORD now = g_service.StateOf(reader);
                const DWORD known = entry.dwCurrentState & ~scard::kStateChanged;
                const bool differs =
                    (entry.dwCurrentState & scard::kStateIgnore) == 0 &&
                    (known == scard::kStateUnaware || known != (now & ~scard::kStateChanged));
                entry.dwEventState = differs ? now | scard::kStateChanged : now;
                entry.cbAtr = 0;
                if (const auto card = g_service.CardAt(reader)) {
                    const std::vector<std::uint8_t> atr = card->Atr();
                    std::copy(atr.begin(), atr.end(), entry.rgbAtr);
                    entry.cbAtr = static_cast<DWORD>(atr.size());
                }
                changed = changed || differs;
            }
            if (changed) {
                return Logged("SCardGetStatusChangeA", kOk);
            }
        }
        if (timeoutMs != scard::kInfinite && std::chrono::steady_clock::now() >= deadline) {
            return Logged("SCardGetStatusChangeA", Result(scard::kTimeout));
        }
        Sleep(kLookEveryMs);
    }
}

LONG WINAPI EmulatedCancel(SCARDCONTEXT context) {
    const std::lock_guard<std::mutex> hold(g_lock);
    const auto found = g_contexts.find(context);
    if (found == g_contexts.end()) {
        return Logged("SCardCancel", Result(scard::kInvalidHandle));
    }
    found->second->cancelled = true;
    return Logged("SCardCancel", kOk);
}

LONG WINAPI EmulatedConnectA(SCARDCONTEXT context, LPCSTR reader, DWORD shareMode, DWORD protocols,
                             SCARDHANDLE* card, LPDWORD activeProtocol) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_service.Refresh();
    if (const LONG state = CheckContext(context); state != kOk) {
        return Logged("SCardConnectA", state);
    }
    if (reader == nullptr || card == nullptr || activeProtocol == nullptr ||
        shareMode != scard::kShareShared ||
        (protocols & (scard::kProtocolT0 | scard::kProtocolT1)) == 0) {
        return Logged("SCardConnectA", Result(scard::kInvalidParameter));
    }
    if (!g_service.Known(reader)) {
        return Logged("SCardConnectA", Result(scard::kUnknownReader));
    }
    auto held = g_service.CardAt(reader);
    if (!held) {
        return Logged("SCardConnectA", Result(scard::kNoSmartcard));
    }
    const SCARDHANDLE made = g_nextHandle++;
    g_connections[made] = {context, reader, g_service.CardGeneration(), std::move(held)};
    *card = made;
    // Contactless readers speak T=1 to a storage card.
    *activeProtocol =
        (protocols & scard::kProtocolT1) != 0 ? scard::kProtocolT1 : scard::kProtocolT0;
    return Logged("SCardConnectA", kOk);
}

LONG WINAPI EmulatedTransmit(SCARDHANDLE card, const IoRequest* sendHeader, LPCBYTE command,
                             DWORD commandLength, IoRequest*, LPBYTE response,
                             LPDWORD responseLength) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_service.Refresh();
    const auto found = g_connections.find(card);
    if (found == g_connections.end()) {
        return Logged("SCardTransmit", Result(scard::kInvalidHandle));
    }
    if (const LONG state = CheckContext(found->second.context); state != kOk) {
        return Logged("SCardTransmit", state);
    }
    if (sendHeader == nullptr || command == nullptr || response == nullptr ||
        responseLength == nullptr) {
        return Logged("SCardTransmit", Result(scard::kInvalidParameter));
    }
    if (!g_service.CardAt(found->second.reader) ||
        g_service.CardGeneration() != found->second.cardGeneration) {
        return Logged("SCardTransmit", Result(scard::kRemovedCard));
    }
    const auto answer =
        found->second.card->Respond(std::vector<std::uint8_t>(command, command + commandLength));
    if (!answer) {
        return Logged("SCardTransmit", Result(scard::kRemovedCard));
    }
    if (*responseLength < answer->size()) {
        return Logged("SCardTransmit", Result(scard::kInsufficientBuffer));
    }
    std::copy(answer->begin(), answer->end(), response);
    *responseLength = static_cast<DWORD>(answer->size());
    return Logged("SCardTransmit", kOk);
}

LONG WINAPI EmulatedDisconnect(SCARDHANDLE card, DWORD) {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (g_connections.erase(card) == 0) {
        return Logged("SCardDisconnect", Result(scard::kInvalidHandle));
    }
    return Logged("SCardDisconnect", kOk);
}

}  // extern "C"
