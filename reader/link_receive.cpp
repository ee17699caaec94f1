#include "reader/link_receive.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/clock.h"
#include "reader/link_io.h"

namespace {

constexpr lk::DWORD kDrainPauseMs = 10;
constexpr lk::BYTE kPrompt = '>';

// Where the bytes behind a prompt land: never g_rxBuffer, whose bytes behind the answer must stay
// the drain's fill.
std::array<lk::BYTE, kRxBufferSize> promptTailArea{};

// Reads `count` waiting bytes into `area`, a piece at a time, and forgets them.
void DropBytes(std::span<lk::BYTE> area, lk::DWORD count) {
    while (count > 0) {
        const lk::DWORD piece = std::min(count, static_cast<lk::DWORD>(area.size()));
        const lk::DWORD read = ReadBytes(area.data(), piece);
        if (read == 0) {
            return;
        }
        count -= read;
    }
}

// The byte that ends a prompt answer: the first of whatever is already waiting behind the
// '>', or the '>' itself. The rest is dropped.
lk::BYTE TakePromptTail() {
    const lk::DWORD waiting = WaitingBytes();
    if (waiting == 0) {
        return kPrompt;
    }
    const lk::DWORD piece = std::min(waiting, kRxBufferSize);
    const lk::DWORD read = ReadBytes(promptTailArea.data(), piece);
    if (read == 0) {
        return kPrompt;
    }
    const lk::BYTE last = promptTailArea[0];
    if (read == piece) {
        DropBytes(promptTailArea, waiting - piece);
    }
    return last;
}

}  // namespace

void DiscardBytes(lk::DWORD count) {
    DropBytes(g_rxBuffer, count);
}

void DrainReader() {
    for (lk::DWORD waiting = WaitingBytes(); waiting != 0; waiting = WaitingBytes()) {
        DiscardBytes(waiting);
        lk::Sleep(kDrainPauseMs);
    }
    g_rxBuffer.fill(kRxFillByte);
}

lk::DWORD ReceiveUntilPrompt() {
    lk::DWORD length = 0;
    bool complete = false;
    while (true) {
        lk::DWORD emptyPolls = 0;
        while (WaitingBytes() == 0) {
            lk::Sleep(1);
            if (++emptyPolls == kPromptPollLimit) {
                DrainReader();
                return 0;
            }
        }

        // A read that brings nothing, because the device has gone, stores a NUL; the next poll
        // then finds the queue empty and fails the answer.
        lk::BYTE byte = 0;
        ReadBytes(&byte, 1);
        if (byte == kPrompt) {
            complete = true;
            byte = TakePromptTail();
        }

        g_rxBuffer[length] = byte;
        ++length;
        if (length > kMaxPromptAnswer) {
            DrainReader();
            return 0;
        }
        if (complete) {
            return length;
        }
    }
}

void ReceiveCount(lk::DWORD expected, lk::DWORD tries) {
    expected = std::min(expected, kRxBufferSize);
    lk::DWORD waiting = 0;
    for (lk::DWORD attempt = 0; attempt < tries && waiting < expected; ++attempt) {
        lk::Sleep(1);
        waiting = WaitingBytes();
    }
    ReadBytes(g_rxBuffer.data(), std::min(waiting, expected));
}
