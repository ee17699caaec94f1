/*
 * Keeps the readers, cards, contexts and connections of a simulated smart-card service under one
 * mutex. Test calls change that state, count an event where a reader or card comes or goes, and
 * wake the waiting GetStatusChange calls, which then compare the new state with what their caller
 * last saw. A program establishes a context, waits for a change, connects to a card, transmits and
 * disconnects. Each card put in a reader gets a new number, which ties a connection to that one
 * presentation.
 */
#include "platform/sim/sim_smart_card.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace lk {

namespace {

constexpr std::uint8_t kGetUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
// "Instruction not supported": what a card says to anything but the Get Data the model knows.
const std::vector<std::uint8_t> kNotSupported = {0x6D, 0x00};

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.append(pair);
    }
    return text;
}

// Callers hand back the whole event state, changed flag included. After one event with a card
// present they return 0x00010022, while EventState gives 0x00010020; without dropping the flag the
// two would differ for ever.
std::uint32_t WithoutChanged(std::uint32_t state) {
    return state & ~scard::kStateChanged;
}

}  // namespace

void SimSmartCard::StartService() {
    const std::lock_guard lock(mutex_);
    running_ = true;
    Wake();
}

void SimSmartCard::StopService() {
    const std::lock_guard lock(mutex_);
    // The flag and the contexts change under one lock, so a woken wait finds its context gone and
    // the service stopped, and reports the latter.
    running_ = false;
    EndContexts();
    Wake();
}

void SimSmartCard::SetWaitsBlock(bool block) {
    const std::lock_guard lock(mutex_);
    // Wakes nobody: a wait that is already blocked notices the new setting only after its next
    // wake-up.
    waitsBlock_ = block;
}

void SimSmartCard::Wake() {
    // Every waiter is woken because several contexts may be waiting, each on different readers.
    // They look again once the caller lets go of mutex_.
    changed_.notify_all();
}

void SimSmartCard::RefuseContexts(ScardStatus status) {
    const std::lock_guard lock(mutex_);
    refusal_ = status;
}

void SimSmartCard::FailConnects(ScardStatus status) {
    const std::lock_guard lock(mutex_);
    connectFailure_ = status;
}

void SimSmartCard::PlugIn(const std::string& reader) {
    const std::lock_guard lock(mutex_);
    // Creates the entry if it is new; a reader already plugged in keeps its card and event count.
    readers_[reader];
    ++readerEvents_;
    if (flavour_ == Flavour::kWindows) {
        running_ = true;
    }
    Wake();
}

void SimSmartCard::Unplug(const std::string& reader) {
    const std::lock_guard lock(mutex_);
    // The card and the event count go with the entry, so the same reader plugged in again starts
    // at 0. Connections to it stay listed, but Transmit then answers kRemovedCard.
    readers_.erase(reader);
    ++readerEvents_;
    if (flavour_ == Flavour::kWindows && readers_.empty()) {
        running_ = false;
        EndContexts();
    }
    Wake();
}

void SimSmartCard::Present(const std::string& reader, std::vector<std::uint8_t> answer, bool mute) {
    const std::lock_guard lock(mutex_);
    Reader& entry = readers_.at(reader);
    // Replaces a card still lying there, as one event with no empty state between. The fresh
    // number makes handles to the earlier card fail in Transmit. The at() above throws if the
    // reader is not plugged in.
    entry.card = Card{std::move(answer), mute, {}, ++presentations_};
    ++entry.events;
    Wake();
}

void SimSmartCard::Answer(const std::string& reader, Responder responder) {
    const std::lock_guard lock(mutex_);
    // Needs a card in the reader: value() throws without one. No event is counted, since the
    // reader's state stays the same.
    readers_.at(reader).card.value().responder = std::move(responder);
}

void SimSmartCard::PresentTag(const std::string& reader, std::vector<std::uint8_t> answer,
                              Responder responder) {
    const std::lock_guard lock(mutex_);
    Reader& entry = readers_.at(reader);
    entry.card = Card{std::move(answer), false, std::move(responder), ++presentations_};
    ++entry.events;
    Wake();
}

void SimSmartCard::TakeAway(const std::string& reader) {
    const std::lock_guard lock(mutex_);
    Reader& entry = readers_.at(reader);
    entry.card.reset();
    ++entry.events;
    Wake();
}

std::vector<std::string> SimSmartCard::CardCalls() const {
    const std::lock_guard lock(mutex_);
    return cardCalls_;
}

