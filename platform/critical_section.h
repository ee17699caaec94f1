#pragma once
// A mutual-exclusion lock with the roles of the class library's critical section, on the standard
// library: CCriticalSection is the lock object, CSingleLock takes it for one scope.

#include <mutex>

// Re-entrant on its owning thread, like the operating system's critical section it stands for.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Waits as long as it takes.
    bool Lock();
    bool Unlock();

private:
    std::recursive_mutex m_mutex;
};

// Holds a CCriticalSection from Lock (or from construction) until Unlock or destruction, so the
// lock is given back on every way out of a scope.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection* pObject, bool bInitialLock = false);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Locking twice through one CSingleLock is a no-op, and so is unlocking one that is not held.
    bool Lock();
    bool Unlock();
    bool IsLocked() const { return m_bLocked; }

private:
    CCriticalSection* m_pObject;
    bool m_bLocked = false;
};
