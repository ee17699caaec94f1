/*
 * Turns vpcd's byte stream into requests for the card and frames the card's answers. Receive
 * collects bytes and cuts off each complete request, Serve acts on it, and Send queues a reply
 * until the caller fetches it with TakeOutput. Once the card gives no response, the session stays
 * vanished.
 */
#include "app/emulator/vpcd_session.h"

#include <utility>

namespace lk {
namespace {

constexpr std::uint8_t kPowerOff = 0x00;
constexpr std::uint8_t kPowerOn = 0x01;
constexpr std::uint8_t kReset = 0x02;
constexpr std::uint8_t kGetAtr = 0x04;

}  // namespace

VpcdSession::VpcdSession(ContactlessCard card) : card_(std::move(card)) {}

std::vector<VpcdSession::Event> VpcdSession::Receive(const std::uint8_t* data, std::size_t size) {
    std::vector<Event> events;
    pending_.insert(pending_.end(), data, data + size);
    std::size_t start = 0;
    // Example: 00 01 04 00 holds one full request, length 1 with payload 04; `start` moves to 3
    // and the lone 00 waits for more bytes.
    while (!vanished_ && pending_.size() - start >= 2) {
        const std::size_t length =
            (static_cast<std::size_t>(pending_[start]) << 8) | pending_[start + 1];
        if (pending_.size() - start - 2 < length) {
            break;
        }
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(start + 2);
        Serve(std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(length)),
              events);
        start += 2 + length;
    }
    // Erased once after the loop, so the offsets in `start` hold throughout it.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
    return events;
}

void VpcdSession::Serve(const std::vector<std::uint8_t>& payload, std::vector<Event>& events) {
    if (payload.size() == 1) {
        switch (payload[0]) {
            case kPowerOff:
                events.push_back(Event::kPowerOff);
                break;
            case kPowerOn:
                events.push_back(Event::kPowerOn);
                break;
            case kReset:
                events.push_back(Event::kReset);
                break;
            case kGetAtr:
                Send(card_.Atr());
                break;
            default:
                // A control byte of a later vpcd: nothing the card can answer.
                break;
        }
        return;
    }
    events.push_back(Event::kCommand);
    if (const auto response = card_.Respond(payload)) {
        Send(*response);
        return;
    }
    vanished_ = true;
    events.push_back(Event::kVanished);
}

// The length field has 16 bits, so a payload may have at most 65535 bytes; 258 is sent as 01 02.
void VpcdSession::Send(const std::vector<std::uint8_t>& payload) {
    output_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    output_.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
    output_.insert(output_.end(), payload.begin(), payload.end());
}

std::vector<std::uint8_t> VpcdSession::TakeOutput() {
    return std::exchange(output_, {});
}

}  // namespace lk
