#include "platform/win32/winscard_smart_card.h"

#include <windows.h>
#include <winscard.h>

#include <vector>

namespace lk {

namespace {

constexpr DWORD kTrustedFolders =
    LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
constexpr DWORD kLongestResponse = 258;

static_assert(scard::kNoService == static_cast<ScardStatus>(SCARD_E_NO_SERVICE));
static_assert(scard::kServiceStopped == static_cast<ScardStatus>(SCARD_E_SERVICE_STOPPED));
static_assert(scard::kTimeout == static_cast<ScardStatus>(SCARD_E_TIMEOUT));
static_assert(scard::kCancelled == static_cast<ScardStatus>(SCARD_E_CANCELLED));
static_assert(scard::kNoReadersAvailable == static_cast<ScardStatus>(SCARD_E_NO_READERS_AVAILABLE));
static_assert(scard::kRemovedCard == static_cast<ScardStatus>(SCARD_W_REMOVED_CARD));
static_assert(scard::kStatePresent == SCARD_STATE_PRESENT);
static_assert(scard::kShareShared == SCARD_SHARE_SHARED);
static_assert(scard::kLeaveCard == SCARD_LEAVE_CARD);

using EstablishContextFn = LONG(WINAPI*)(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT);
using ContextFn = LONG(WINAPI*)(SCARDCONTEXT);
using ListReadersFn = LONG(WINAPI*)(SCARDCONTEXT, LPCSTR, LPSTR, LPDWORD);
using GetStatusChangeFn = LONG(WINAPI*)(SCARDCONTEXT, DWORD, LPSCARD_READERSTATEA, DWORD);
using ConnectFn = LONG(WINAPI*)(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE, LPDWORD);
using TransmitFn = LONG(WINAPI*)(SCARDHANDLE, LPCSCARD_IO_REQUEST, LPCBYTE, DWORD,
                                 LPSCARD_IO_REQUEST, LPBYTE, LPDWORD);
using DisconnectFn = LONG(WINAPI*)(SCARDHANDLE, DWORD);

template <class Function>
bool Bind(HMODULE library, const char* name, Function& function) {
    const FARPROC address = GetProcAddress(library, name);
    // Through void(*)(), the one function pointer type that converts to any other quietly.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

ScardStatus Status(LONG result) {
    return static_cast<ScardStatus>(result);
}

}  // namespace

struct WinscardSmartCard::Library {
    HMODULE module = nullptr;
    EstablishContextFn establishContext = nullptr;
    ContextFn releaseContext = nullptr;
    ListReadersFn listReaders = nullptr;
    GetStatusChangeFn getStatusChange = nullptr;
    ContextFn cancel = nullptr;
    ConnectFn connect = nullptr;
    TransmitFn transmit = nullptr;
    DisconnectFn disconnect = nullptr;
};

WinscardSmartCard::WinscardSmartCard() {
    const HMODULE module = LoadLibraryExA("winscard.dll", nullptr, kTrustedFolders);
    if (module == nullptr) {
        return;
    }
    auto library = std::make_unique<Library>();
    library->module = module;
    const bool bound = Bind(module, "SCardEstablishContext", library->establishContext) &&
                       Bind(module, "SCardReleaseContext", library->releaseContext) &&
                       Bind(module, "SCardListReadersA", library->listReaders) &&
                       Bind(module, "SCardGetStatusChangeA", library->getStatusChange) &&
                       Bind(module, "SCardCancel", library->cancel) &&
                       Bind(module, "SCardConnectA", library->connect) &&
                       Bind(module, "SCardTransmit", library->transmit) &&
                       Bind(module, "SCardDisconnect", library->disconnect);
    if (!bound) {
        FreeLibrary(module);
        return;
    }
    library_ = std::move(library);
}

WinscardSmartCard::~WinscardSmartCard() {
    if (library_ != nullptr) {
        FreeLibrary(library_->module);
    }
}

ScardStatus WinscardSmartCard::EstablishContext(ScardContext* context) {
    if (library_ == nullptr) {
        return scard::kNoService;
    }
    SCARDCONTEXT made = 0;
    const LONG result = library_->establishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &made);
    *context = static_cast<ScardContext>(made);
    return Status(result);
}

ScardStatus WinscardSmartCard::ReleaseContext(ScardContext context) {
    return Status(library_->releaseContext(static_cast<SCARDCONTEXT>(context)));
}

ScardStatus WinscardSmartCard::ListReaders(ScardContext context,
                                           std::vector<std::string>& readers) {
    return ListReaderNames<DWORD>(
        [this, context](char* names, DWORD* length) {
            return Status(
                library_->listReaders(static_cast<SCARDCONTEXT>(context), nullptr, names, length));
        },
        readers);
}

ScardStatus WinscardSmartCard::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                               std::span<ScardReaderState> states) {
    std::vector<SCARD_READERSTATEA> native(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        native[i].szReader = states[i].reader.c_str();
        native[i].dwCurrentState = states[i].currentState;
    }
    const LONG result = library_->getStatusChange(static_cast<SCARDCONTEXT>(context), timeoutMs,
                                                  native.data(), static_cast<DWORD>(native.size()));
    for (std::size_t i = 0; i < states.size(); ++i) {
        states[i].eventState = native[i].dwEventState;
    }
    return Status(result);
}

ScardStatus WinscardSmartCard::Cancel(ScardContext context) {
    return Status(library_->cancel(static_cast<SCARDCONTEXT>(context)));
}

ScardStatus WinscardSmartCard::Connect(ScardContext context, const std::string& reader,
                                       std::uint32_t shareMode, std::uint32_t preferredProtocols,
                                       ScardCard* card, std::uint32_t* activeProtocol) {
    SCARDHANDLE handle = 0;
    DWORD protocol = 0;
    const LONG result = library_->connect(static_cast<SCARDCONTEXT>(context), reader.c_str(),
                                          shareMode, preferredProtocols, &handle, &protocol);
    *card = static_cast<ScardCard>(handle);
    *activeProtocol = protocol;
    return Status(result);
}

ScardStatus WinscardSmartCard::Transmit(ScardCard card, std::uint32_t protocol,
                                        std::span<const std::uint8_t> command,
                                        std::vector<std::uint8_t>& response) {
    // A protocol header of our own: the library's exported T=0 and T=1 headers are data, which a
    // library bound by name would have to look up as well, and hold the same two numbers.
    const SCARD_IO_REQUEST header{protocol, sizeof(SCARD_IO_REQUEST)};
    response.assign(kLongestResponse, 0);
    DWORD length = kLongestResponse;
    const LONG result =
        library_->transmit(static_cast<SCARDHANDLE>(card), &header, command.data(),
                           static_cast<DWORD>(command.size()), nullptr, response.data(), &length);
    response.resize(result == SCARD_S_SUCCESS ? length : 0);
    return Status(result);
}

ScardStatus WinscardSmartCard::Disconnect(ScardCard card, std::uint32_t disposition) {
    return Status(library_->disconnect(static_cast<SCARDHANDLE>(card), disposition));
}

std::string WinscardSmartCard::NoServiceFix() const {
    if (library_ == nullptr) {
        return "this Windows has no smart-card library (winscard.dll), so PC/SC readers cannot be "
               "used";
    }
    return "Windows' smart-card service (\"Smart Card\", SCardSvr) is not running: it starts "
           "when a reader is plugged in; if it does not, set it to start on demand with \"sc "
           "config SCardSvr start= demand\" in an administrator's command prompt and plug the "
           "reader in again";
}

}  // namespace lk
