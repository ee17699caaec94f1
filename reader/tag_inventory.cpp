#include "reader/tag_inventory.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/status_display.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/link_receive.h"

std::string g_strTagId;

namespace {

constexpr std::size_t kMinCollectedId = 7;  // the leading space and 6 characters
constexpr lk::DWORD kNoTagPauseMs = 40;

bool CaptureFrom(lk::DWORD answerLength, std::size_t width) {
    const std::optional<std::string> id = ScanForTagId(answerLength);
    if (!id) {
        return false;
    }
    StoreTagId(*id, width);
    return true;
}

// Collects the characters from `i` up to the next ',' behind a '[', as a space followed by them;
// a failed collection leaves the space alone. The collection may run on behind the answer into
// the drain's fill, which ends it at the character limit; reaching the end of the buffer fails it
// the same way. Leaves `i` on the byte that ended it.
std::string CollectId(std::size_t& i) {
    std::string id = " ";
    while (i < g_rxBuffer.size() && g_rxBuffer[i] != ',') {
        id.push_back(static_cast<char>(g_rxBuffer[i]));
        ++i;
        if (id.size() - 1 == kMaxIdCollect) {
            id.resize(1);
            return id;
        }
    }
    if (i == g_rxBuffer.size()) {
        id.resize(1);
    }
    return id;
}

// The ID is typed as text into whatever has the focus. A control byte there would come out as
// a CTRL chord or a key such as Esc, and a byte above 0x7E as whatever the code page and layout
// make of it, often with CTRL and ALT held: a noisy line or a foreign device could save, select
// or close the user's document. The module's own IDs are hexadecimal, so such an ID is only ever
// noise; it is passed over like one of the wrong length.
bool IsTypeable(const std::string& id) {
    return std::all_of(id.begin(), id.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
}

}  // namespace

std::int32_t ReadTagId() {
    SendSetupPass1();
    SendF0Frame();
    SendF1Frame();
    DrainReader();
    WriteFrame(kInventoryPass1Frame);
    lk::DWORD answerLength = ReceiveUntilPrompt();
    lk::RepaintStatusNow();
    if (CaptureFrom(answerLength, kPass1IdWidth)) {
        return 1;
    }

    DrainReader();
    SendSetupPass2();
    SendF0Frame();
    SendF1Frame();
    DrainReader();
    WriteFrame(kInventoryPass2Frame);
    answerLength = ReceiveUntilPrompt();
    if (CaptureFrom(answerLength, kPass2IdWidth)) {
        lk::RepaintStatusNow();
        return 1;
    }

    lk::Sleep(kNoTagPauseMs);
    DrainReader();
    return 0;
}

std::optional<std::string> ScanForTagId(lk::DWORD count) {
    const std::size_t end = std::min<std::size_t>(count, g_rxBuffer.size());
    std::size_t i = 0;
    while (i < end) {
        if (g_rxBuffer[i] != '[') {
            ++i;
            continue;
        }
        ++i;
        const std::string id = CollectId(i);
        if (id.size() >= kMinCollectedId && IsTypeable(id)) {
            return id;
        }
        ++i;
    }
    return std::nullopt;
}

void StoreTagId(const std::string& collectedId, std::size_t width) {
    const std::size_t available = collectedId.empty() ? 0 : collectedId.size() - 1;
    const std::size_t length = std::min(width, available);
    std::string reversed;
    reversed.reserve(length);
    // Pairs start at the even offsets behind the leading space; a last odd character stands alone.
    for (std::size_t pairs = (length + 1) / 2; pairs > 0; --pairs) {
        const std::size_t pairStart = 2 * (pairs - 1);
        reversed.append(collectedId, 1 + pairStart, std::min<std::size_t>(2, length - pairStart));
    }
    g_strTagId = reversed;
}
