// The ID scan and the pair reversal on any answer in any receive buffer. Properties: a found ID
// is a space and 6 to 35 printable ASCII characters that stand in the buffer between a '[' inside
// the answer and a ','; the stored ID is at most the pass width long and made of the found
// characters.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "reader/link_io.h"
#include "reader/tag_inventory.h"

namespace {

bool StandsInBuffer(const std::string& characters, lk::DWORD count) {
    for (std::size_t start = 0; start < std::min<std::size_t>(count, g_rxBuffer.size()); ++start) {
        const std::size_t end = start + 1 + characters.size();
        if (g_rxBuffer[start] == '[' && end < g_rxBuffer.size() && g_rxBuffer[end] == ',' &&
            std::equal(characters.begin(), characters.end(), g_rxBuffer.begin() + start + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const lk::DWORD count = input.Word() % (kRxBufferSize + 16);
    const bool pass2 = input.Flag();
    const std::string answer = input.Bytes(kRxBufferSize);
    g_rxBuffer.fill(kRxFillByte);
    std::copy(answer.begin(), answer.end(), g_rxBuffer.begin());

    const std::optional<std::string> id = ScanForTagId(count);
    if (!id) {
        return 0;
    }
    FUZZ_CHECK(id->size() >= 7 && id->size() <= 1 + kMaxIdCollect - 1);
    FUZZ_CHECK((*id)[0] == ' ');
    const std::string characters = id->substr(1);
    FUZZ_CHECK(std::all_of(characters.begin(), characters.end(),
                           [](char ch) { return ch >= 0x20 && ch <= 0x7E && ch != ','; }));
    FUZZ_CHECK(StandsInBuffer(characters, count));

    const std::size_t width = pass2 ? kPass2IdWidth : kPass1IdWidth;
    StoreTagId(*id, width);
    FUZZ_CHECK(g_strTagId.size() == std::min(width, characters.size()));
    std::string sortedStored = g_strTagId;
    std::string sortedTaken = characters.substr(0, g_strTagId.size());
    std::sort(sortedStored.begin(), sortedStored.end());
    std::sort(sortedTaken.begin(), sortedTaken.end());
    FUZZ_CHECK(sortedStored == sortedTaken);
    return 0;
}
