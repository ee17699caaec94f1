#pragma once
// PC/SC readers as a source of reads. The watch waits in GetStatusChange on every reader and on
// the notification pseudo-reader, so readers plugged in or out are followed as well as cards;
// each card presented is read once, at once, and what happened is queued as events for the
// user-interface thread, which types the reads. The waiting happens on a thread of the watch's
// own, which alone uses the resource manager's context, so the bar window never waits for a card
// and no read is ever typed from two threads.
//
// A resource manager that is absent, stops or restarts (pcscd socket-activated or restarted, the
// Windows service that stops with the last reader) is made a context again every second, so
// reading resumes by itself.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/smart_card.h"
#include "reader/ndef_records.h"

namespace lk {

struct PcscEvent {
    enum class Kind {
        // `readers` readers pass the name filter now (after a change of that number, and once at
        // the first look).
        kReaders,
        // A card was presented at `reader`; `text` is its UID, and `ndef` what its NDEF message
        // holds when the watch reads it.
        kRead,
        // A card presented at `reader` gave no UID; `text` says why.
        kUnread,
        // The card at `reader` was taken away.
        kRemoved,
        // `text` is something the user must fix; each is queued once.
        kNotice,
    };

    Kind kind = Kind::kReaders;
    std::string reader;
    std::string text;
    std::size_t readers = 0;
    // A fault in reading or parsing the message is its fault; a tag without a message gives no
    // records.
    std::optional<NdefContent> ndef = std::nullopt;

    friend bool operator==(const PcscEvent&, const PcscEvent&) = default;
};

struct PcscWatchOptions {
    // Only readers whose name contains this, in any case; empty: every reader.
    std::string nameFilter;
    // The user asked for PC/SC readers: a missing resource manager is worth telling. Without
    // that, a system without PC/SC is simply one without such readers.
    bool requested = false;
    // How long the watch waits before trying an absent resource manager again.
    std::uint32_t retryMs = 1000;
    // Read each card's NDEF message after its UID. Without it a card is sent the Get Data only.
    bool readNdef = false;
};

class PcscWatch {
public:
    // The longest one wait lasts: a timeout is not a change; it only lets the watch look again
    // at whether it is to end, and at the readers where the notification reader is not offered.
    static constexpr std::uint32_t kWaitMs = 1000;

    PcscWatch(ISmartCard& smartCard, PcscWatchOptions options);
    ~PcscWatch();
    PcscWatch(const PcscWatch&) = delete;
    PcscWatch& operator=(const PcscWatch&) = delete;

    // One turn of the watch, on the calling thread: a context made if there is none, the readers
    // listed if they changed, and one wait for a change, handled.
    void Step();
    // The events queued since the last call, oldest first. Any thread.
    std::vector<PcscEvent> TakeEvents();

    // Runs Step on a thread of its own until Stop; `wake` is called on that thread as each event
    // is queued, and never after Stop has returned.
    void Start(std::function<void()> wake);
    void Stop();

private:
    struct Reader {
        std::uint32_t state = scard::kStateUnaware;
    };

    bool Establish();
    void DropContext();
    bool ListReaders();
    void Changed(const std::string& reader, std::uint32_t eventState);
    void ReadCard(const std::string& reader);
    // False when the status says the context is gone with the service; the context is dropped.
    bool ServiceStillThere(ScardStatus status);
    bool Passes(const std::string& reader) const;
    void Queue(PcscEvent event);
    void NoticeOnce(const std::string& text);
    void TellHeldReader();
    void WaitToRetry();

    ISmartCard& smartCard_;
    PcscWatchOptions options_;

    // The watch's thread only.
    bool haveContext_ = false;
    bool readersStale_ = true;
    bool pnpOffered_ = true;
    std::uint32_t pnpState_ = scard::kStateUnaware;
    std::map<std::string, Reader> readers_;
    bool readersTold_ = false;
    std::size_t readersCounted_ = 0;
    std::set<std::string> said_;

    std::mutex mutex_;
    std::condition_variable stopped_;
    ScardContext context_ = 0;
    bool stopping_ = false;
    std::vector<PcscEvent> events_;
    std::function<void()> wake_;
    std::thread thread_;
};

}  // namespace lk
