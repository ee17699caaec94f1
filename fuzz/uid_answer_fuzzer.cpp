// A reader's answer to Get Data, any bytes at all, judged and then typed in every format.
// Properties: an answer gives a UID exactly when it ends in 90 00 behind 4 to 10 bytes, and
// otherwise a reason; the UID is those bytes as upper-case hexadecimal; and whatever a forged
// card answers, what the program would type for it is hexadecimal or decimal digits only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/output/id_format.h"
#include "fuzz/fuzz_check.h"
#include "reader/card_uid.h"

namespace {

bool AllOf(const std::string& text, const char* allowed) {
    return std::all_of(text.begin(), text.end(), [allowed](char ch) {
        return std::string_view(allowed).find(ch) != std::string_view::npos;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> answer(data, size);
    const lk::UidAnswer judged = lk::JudgeUidAnswer(answer);
    const bool good = size >= 2 + lk::kShortestUid && size <= 2 + lk::kLongestUid &&
                      answer[size - 2] == 0x90 && answer[size - 1] == 0x00;
    FUZZ_CHECK(judged.uid.empty() == !good);
    FUZZ_CHECK(judged.fault.empty() == good);
    if (!good) {
        return 0;
    }
    FUZZ_CHECK(judged.uid.size() == 2 * (size - 2));
    for (std::size_t i = 0; i + 2 < size; ++i) {
        FUZZ_CHECK(std::stoi(judged.uid.substr(2 * i, 2), nullptr, 16) == answer[i]);
    }
    FUZZ_CHECK(AllOf(judged.uid, "0123456789ABCDEF"));
    for (const lk::IdFormat format :
         {lk::IdFormat::kStored, lk::IdFormat::kAsRead, lk::IdFormat::kReversed}) {
        FUZZ_CHECK(AllOf(lk::FormatId(judged.uid, format, lk::HexCase::kLower, lk::IdSource::kPcsc),
                         "0123456789abcdef"));
    }
    for (const lk::IdFormat format : {lk::IdFormat::kDecimal, lk::IdFormat::kDecimalReversed}) {
        FUZZ_CHECK(AllOf(lk::FormatId(judged.uid, format, lk::HexCase::kUpper, lk::IdSource::kPcsc),
                         "0123456789"));
    }
    return 0;
}
