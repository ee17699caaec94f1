/*
 * Turns PC/SC reader state changes into queued events. Each turn of Step makes a context if there
 * is none, relists the readers when they are marked stale, waits in GetStatusChange with the
 * states last seen, and hands each changed reader to Changed, which reads a newly arrived card or
 * reports a removal. A status that means the service is gone drops the context and the reader map,
 * so the next turn begins again at Establish. The map belongs to the stepping thread; mutex_
 * covers what other threads touch: the event queue, the stop flag and changes of the context.
 */
#include "reader/pcsc_watch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "reader/card_uid.h"
#include "reader/ndef_tag.h"

namespace lk {

namespace {

constexpr const char* kPolkitRefusal =
    "pcscd refuses this user access to the readers (polkit): allow the actions "
    "org.debian.pcsc-lite.access_pcsc and org.debian.pcsc-lite.access_card for this user in a "
    "polkit rule, or run larkspur in the desktop's own session";

std::string Lower(std::string text) {
    // The character goes in as unsigned char because std::tolower is undefined for negative
    // values, which a plain char above 0x7F may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

std::string StatusText(ScardStatus status) {
    // Ten characters and the terminator fit in 16; a status of 5 comes out as 0x00000005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

bool Refused(ScardStatus status) {
    return status == scard::kNoAccess || status == scard::kSecurityViolation;
}

bool Present(std::uint32_t state) {
    return (state & scard::kStatePresent) != 0;
}

// A tag without a message holds no records; one that could not be read holds its fault.
NdefContent Content(const NdefMessageRead& read) {
    if (!read.fault.empty()) {
        NdefContent faulty;
        faulty.fault = read.fault;
        return faulty;
    }
    return ParseNdefMessage(read.message);
}

}  // namespace

PcscWatch::PcscWatch(ISmartCard& smartCard, PcscWatchOptions options)
    : smartCard_(smartCard), options_(std::move(options)) {
    options_.nameFilter = Lower(options_.nameFilter);
}

// Stop joins the thread first, so no Step is still using the context when it is released. If Step
// was driven directly, Stop finds no thread and returns at once.
PcscWatch::~PcscWatch() {
    Stop();
    if (haveContext_) {
        smartCard_.ReleaseContext(context_);
    }
}

// The constructor has already lowered the filter, so only the name is lowered here: "READER" is
// kept as "reader" and found at offset 5 of "desk reader 01". An empty filter is found at offset 0
// of every name.
bool PcscWatch::Passes(const std::string& reader) const {
    return Lower(reader).find(options_.nameFilter) != std::string::npos;
}

void PcscWatch::Queue(PcscEvent event) {
    {
        // The lock ends before wake_ runs: a wake that called TakeEvents while it was held would
        // block on the same mutex.
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    // At once, not at the end of the turn: a turn may go on to wait for the next change.
    if (wake_) {
        wake_();
    }
}

std::vector<PcscEvent> PcscWatch::TakeEvents() {
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

void PcscWatch::NoticeOnce(const std::string& text) {
    // insert reports true only for a text not yet in the set. The set is never cleared, so a
    // failure met again on every retry is told once.
    if (said_.insert(text).second) {
        Queue({PcscEvent::Kind::kNotice, "", text});
    }
}

void PcscWatch::TellHeldReader() {
    const std::string note = smartCard_.HeldReaderNote();
    if (!note.empty()) {
        NoticeOnce(note);
    }
}

void PcscWatch::WaitToRetry() {
    // Waiting on stopped_ instead of sleeping lets Stop cut the pause short; the predicate also
    // catches a stop requested before the wait began.
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(options_.retryMs),
                      [this] { return stopping_; });
}

bool PcscWatch::Establish() {
    ScardContext context = 0;
    const ScardStatus status = smartCard_.EstablishContext(&context);
    if (status == scard::kSuccess) {
        const std::lock_guard lock(mutex_);
        context_ = context;
        haveContext_ = true;
        // A new context knows nothing of the old one's readers, and its service may offer the
        // notification reader even if the last did not, so both are tried afresh.
        readersStale_ = true;
        pnpOffered_ = true;
        pnpState_ = scard::kStateUnaware;
        return true;
    }
    if (Refused(status)) {
        NoticeOnce(kPolkitRefusal);
    } else if (options_.requested) {
        NoticeOnce(smartCard_.NoServiceFix());
    }
    TellHeldReader();
    // With no service the count of zero is reported here as the first look. A later ListReaders
    // then speaks up only if it finds a number other than zero.
    if (!readersTold_ && options_.requested) {
        readersTold_ = true;
        Queue({PcscEvent::Kind::kReaders, "", "", 0});
    }
    return false;
}

void PcscWatch::DropContext() {
    // Cards still present are reported removed before the map is cleared. Once the service is back
    // their readers start as unaware, so a card left lying there is read again.
    for (const auto& [name, reader] : readers_) {
        if (Present(reader.state)) {
            Queue({PcscEvent::Kind::kRemoved, name, ""});
        }
    }
    readers_.clear();
    if (readersCounted_ != 0) {
        readersCounted_ = 0;
        Queue({PcscEvent::Kind::kReaders, "", "", 0});
    }
    smartCard_.ReleaseContext(context_);
    const std::lock_guard lock(mutex_);
    haveContext_ = false;
    context_ = 0;
}

// After false the context is already released, and the caller must not use or drop it again; after
// true the caller still has the failure to handle.
bool PcscWatch::ServiceStillThere(ScardStatus status) {
    // pcscd gone or restarted leaves a dead context (no service, a broken socket, a handle it no
    // longer knows); Windows stops its service with the last reader and says so.
    if (status == scard::kNoService || status == scard::kServiceStopped ||
        status == scard::kCommError || status == scard::kInvalidHandle) {
        DropContext();
        return false;
    }
    return true;
}

bool PcscWatch::ListReaders() {
    std::vector<std::string> names;
    const ScardStatus status = smartCard_.ListReaders(context_, names);
    if (status != scard::kSuccess && status != scard::kNoReadersAvailable) {
        // The service is there but this context cannot list, so it is replaced after a pause. When
        // the service is gone there is no pause here; the next turn goes straight to Establish.
        if (ServiceStillThere(status)) {
            DropContext();
            WaitToRetry();
        }
        return false;
    }
    std::erase_if(names, [this](const std::string& name) { return !Passes(name); });
    std::map<std::string, Reader> kept;
    for (const std::string& name : names) {
        // A known reader keeps its state. Starting it again as unaware would make a card already
        // read look newly presented and read it twice.
        const auto known = readers_.find(name);
        kept[name] = known == readers_.end() ? Reader{} : known->second;
    }
    for (const auto& [name, reader] : readers_) {
        if (kept.count(name) == 0 && Present(reader.state)) {
            Queue({PcscEvent::Kind::kRemoved, name, ""});
        }
    }
    readers_ = std::move(kept);
    if (!readersTold_ || readers_.size() != readersCounted_) {
        readersTold_ = true;
        readersCounted_ = readers_.size();
        Queue({PcscEvent::Kind::kReaders, "", "", readersCounted_});
    }
    if (readers_.empty()) {
        TellHeldReader();
    }
    readersStale_ = false;
    return true;
}

void PcscWatch::Step() {
    if (!haveContext_ && !Establish()) {
        WaitToRetry();
        return;
    }
    if (readersStale_ && !ListReaders()) {
        return;
    }
    std::vector<ScardReaderState> states;
    // A reader still unaware makes the wait return at once with its real state, so a card already
    // lying there at the start is read too.
    for (const auto& [name, reader] : readers_) {
        states.push_back({name, reader.state});
    }
    if (pnpOffered_) {
        states.push_back({scard::kPnpNotification, pnpState_});
    }
    if (states.empty()) {
        // Nothing to wait on: no reader, and no notification of a new one.
        readersStale_ = true;
        WaitToRetry();
        return;
    }
    const ScardStatus status = smartCard_.GetStatusChange(context_, kWaitMs, states);
    if (status == scard::kTimeout || status == scard::kCancelled) {
        // Without the notification reader a new reader shows only in a new list.
        readersStale_ = readersStale_ || !pnpOffered_;
        return;
    }
    // A reader went away between the listing and the wait; the next turn lists again.
    if (status == scard::kUnknownReader || status == scard::kReaderUnavailable) {
        readersStale_ = true;
        return;
    }
    if (status != scard::kSuccess) {
        if (ServiceStillThere(status)) {
            DropContext();
            WaitToRetry();
        }
        return;
    }
    for (const ScardReaderState& state : states) {
        // A read that found the service gone has dropped the context and every reader with it.
        if (!haveContext_) {
            return;
        }
        if ((state.eventState & scard::kStateChanged) == 0) {
            continue;
        }
        if (state.reader == scard::kPnpNotification) {
            // The resource manager does not know the pseudo-reader. It is left out from now on,
            // and each wait that times out marks the list stale instead.
            if ((state.eventState & scard::kStateUnknown) != 0) {
                pnpOffered_ = false;
            }
            // The whole event state goes back, its count of readers in the high word with it:
            // Windows counts against it, and without it reports a change on every call.
            pnpState_ = state.eventState & ~scard::kStateChanged;
            readersStale_ = true;
            continue;
        }
        Changed(state.reader, state.eventState);
    }
}

void PcscWatch::Changed(const std::string& reader, std::uint32_t eventState) {
    // The name must be a key of readers_, or at() throws; Step builds its list from that map.
    Reader& entry = readers_.at(reader);
    const std::uint32_t before = entry.state;
    // The event count in the high word goes back too, for the same reason as the notification
    // reader's.
    entry.state = eventState & ~scard::kStateChanged;
    if ((entry.state & (scard::kStateUnknown | scard::kStateUnavailable)) != 0) {
        readersStale_ = true;
    }
    // Only the step from absent to present reads a card. If another program merely connects to it,
    // the state changes but present stays set, and nothing is queued.
    const bool now = Present(entry.state);
    if (now && !Present(before)) {
        if ((entry.state & scard::kStateMute) != 0) {
            Queue({PcscEvent::Kind::kUnread, reader, "the card does not answer the reader"});
        } else {
            ReadCard(reader);
        }
    } else if (!now && Present(before)) {
        Queue({PcscEvent::Kind::kRemoved, reader, ""});
    }
}

void PcscWatch::ReadCard(const std::string& reader) {
    ScardCard card = 0;
    std::uint32_t protocol = 0;
    const ScardStatus connected =
        smartCard_.Connect(context_, reader, scard::kShareShared,
                           scard::kProtocolT0 | scard::kProtocolT1, &card, &protocol);
    // The card has already left. Changed stored it as present, so the next wait shows it absent
    // and queues the removal.
    if (connected == scard::kRemovedCard || connected == scard::kNoSmartcard) {
        return;
    }
    if (connected != scard::kSuccess) {
        if (!ServiceStillThere(connected)) {
            return;
        }
        if (Refused(connected)) {
            NoticeOnce(kPolkitRefusal);
        }
        std::string why =
            "the reader could not connect to the card (" + StatusText(connected) + ")";
        if (connected == scard::kSharingViolation) {
            why = "another program holds the card for itself";
        } else if (connected == scard::kUnresponsiveCard || connected == scard::kUnpoweredCard) {
            why = "the card does not answer the reader";
        }
        Queue({PcscEvent::Kind::kUnread, reader, why});
        return;
    }
    std::vector<std::uint8_t> answer;
    const ScardStatus sent = smartCard_.Transmit(card, protocol, kGetUidCommand, answer);
    // A failed transmit leaves the UID empty, which also keeps the NDEF read below from running.
    const UidAnswer judged = sent == scard::kSuccess ? JudgeUidAnswer(answer) : UidAnswer{};
    std::optional<NdefContent> ndef;
    if (options_.readNdef && !judged.uid.empty()) {
        ndef = Content(ReadNdefMessage(smartCard_, card, protocol));
    }
    // The card stays as it is for whatever other program uses it next.
    smartCard_.Disconnect(card, scard::kLeaveCard);
    if (sent == scard::kRemovedCard || sent == scard::kResetCard) {
        return;
    }
    if (sent != scard::kSuccess) {
        if (ServiceStillThere(sent)) {
            Queue({PcscEvent::Kind::kUnread, reader,
                   "the reader could not talk to the card (" + StatusText(sent) + ")"});
        }
        return;
    }
    if (judged.uid.empty()) {
        Queue({PcscEvent::Kind::kUnread, reader, judged.fault});
    } else {
        // A fault in the NDEF message does not spoil the read: the UID is still delivered, with
        // the fault inside `ndef`.
        Queue({PcscEvent::Kind::kRead, reader, judged.uid, 0, std::move(ndef)});
    }
}

void PcscWatch::Start(std::function<void()> wake) {
    wake_ = std::move(wake);
    stopping_ = false;
    thread_ = std::thread([this] {
        for (;;) {
            {
                // Held only for the check, since Step locks the same mutex when it queues an
                // event.
                const std::lock_guard lock(mutex_);
                if (stopping_) {
                    return;
                }
            }
            Step();
        }
    });
}

void PcscWatch::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        // Cancel ends a wait in GetStatusChange early; should it miss, the wait still ends after
        // kWaitMs and the loop then sees stopping_.
        if (haveContext_) {
            smartCard_.Cancel(context_);
        }
    }
    stopped_.notify_all();
    thread_.join();
}

}  // namespace lk
