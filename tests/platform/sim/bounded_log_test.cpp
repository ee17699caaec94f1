/*
 * Checks that a log of bounded size drops its oldest entries while the sequence number goes on
 * counting every push, so a reader can ask for what came since a number it kept.
 */
#include "platform/sim/bounded_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Entries = std::vector<int>;

TEST(BoundedLog, KeepsTheNewestEntriesAndNumbersEveryEntry) {
    lk::BoundedLog<int> log(3);
    for (int entry = 0; entry < 5; ++entry) {
        log.push_back(entry);
    }
    EXPECT_EQ(log.All(), (Entries{2, 3, 4}));
    EXPECT_EQ(log.NextSequence(), 5u);

    const struct {
        std::uint64_t sequence;
        Entries entries;
    } cases[] = {{0, {2, 3, 4}}, {2, {2, 3, 4}}, {3, {3, 4}}, {4, {4}}, {5, {}}, {9, {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(log.Since(c.sequence), c.entries) << "since " << c.sequence;
    }

    // Clearing drops the entries but not the count: 7 gets number 5, so Since(5) finds it and the
    // next number is 6.
    log.clear();
    EXPECT_EQ(log.All(), Entries{});
    log.push_back(7);
    EXPECT_EQ(log.Since(5), Entries{7});
    EXPECT_EQ(log.NextSequence(), 6u);
}

TEST(BoundedLog, ShrinkingTheCapacityDropsTheOldest) {
    lk::BoundedLog<int> log(10);
    for (int entry = 0; entry < 6; ++entry) {
        log.push_back(entry);
    }
    log.SetCapacity(2);
    EXPECT_EQ(log.All(), (Entries{4, 5}));
    log.push_back(6);
    EXPECT_EQ(log.All(), (Entries{5, 6}));
}

}  // namespace
