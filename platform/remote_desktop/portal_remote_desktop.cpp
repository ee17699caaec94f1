#include "platform/remote_desktop/portal_remote_desktop.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <string_view>

namespace lk {
namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr std::uint32_t kKeyboardDevice = 1;
// Until the user revokes it; the portal's version 2 has persist_mode.
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kRefused = 1;
// The user's answer to the permission dialog.
constexpr std::chrono::minutes kDialogTimeout{5};

// Handle tokens name the request objects: letters, digits and underscores, unique per sender.
std::string NextToken() {
    static std::atomic<unsigned> count{0};
    return "larkspur_" + std::to_string(::getpid()) + "_" + std::to_string(++count);
}

// A property of the portal's interface; nothing when the portal or the interface is missing.
std::optional<std::uint32_t> PortalProperty(SessionBus& bus, const char* name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t value = 0;
    const int result = sd_bus_get_property_trivial(bus.get(), kService, kPath, kInterface, name,
                                                   &error, 'u', &value);
    sd_bus_error_free(&error);
    if (result < 0) {
        return std::nullopt;
    }
    return value;
}

// Appends a vardict of string and unsigned options.
struct Option {
    const char* key = nullptr;
    std::optional<std::string> text;
    std::uint32_t number = 0;
};
void AppendOptions(sd_bus_message* call, std::initializer_list<Option> options) {
    ThrowIfFailed(sd_bus_message_open_container(call, 'a', "{sv}"), "making portal options");
    for (const Option& option : options) {
        const int result =
            option.text ? sd_bus_message_append(call, "{sv}", option.key, "s", option.text->c_str())
                        : sd_bus_message_append(call, "{sv}", option.key, "u", option.number);
        ThrowIfFailed(result, "making portal options");
    }
    ThrowIfFailed(sd_bus_message_close_container(call), "making portal options");
}

// One request to the portal: its Response is listened for from before the call on.
class Request {
public:
    explicit Request(SessionBus& bus)
        : bus_(bus), token_(NextToken()), path_(PortalRequestPath(bus.UniqueName(), token_)) {
        Listen(path_);
    }
    ~Request() {
        for (sd_bus_slot* slot : slots_) {
            sd_bus_slot_unref(slot);
        }
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const std::string& token() const { return token_; }

    // Makes the call, whose reply is the request's path, and waits for the Response.
    PortalResponse Make(const BusMessagePtr& call, std::chrono::seconds timeout, const char* step) {
        const auto reply = bus_.Call(call, kSetupCallTimeout);
        const char* handle = nullptr;
        ThrowIfFailed(sd_bus_message_read(reply.get(), "o", &handle), "reading a portal request");
        // A portal older than handle tokens names the request itself.
        if (path_ != handle) {
            Listen(handle);
        }
        if (!bus_.ProcessUntil([this] { return response_.has_value(); }, timeout)) {
            throw std::runtime_error(std::string("the desktop portal did not answer ") + step);
        }
        return *response_;
    }

private:
    void Listen(const std::string& path) {
        sd_bus_slot* slot = nullptr;
        ThrowIfFailed(sd_bus_match_signal(bus_.get(), &slot, nullptr, path.c_str(),
                                          "org.freedesktop.portal.Request", "Response",
                                          &Request::OnResponse, this),
                      "listening to the desktop portal");
        slots_.push_back(slot);
    }
    static int OnResponse(sd_bus_message* signal, void* data, sd_bus_error*) {
        auto& request = *static_cast<Request*>(data);
        try {
            request.response_ = ReadPortalResponse(signal);
        } catch (const DBusError&) {
            request.response_ = PortalResponse{};
        }
        return 0;
    }

    SessionBus& bus_;
    std::string token_;
    std::string path_;
    std::vector<sd_bus_slot*> slots_;
    std::optional<PortalResponse> response_;
};

void ThrowUnlessDone(const PortalResponse& response, const char* step) {
    if (response.code == kRefused) {
        throw std::runtime_error(
            "the desktop's permission to control the keyboard was refused, so larkspur cannot "
            "type into this session; start larkspur again and allow it when the desktop asks");
    }
    if (response.code != 0) {
        throw std::runtime_error(std::string("the desktop portal ended ") + step +
                                 " without a session (response " + std::to_string(response.code) +
                                 ")");
    }
}

}  // namespace

std::string PortalRequestPath(const std::string& uniqueName, const std::string& token) {
    std::string sender = uniqueName.starts_with(':') ? uniqueName.substr(1) : uniqueName;
    for (char& c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    return std::string(kPath) + "/request/" + sender + "/" + token;
}

PortalResponse ReadPortalResponse(sd_bus_message* signal) {
    PortalResponse response;
    ThrowIfFailed(sd_bus_message_read(signal, "u", &response.code), "reading a portal response");
    ThrowIfFailed(sd_bus_message_enter_container(signal, 'a', "{sv}"), "reading a portal response");
    while (true) {
        const int entry = sd_bus_message_enter_container(signal, 'e', "sv");
        ThrowIfFailed(entry, "reading a portal response");
        if (entry == 0) {
            break;
        }
        const char* key = nullptr;
        char type = 0;
        const char* contents = nullptr;
        ThrowIfFailed(sd_bus_message_read(signal, "s", &key), "reading a portal response");
        ThrowIfFailed(sd_bus_message_peek_type(signal, &type, &contents),
                      "reading a portal response");
        const std::string_view kind = contents != nullptr ? contents : "";
        if (kind == "s" || kind == "o") {
            const char* text = nullptr;
            ThrowIfFailed(sd_bus_message_read(signal, "v", contents, &text),
                          "reading a portal response");
            response.strings[key] = text;
        } else if (kind == "u") {
            std::uint32_t number = 0;
            ThrowIfFailed(sd_bus_message_read(signal, "v", "u", &number),
                          "reading a portal response");
            response.numbers[key] = number;
        } else {
            ThrowIfFailed(sd_bus_message_skip(signal, "v"), "reading a portal response");
        }
        ThrowIfFailed(sd_bus_message_exit_container(signal), "reading a portal response");
    }
    ThrowIfFailed(sd_bus_message_exit_container(signal), "reading a portal response");
    return response;
}

std::unique_ptr<PortalRemoteDesktop> PortalRemoteDesktop::Start(SessionBus& bus,
                                                                const RestoreTokenStore* tokens,
                                                                INotices& notices) {
    const auto devices = PortalProperty(bus, "AvailableDeviceTypes");
    if (!devices || (*devices & kKeyboardDevice) == 0) {
        return nullptr;
    }
    const bool persists = PortalProperty(bus, "version").value_or(1) >= 2;

    std::string session;
    {
        Request request(bus);
        auto call = bus.NewCall(kService, kPath, kInterface, "CreateSession");
        AppendOptions(call.get(),
                      {{"handle_token", request.token()}, {"session_handle_token", NextToken()}});
        const PortalResponse response = request.Make(call, kSetupCallTimeout, "CreateSession");
        ThrowUnlessDone(response, "CreateSession");
        session = response.strings.count("session_handle") != 0
                      ? response.strings.at("session_handle")
                      : "";
        if (session.empty()) {
            throw std::runtime_error("the desktop portal made a session without a handle");
        }
    }
    // Closed again if the rest fails.
    std::unique_ptr<PortalRemoteDesktop> started(new PortalRemoteDesktop(bus, session));

    const std::string saved = tokens != nullptr && persists ? tokens->Load() : "";
    {
        Request request(bus);
        auto call = bus.NewCall(kService, kPath, kInterface, "SelectDevices");
        ThrowIfFailed(sd_bus_message_append(call.get(), "o", session.c_str()),
                      "making the device request");
        if (!persists) {
            AppendOptions(call.get(), {{"handle_token", request.token()},
                                       {"types", std::nullopt, kKeyboardDevice}});
        } else if (saved.empty()) {
            AppendOptions(call.get(), {{"handle_token", request.token()},
                                       {"types", std::nullopt, kKeyboardDevice},
                                       {"persist_mode", std::nullopt, kPersistUntilRevoked}});
        } else {
            AppendOptions(call.get(), {{"handle_token", request.token()},
                                       {"types", std::nullopt, kKeyboardDevice},
                                       {"persist_mode", std::nullopt, kPersistUntilRevoked},
                                       {"restore_token", saved}});
        }
        ThrowUnlessDone(request.Make(call, kSetupCallTimeout, "SelectDevices"), "SelectDevices");
    }

    Request request(bus);
    auto call = bus.NewCall(kService, kPath, kInterface, "Start");
    ThrowIfFailed(sd_bus_message_append(call.get(), "os", session.c_str(), ""),
                  "making the start request");
    AppendOptions(call.get(), {{"handle_token", request.token()}});
    if (saved.empty()) {
        notices.Report({NoticeKind::kPermissionAsked,
                        std::string("the desktop asks whether larkspur may control the keyboard: "
                                    "allow it in the desktop's dialog") +
                            (persists ? " (it is asked once)" : "")});
    }
    const PortalResponse response = request.Make(call, kDialogTimeout, "the permission request");
    ThrowUnlessDone(response, "Start");
    const auto granted = response.numbers.find("devices");
    if (granted == response.numbers.end() || (granted->second & kKeyboardDevice) == 0) {
        throw std::runtime_error("the desktop allowed no keyboard, so larkspur cannot type");
    }
    const auto token = response.strings.find("restore_token");
    if (tokens != nullptr && token != response.strings.end()) {
        std::string error;
        if (!tokens->Save(token->second, error)) {
            notices.Report({NoticeKind::kPermissionAsked,
                            "the desktop will ask again at the next start: " + error});
        }
    }
    return started;
}

PortalRemoteDesktop::PortalRemoteDesktop(SessionBus& bus, std::string session)
    : bus_(bus), session_(std::move(session)) {
    ThrowIfFailed(sd_bus_match_signal(bus_.get(), &closedSlot_, nullptr, session_.c_str(),
                                      "org.freedesktop.portal.Session", "Closed",
                                      &PortalRemoteDesktop::OnClosed, this),
                  "listening to the remote desktop session");
}

int PortalRemoteDesktop::OnClosed(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<PortalRemoteDesktop*>(data)->closed_ = true;
    return 0;
}

PortalRemoteDesktop::~PortalRemoteDesktop() {
    sd_bus_slot_unref(closedSlot_);
    if (closed_) {
        return;
    }
    try {
        bus_.Call(
            bus_.NewCall(kService, session_.c_str(), "org.freedesktop.portal.Session", "Close"),
            kKeyCallTimeout);
    } catch (const DBusError&) {
        // Already closed by the desktop.
    }
}

void PortalRemoteDesktop::NotifyKey(unsigned evdevCode, bool down) {
    while (!closed_) {
        const int processed = sd_bus_process(bus_.get(), nullptr);
        ThrowIfFailed(processed, "reading the session bus");
        if (processed == 0) {
            break;
        }
    }
    if (closed_) {
        throw DBusError("org.freedesktop.portal.Session.Closed", "the desktop closed it");
    }
    auto call = bus_.NewCall(kService, kPath, kInterface, "NotifyKeyboardKeycode");
    ThrowIfFailed(sd_bus_message_append(call.get(), "oa{sv}iu", session_.c_str(), 0,
                                        static_cast<std::int32_t>(evdevCode),
                                        static_cast<std::uint32_t>(down ? 1 : 0)),
                  "making a key event");
    bus_.Call(call, kKeyCallTimeout);
}

}  // namespace lk
