// Listing the readers as both PC/SC libraries answer: length, then list, asked again when a reader
// came between the two calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/smart_card.h"

namespace lk {
namespace {

// A library whose list is `lists[n]` at its n-th call (the last one from then on), answering as
// the PC/SC calls do: the length when asked with no room, too little room said as such.
struct ListingLibrary {
    std::vector<std::string> lists;
    ScardStatus failure = scard::kSuccess;
    int failAtCall = -1;
    int calls = 0;

    ScardStatus operator()(char* names, std::uint32_t* length) {
        const int call = calls++;
        if (call == failAtCall) {
            return failure;
        }
        const std::string& list = lists[std::min<std::size_t>(call, lists.size() - 1)];
        const std::uint32_t room = *length;
        *length = static_cast<std::uint32_t>(list.size());
        if (names == nullptr) {
            return scard::kSuccess;
        }
        if (room < list.size()) {
            return scard::kInsufficientBuffer;
        }
        list.copy(names, list.size());
        return scard::kSuccess;
    }
};

TEST(ListReaderNames, GivesEachNameOfTheListAndAsksAgainWhenAReaderCameBetweenTheCalls) {
    using namespace std::string_literals;
    const std::string one = "ACS ACR122U 00 00\0\0"s;
    const std::string two = "ACS ACR122U 00 00\0Identiv uTrust 3700 F 01 00\0\0"s;
    struct Case {
        const char* name;
        std::vector<std::string> lists;
        std::vector<std::string> readers;
        int calls;
    };
    const Case cases[] = {
        {"one reader", {one}, {"ACS ACR122U 00 00"}, 2},
        {"two readers", {two}, {"ACS ACR122U 00 00", "Identiv uTrust 3700 F 01 00"}, 2},
        {"a reader plugged in after the length was asked",
         {one, two},
         {"ACS ACR122U 00 00", "Identiv uTrust 3700 F 01 00"},
         4},
        {"an empty list", {"\0"s}, {}, 2},
        {"a list without its last NUL", {"ACS ACR122U 00 00"}, {"ACS ACR122U 00 00"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingLibrary library{.lists = c.lists};
        std::vector<std::string> readers{"left from before"};
        EXPECT_EQ(ListReaderNames<std::uint32_t>(std::ref(library), readers), scard::kSuccess);
        EXPECT_EQ(readers, c.readers);
        EXPECT_EQ(library.calls, c.calls);
    }
}

TEST(ListReaderNames, AFailureOfEitherCallIsTheAnswerWithNoNames) {
    for (const int failing : {0, 1}) {
        SCOPED_TRACE(failing);
        ListingLibrary library{.lists = {std::string("ACS ACR122U 00 00\0\0", 19)},
                               .failure = scard::kNoReadersAvailable,
                               .failAtCall = failing};
        std::vector<std::string> readers{"left from before"};
        EXPECT_EQ(ListReaderNames<std::uint32_t>(std::ref(library), readers),
                  scard::kNoReadersAvailable);
        EXPECT_TRUE(readers.empty());
    }
}

}  // namespace
}  // namespace lk
