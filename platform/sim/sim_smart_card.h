#pragma once
// A model of a PC/SC resource manager for tests: readers plugged in and out, cards presented and
// taken away, each card's answer to whatever it is sent, and the service stopped and started. It
// keeps the libraries' rules that programs trip over: a reader's event state counts its events in
// the high word, and a caller that does not hand the count back sees a change on every call; a
// context made before the service stopped stays dead; after a timeout the event states hold
// nothing to be trusted. A wait with nothing changed blocks until a change, a Cancel or its
// timeout, as the real ones do; tests that drive the watch step by step make it return kTimeout
// at once instead. Every kTimeout is counted.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/smart_card.h"

namespace lk {

class SimSmartCard final : public ISmartCard {
public:
    // How the service behaves when the last reader goes: pcscd keeps running, while Windows
    // stops its smart-card service, ending every context with kServiceStopped, and starts it
    // again when a reader is plugged in.
    enum class Flavour { kPcscLite, kWindows };

    explicit SimSmartCard(Flavour flavour = Flavour::kPcscLite) : flavour_(flavour) {}

    // The service, stopped at start. Stopping it ends every context.
    void StartService();
    void StopService();
    // EstablishContext fails with `status` while the service runs (kNoAccess: polkit refuses).
    void RefuseContexts(ScardStatus status);
    // Connect fails with `status` (kSuccess: connects again), as when the service goes between a
    // change and the read it calls for.
    void FailConnects(ScardStatus status);

    void PlugIn(const std::string& reader);
    void Unplug(const std::string& reader);
    // A card that answers a Get Data for its UID with `answer` (status word included); a mute
    // card gives no ATR and cannot be connected.
    void Present(const std::string& reader, std::vector<std::uint8_t> answer, bool mute = false);
    void TakeAway(const std::string& reader);
    // What the card at `reader` answers to every command but the Get Data for its UID: the
    // answer with its status word, or nothing when the card is taken away during the command.
    // Without one the card supports nothing else.
    using Responder = std::function<std::optional<std::vector<std::uint8_t>>(
        std::span<const std::uint8_t> command)>;
    void Answer(const std::string& reader, Responder responder);
    // Present and Answer in one step, so no read sees the card without its responder.
    void PresentTag(const std::string& reader, std::vector<std::uint8_t> answer,
                    Responder responder);

    // Every Connect, Transmit and Disconnect, in order: "connect R shared T0|T1",
    // "transmit FF CA 00 00 00", "disconnect leave".
    std::vector<std::string> CardCalls() const;
    // GetStatusChange calls that returned kTimeout, and those that returned a change.
    int Timeouts() const;
    int Changes() const;
    // Contexts made and not yet released.
    std::size_t OpenContexts() const;

    // False: a wait with nothing changed returns kTimeout at once.
    void SetWaitsBlock(bool block);

    void SetNoServiceFix(std::string text) { noServiceFix_ = std::move(text); }
    void SetHeldReaderNote(std::string text) { heldReaderNote_ = std::move(text); }

    ScardStatus EstablishContext(ScardContext* context) override;
    ScardStatus ReleaseContext(ScardContext context) override;
    ScardStatus ListReaders(ScardContext context, std::vector<std::string>& readers) override;
    ScardStatus GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                std::span<ScardReaderState> states) override;
    ScardStatus Cancel(ScardContext context) override;
    ScardStatus Connect(ScardContext context, const std::string& reader, std::uint32_t shareMode,
                        std::uint32_t preferredProtocols, ScardCard* card,
                        std::uint32_t* activeProtocol) override;
    ScardStatus Transmit(ScardCard card, std::uint32_t protocol,
                         std::span<const std::uint8_t> command,
                         std::vector<std::uint8_t>& response) override;
    ScardStatus Disconnect(ScardCard card, std::uint32_t disposition) override;
    std::string NoServiceFix() const override { return noServiceFix_; }
    std::string HeldReaderNote() const override { return heldReaderNote_; }

private:
    struct Card {
        std::vector<std::uint8_t> answer;
        bool mute = false;
        Responder responder;
        // Which presentation it is, so a handle outlives no card but its own.
        std::uint32_t presentation = 0;
    };
    struct Reader {
        std::uint32_t events = 0;
        std::optional<Card> card;
    };
    struct Connection {
        std::string reader;
        std::uint32_t presentation = 0;
    };

    // Called with mutex_ held.
    ScardStatus ContextStatus(ScardContext context) const;
    std::uint32_t EventState(const std::string& reader) const;
    void EndContexts();
    // After any change a waiting GetStatusChange looks again.
    void Wake();

    Flavour flavour_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool waitsBlock_ = true;
    bool running_ = false;
    ScardStatus refusal_ = scard::kSuccess;
    ScardStatus connectFailure_ = scard::kSuccess;
    std::map<std::string, Reader> readers_;
    std::uint32_t readerEvents_ = 0;
    std::uint32_t presentations_ = 0;
    std::set<ScardContext> contexts_;
    std::set<ScardContext> cancelled_;
    ScardContext nextContext_ = 1;
    std::map<ScardCard, Connection> connections_;
    ScardCard nextCard_ = 1;
    std::vector<std::string> cardCalls_;
    int timeouts_ = 0;
    int changes_ = 0;
    std::string noServiceFix_ = "start the simulated service";
    std::string heldReaderNote_;
};

}  // namespace lk
