/*
 * Checks the lock from two threads and from one. A second thread stays blocked while a CSingleLock
 * holds the section, a repeated Lock on one object does not add up, and the owning thread may lock
 * again through a second object.
 */
#include "platform/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CriticalSection, SingleLockHoldsUntilItsScopeEnds) {
    CCriticalSection section;
    std::atomic<bool> otherHasIt{false};
    // Declared outside the scope so that the join comes after the lock is released. A join inside
    // it would wait forever for a thread that waits for the section.
    std::thread other;
    {
        CSingleLock lock(&section, true);
        EXPECT_TRUE(lock.IsLocked());
        other = std::thread([&] {
            CSingleLock otherLock(&section, true);
            otherHasIt = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherHasIt);
    }
    other.join();
    EXPECT_TRUE(otherHasIt);
}

TEST(CriticalSection, SingleLockLocksOnlyWhenAskedAndUnlocksOnce) {
    CCriticalSection section;
    CSingleLock lock(&section);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());

    // One Unlock gave the section back although Lock ran twice: another thread can take it.
    std::thread other([&] {
        CSingleLock otherLock(&section, true);
        EXPECT_TRUE(otherLock.IsLocked());
    });
    other.join();
}

TEST(CriticalSection, OwningThreadMayEnterAgain) {
    CCriticalSection section;
    CSingleLock outer(&section, true);
    CSingleLock inner(&section, true);
    EXPECT_TRUE(inner.IsLocked());
}

}  // namespace
