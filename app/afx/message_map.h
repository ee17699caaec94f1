#pragma once
// Message maps: each window class lists the messages it handles and the member that handles each;
// a message missing from a class's map is looked up in its base class's map, then gets the default
// handling.

#include <span>
#include <variant>

#include "platform/dialog_types.h"

class CWnd;

struct MessageMapEntry {
    using PlainHandler = void (CWnd::*)();
    using TimerHandler = void (CWnd::*)(lk::UINT_PTR);
    using CursorHandler = lk::HCURSOR (CWnd::*)();

    lk::UINT message = 0;
    // For WM_COMMAND only: the notification code and the control id the entry answers.
    lk::WORD code = 0;
    lk::WORD id = 0;
    std::variant<PlainHandler, TimerHandler, CursorHandler> handler;

    template <class Wnd>
    static MessageMapEntry Paint(void (Wnd::*onPaint)()) {
        return {WM_PAINT, 0, 0, static_cast<PlainHandler>(onPaint)};
    }
    template <class Wnd>
    static MessageMapEntry QueryDragIcon(lk::HCURSOR (Wnd::*onQueryDragIcon)()) {
        return {WM_QUERYDRAGICON, 0, 0, static_cast<CursorHandler>(onQueryDragIcon)};
    }
    template <class Wnd>
    static MessageMapEntry Timer(void (Wnd::*onTimer)(lk::UINT_PTR)) {
        return {WM_TIMER, 0, 0, static_cast<TimerHandler>(onTimer)};
    }
    // A message of the program's own (WM_APP and above).
    template <class Wnd>
    static MessageMapEntry Message(lk::UINT message, void (Wnd::*onMessage)()) {
        return {message, 0, 0, static_cast<PlainHandler>(onMessage)};
    }
    // A command from a control, or a click of the button with that id.
    template <class Wnd>
    static MessageMapEntry Command(lk::WORD id, void (Wnd::*onCommand)()) {
        return {WM_COMMAND, BN_CLICKED, id, static_cast<PlainHandler>(onCommand)};
    }

    bool Matches(lk::UINT msg, lk::WPARAM wParam) const {
        return message == msg &&
               (msg != WM_COMMAND || (id == LOWORD(wParam) && code == HIWORD(wParam)));
    }
};

struct MessageMap {
    const MessageMap* base = nullptr;
    std::span<const MessageMapEntry> entries;
};
