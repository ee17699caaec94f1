#pragma once
// Finds the top-level windows that match a title, a class name and a text shown inside them, and
// brings them to the foreground.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/critical_section.h"
#include "platform/win_types.h"

// Bits of the flag word that a search hands to its enumeration callback.
constexpr std::uint32_t FW_EXACT = 0x01;
constexpr std::uint32_t FW_TITLE = 0x02;
constexpr std::uint32_t FW_CLASS = 0x04;
constexpr std::uint32_t FW_CHILD_TEXT = 0x08;
constexpr std::uint32_t FW_FIND_ALL = 0x10;
constexpr std::uint32_t FW_MATCH_CASE = 0x20;

class CWindowEngine {
public:
    // Null texts count as empty, and an empty text is no criterion. The first search has run when
    // the constructor returns.
    CWindowEngine(const char* pszTitle, const char* pszClass, const char* pszChildText,
                  bool bExactMatch, bool bFindAll, bool bMatchCase);
    virtual ~CWindowEngine();

    CWindowEngine(const CWindowEngine&) = delete;
    CWindowEngine& operator=(const CWindowEngine&) = delete;

    // Lists exactly the windows that match now, replacing what an earlier search found.
    void FindWindows();
    // Asks the platform to bring every listed window to the foreground, in list order. False when
    // nothing is listed.
    bool ActivateAll();

    // The windows the last search found, in the order found.
    const std::vector<lk::HWND>& Windows() const { return m_windows; }

private:
    static lk::BOOL EnumTopLevelProc(lk::HWND window, lk::LPARAM flagWord);
    static bool HasChildWithText(lk::HWND window);
    static lk::BOOL EnumChildProc(lk::HWND child, lk::LPARAM foundFlag);

    std::string m_strTitle;
    std::string m_strClass;
    std::string m_strChildText;
    std::string m_strTitleLower;
    std::string m_strChildTextLower;
    bool m_bExactMatch;
    bool m_bFindAll;
    bool m_bMatchCase;
    std::vector<lk::HWND> m_windows;
};

// The finder whose search is running; the enumeration callbacks reach it only through this.
extern CWindowEngine* g_pFinder;
// Held for a whole search, so that two searches never share g_pFinder.
extern CCriticalSection g_finderLock;
