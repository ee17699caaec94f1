// Any bytes as an NFC Forum Type 2 tag's memory and as an NDEF message, walked, parsed and
// checked for typing. Properties: a message found lies inside the data area the capability
// container declares; a message is read or refused with a reason, never both and never half;
// every text and URI parsed is valid UTF-8; and a text the typing check lets through holds no
// control character, so no tag can make the program type Enter, Tab or Escape.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/output/tag_text_check.h"
#include "fuzz/fuzz_check.h"
#include "reader/ndef_records.h"
#include "reader/ndef_tag.h"

namespace {

constexpr std::size_t kDataAreaStart = 16;

void CheckTyped(const std::string& text) {
    const std::string fault = lk::TagTextFault(text, text.size(), "text");
    FUZZ_CHECK(fault.find("not UTF-8") == std::string::npos);
    if (!fault.empty()) {
        return;
    }
    FUZZ_CHECK(std::none_of(text.begin(), text.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7F;
    }));
}

void Parse(std::span<const std::uint8_t> message) {
    const lk::NdefContent content = lk::ParseNdefMessage(message);
    if (!content.fault.empty()) {
        FUZZ_CHECK(content.texts.empty() && content.uris.empty());
    }
    for (const lk::NdefText& text : content.texts) {
        FUZZ_CHECK(text.language.size() < 64);
        CheckTyped(text.text);
    }
    for (const std::string& uri : content.uris) {
        CheckTyped(uri);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Parse(bytes);

    const lk::NdefMessageRead read = lk::FindType2Message(bytes);
    FUZZ_CHECK(read.fault.empty() || (!read.found && read.message.empty()));
    if (!read.found) {
        return 0;
    }
    const std::size_t dataArea = std::size_t{bytes[14]} * 8;
    FUZZ_CHECK(read.message.size() <= dataArea);
    const auto areaBegin = bytes.begin() + kDataAreaStart;
    const auto areaEnd =
        bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, kDataAreaStart + dataArea));
    FUZZ_CHECK(read.message.empty() || std::search(areaBegin, areaEnd, read.message.begin(),
                                                   read.message.end()) != areaEnd);
    Parse(read.message);
    return 0;
}