int SimSmartCard::Timeouts() const {
    const std::lock_guard lock(mutex_);
    return timeouts_;
}

int SimSmartCard::Changes() const {
    const std::lock_guard lock(mutex_);
    return changes_;
}

std::size_t SimSmartCard::OpenContexts() const {
    const std::lock_guard lock(mutex_);
    return contexts_.size();
}

void SimSmartCard::EndContexts() {
    // The counters for new contexts and cards are not reset, so a handle from before the stop
    // never becomes valid again by reuse.
    contexts_.clear();
    cancelled_.clear();
    connections_.clear();
}

ScardStatus SimSmartCard::ContextStatus(ScardContext context) const {
    // Membership is tested first, then the reason for its absence: an old context gets the stopped
    // service's status while the service is down, and kInvalidHandle once it runs again.
    if (contexts_.count(context) == 1) {
        return scard::kSuccess;
    }
    // A context the stopped service knew nothing of any more.
    if (!running_) {
        return flavour_ == Flavour::kWindows ? scard::kServiceStopped : scard::kNoService;
    }
    return scard::kInvalidHandle;
}

std::uint32_t SimSmartCard::EventState(const std::string& reader) const {
    if (reader == scard::kPnpNotification) {
        return readerEvents_ << 16;
    }
    const auto found = readers_.find(reader);
    if (found == readers_.end()) {
        return scard::kStateUnknown;
    }
    // The count fills the high 16 bits and the flags the low ones: after three events, a mute card
    // gives 0x00030220. A count of 65536 wraps to 0 in the shift.
    std::uint32_t state = found->second.events << 16;
    if (!found->second.card) {
        return state | scard::kStateEmpty;
    }
    state |= scard::kStatePresent;
    return found->second.card->mute ? state | scard::kStateMute : state;
}

ScardStatus SimSmartCard::EstablishContext(ScardContext* context) {
    const std::lock_guard lock(mutex_);
    if (!running_) {
        return scard::kNoService;
    }
    if (refusal_ != scard::kSuccess) {
        return refusal_;
    }
    *context = nextContext_++;
    contexts_.insert(*context);
    return scard::kSuccess;
}

ScardStatus SimSmartCard::ReleaseContext(ScardContext context) {
    const std::lock_guard lock(mutex_);
    // Read before the erase, so the first release succeeds and a second one of the same context
    // reports an error.
    const ScardStatus status = ContextStatus(context);
    contexts_.erase(context);
    cancelled_.erase(context);
    return status;
}

ScardStatus SimSmartCard::ListReaders(ScardContext context, std::vector<std::string>& readers) {
    const std::lock_guard lock(mutex_);
    readers.clear();
    if (const ScardStatus status = ContextStatus(context); status != scard::kSuccess) {
        return status;
    }
    for (const auto& [name, reader] : readers_) {
        readers.push_back(name);
    }
    return readers.empty() ? scard::kNoReadersAvailable : scard::kSuccess;
}

ScardStatus SimSmartCard::GetStatusChange(ScardContext context, std::uint32_t timeoutMs,
                                          std::span<ScardReaderState> states) {
    std::unique_lock lock(mutex_);
    // Real time, not the simulated clock. Fixed once before the loop, so wake-ups that bring no
    // news do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Checked on every round, because the wait below releases the mutex and the service may
        // stop meanwhile.
        if (const ScardStatus status = ContextStatus(context); status != scard::kSuccess) {
            return status;
        }
        // A Cancel made while nothing waits stays in the set and ends the next call. The erase
        // uses it up, so one Cancel ends one wait, and it goes before any change.
        if (cancelled_.erase(context) == 1) {
            return scard::kCancelled;
        }
        bool changed = false;
        for (ScardReaderState& state : states) {
            if ((state.currentState & scard::kStateIgnore) != 0) {
                continue;
            }
            const std::uint32_t now = EventState(state.reader);
            // A caller starting from kStateUnaware has 0, which differs from an empty reader's
            // 0x10, so its first call returns at once. All entries are filled before returning,
            // not just the first that differs.
            const bool differs = WithoutChanged(state.currentState) != now;
            state.eventState = differs ? now | scard::kStateChanged : now;
            changed = changed || differs;
        }
        if (changed) {
            ++changes_;
            return scard::kSuccess;
        }
        // Any wake-up, a spurious one included, leads to another comparison. A change that arrives
        // just as the deadline passes is not lost: its event count still differs on the next call.
        if (!waitsBlock_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            break;
        }
    }
    // What a timed-out wait leaves in the event states is no news: here, a change to an empty
    // reader that did not happen.
    for (ScardReaderState& state : states) {
        state.eventState = scard::kStateChanged | scard::kStateEmpty;
    }
    ++timeouts_;
    return scard::kTimeout;
}

