#pragma once
// A virtual card's side of vsmartcard's vpcd link: vpcd (the reader driver in pcscd) sends each
// request as a 2-byte big-endian length and the payload; a payload of one byte is a control
// byte (0 power off, 1 power on, 2 reset, 4 get the ATR), anything longer an APDU. Only the ATR
// and APDUs are answered, framed the same way. Bytes in, bytes out: the socket is the caller's.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/emulator/contactless_card.h"

namespace lk {

class VpcdSession {
public:
    enum class Event { kPowerOff, kPowerOn, kReset, kCommand, kVanished };

    explicit VpcdSession(ContactlessCard card);

    // Takes what vpcd sent, in pieces of any size; returns the events of the requests it
    // completed (kCommand for each APDU). After kVanished the card answers nothing more.
    std::vector<Event> Receive(const std::uint8_t* data, std::size_t size);
    // The framed answers so far, once.
    std::vector<std::uint8_t> TakeOutput();

    bool Vanished() const { return vanished_; }

private:
    void Serve(const std::vector<std::uint8_t>& payload, std::vector<Event>& events);
    void Send(const std::vector<std::uint8_t>& payload);

    ContactlessCard card_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> output_;
    bool vanished_ = false;
};

}  // namespace lk
