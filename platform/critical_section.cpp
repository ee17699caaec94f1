/*
 * CSingleLock records whether it holds the section, so its destructor can call Unlock
 * unconditionally.
 */
#include "platform/critical_section.h"

bool CCriticalSection::Lock() {
    m_mutex.lock();
    return true;
}

bool CCriticalSection::Unlock() {
    m_mutex.unlock();
    return true;
}

CSingleLock::CSingleLock(CCriticalSection* pObject, bool bInitialLock) : m_pObject(pObject) {
    if (bInitialLock) {
        Lock();
    }
}

CSingleLock::~CSingleLock() {
    Unlock();
}

bool CSingleLock::Lock() {
    // The recursive mutex would count a second lock, which the single unlock would leave held.
    if (!m_bLocked) {
        m_bLocked = m_pObject->Lock();
    }
    return m_bLocked;
}

bool CSingleLock::Unlock() {
    if (m_bLocked) {
        m_pObject->Unlock();
        m_bLocked = false;
    }
    return true;
}