ScardStatus SimSmartCard::Cancel(ScardContext context) {
    const std::lock_guard lock(mutex_);
    if (const ScardStatus status = ContextStatus(context); status != scard::kSuccess) {
        return status;
    }
    cancelled_.insert(context);
    Wake();
    return scard::kSuccess;
}

ScardStatus SimSmartCard::Connect(ScardContext context, const std::string& reader,
                                  std::uint32_t shareMode, std::uint32_t preferredProtocols,
                                  ScardCard* card, std::uint32_t* activeProtocol) {
    const std::lock_guard lock(mutex_);
    std::string call = "connect " + reader;
    call += shareMode == scard::kShareShared ? " shared" : " mode " + std::to_string(shareMode);
    call += preferredProtocols == (scard::kProtocolT0 | scard::kProtocolT1)
                ? " T0|T1"
                : " protocols " + std::to_string(preferredProtocols);
    // Recorded before any check, so refused attempts show up in CardCalls as well.
    cardCalls_.push_back(call);
    if (const ScardStatus status = ContextStatus(context); status != scard::kSuccess) {
        return status;
    }
    if (connectFailure_ != scard::kSuccess) {
        return connectFailure_;
    }
    const auto found = readers_.find(reader);
    if (found == readers_.end()) {
        return scard::kUnknownReader;
    }
    if (!found->second.card) {
        return scard::kNoSmartcard;
    }
    if (found->second.card->mute) {
        return scard::kUnresponsiveCard;
    }
    *card = nextCard_++;
    *activeProtocol = scard::kProtocolT1;
    // Remembers the presentation, not just the reader, so that Transmit can tell a swapped card
    // from the one connected here.
    connections_[*card] = {reader, found->second.card->presentation};
    return scard::kSuccess;
}

ScardStatus SimSmartCard::Transmit(ScardCard card, std::uint32_t,
                                   std::span<const std::uint8_t> command,
                                   std::vector<std::uint8_t>& response) {
    const std::lock_guard lock(mutex_);
    cardCalls_.push_back("transmit " + HexBytes(command));
    response.clear();
    const auto connection = connections_.find(card);
    if (connection == connections_.end()) {
        return scard::kInvalidHandle;
    }
    const auto reader = readers_.find(connection->second.reader);
    // If presentation 1 was connected, then taken away and followed by presentation 2, the old
    // handle ends here instead of reaching the new card.
    if (reader == readers_.end() || !reader->second.card ||
        reader->second.card->presentation != connection->second.presentation) {
        return scard::kRemovedCard;
    }
    // The four-iterator form also compares lengths, so a longer command with the same beginning
    // goes to the responder.
    const bool getUid =
        std::equal(command.begin(), command.end(), std::begin(kGetUid), std::end(kGetUid));
    Card& presented = *reader->second.card;
    if (getUid || !presented.responder) {
        response = getUid ? presented.answer : kNotSupported;
        return scard::kSuccess;
    }
    // Runs with mutex_ held: a responder that calls back into this object would deadlock.
    std::optional<std::vector<std::uint8_t>> answer = presented.responder(command);
    if (!answer) {
        // No answer means the card left during the command, so the reader becomes empty and
        // waiting calls are told, as with TakeAway.
        reader->second.card.reset();
        ++reader->second.events;
        Wake();
        return scard::kRemovedCard;
    }
    response = std::move(*answer);
    return scard::kSuccess;
}

ScardStatus SimSmartCard::Disconnect(ScardCard card, std::uint32_t disposition) {
    const std::lock_guard lock(mutex_);
    cardCalls_.push_back(disposition == scard::kLeaveCard
                             ? std::string("disconnect leave")
                             : "disconnect " + std::to_string(disposition));
    // Only the handle ends; the card stays in its reader whatever the disposition. A second
    // disconnect finds nothing to erase and gets kInvalidHandle.
    return connections_.erase(card) == 1 ? scard::kSuccess : scard::kInvalidHandle;
}

}  // namespace lk
