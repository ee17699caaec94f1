// The bar window's template as the Windows dialog manager builds it, and a modal run on the
// toolkit: ends with what EndModal gives, ticks arrive as WM_TIMER, the layer hears of the end.

#include <gtest/gtest.h>

#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "app/larkspur_resources.h"
#include "app/win32/dialog_template_ex.h"
#include "app/win32/win32_dialog_toolkit.h"

namespace lk {
namespace {

// Answering FALSE to every message leaves all handling to the dialog manager, so the window shows
// what the template alone produces.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

TEST(DialogTemplateEx, TheDialogManagerBuildsTheBarWindowAsTheDataSays) {
    const std::vector<WORD> words = BuildDialogTemplateEx(kLarkspurDialogTemplate);
    // The modeless call returns as soon as the window exists, so the test needs no message loop
    // but has to destroy the window itself.
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                                   nullptr, QuietDialog, 0);
    ASSERT_NE(dialog, nullptr);
    // Masked with the template's style because the system may add bits of its own; what counts is
    // that no requested bit is missing.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)) & kLarkspurDialogTemplate.style,
              kLarkspurDialogTemplate.style);
    // WS_CAPTION covers two bits, WS_BORDER and WS_DLGFRAME, so 0 means the window has neither.
    EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

    ::RECT bounds{0, 0, kLarkspurDialogTemplate.bounds.cx, kLarkspurDialogTemplate.bounds.cy};
    // Template sizes are in dialog units, which depend on the dialog's font; this turns them into
    // pixels. They describe the client area, hence the comparison with GetClientRect.
    MapDialogRect(dialog, &bounds);
    ::RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, bounds.right);
    EXPECT_EQ(client.bottom, bounds.bottom);

    // Null matches the first control, which has no sibling before it.
    HWND previous = nullptr;
    for (const DialogControlTemplate& control : kLarkspurDialogTemplate.controls) {
        SCOPED_TRACE(control.id);
        const HWND item = GetDlgItem(dialog, control.id);
        ASSERT_NE(item, nullptr);
        // Window class names ignore case, so the registered spelling may differ from the
        // template's.
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, ClassOf(item).c_str(), -1,
                                 control.className, -1),
                  CSTR_EQUAL);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE)), control.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(item, GWL_EXSTYLE)) & control.exStyle,
                  control.exStyle);
        char text[64] = "";
        GetWindowTextA(item, text, sizeof text);
        EXPECT_STREQ(text, control.text);

        ::RECT expected{control.bounds.x, control.bounds.y, control.bounds.x + control.bounds.cx,
                        control.bounds.y + control.bounds.cy};
        MapDialogRect(dialog, &expected);
        ::RECT placed{};
        GetWindowRect(item, &placed);
        // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points, its
        // corners, makes it relative to the dialog's client area, as the template's bounds are.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(placed.left, expected.left);
        EXPECT_EQ(placed.top, expected.top);
        EXPECT_EQ(placed.right - placed.left, expected.right - expected.left);
        EXPECT_EQ(placed.bottom - placed.top, expected.bottom - expected.top);
        // Tab order is template order.
        EXPECT_EQ(GetWindow(item, GW_HWNDPREV), previous);
        previous = item;
    }
    DestroyWindow(dialog);
}

// Logs each callback in order, and ends the dialog on its first tick. OnMessage uses the window
// kept by OnCreated, so creation has to be reported before any timer message.
class TimerEndsTheDialog final : public IDialogEvents {
public:
    bool OnCreated(INativeDialog& window) override {
        window_ = &window;
        log.push_back("created, field " + window.GetControlText(1000));
        window.SetControlText(1000, "--- NO DATA ---");
        // SWP_NOSIZE makes the two zeros for width and height count for nothing; only the position
        // changes.
        window.SetWindowPos(1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        window.StartTimer(100, 50);
        return true;
    }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_TIMER) {
            log.push_back("timer " + std::to_string(wParam) + ", field " +
                          window_->GetControlText(1000));
            // Stopping the timer before ending the run keeps a further tick from adding a second
            // line to the log.
            window_->StopTimer(wParam);
            window_->EndModal(7);
        }
        return 0;
    }
    void OnDestroyed() override { log.push_back("destroyed"); }

    std::vector<std::string> log;

private:
    INativeDialog* window_ = nullptr;
};

TEST(Win32DialogToolkit, RunsModallyUntilEndModalWithTicksAsTimerMessages) {
    Win32DialogToolkit toolkit;
    TimerEndsTheDialog events;
    EXPECT_EQ(toolkit.RunModalDialog(kLarkspurDialogTemplate, events), 7);
    // The field is empty at creation and holds the new text by the tick, and "destroyed" is
    // already logged when RunModalDialog returns.
    EXPECT_EQ(events.log, (std::vector<std::string>{
                              "created, field ", "timer 100, field --- NO DATA ---", "destroyed"}));
    EXPECT_EQ(toolkit.IconSize().cx, GetSystemMetrics(SM_CXICON));
}

// The first window of this thread with the class `className` and the owner `owner`.
HWND ThreadWindow(const wchar_t* className, HWND owner) {
    struct Search {
        const wchar_t* className;
        HWND owner;
        HWND found = nullptr;
    } search{className, owner};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[64] = L"";
            GetClassNameW(window, name, static_cast<int>(std::size(name)));
            if (std::wstring(name) == s->className && GetWindow(window, GW_OWNER) == s->owner) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What the field shows of each text set as the bar window sets it, how wide that is in the
// field's font, and the tooltip's text over the field.
class UnicodeTexts final : public IDialogEvents {
public:
    struct Shown {
        std::wstring field;
        std::string whole;
        int shownWidth = 0;
        int fieldWidth = 0;
    };

    explicit UnicodeTexts(std::vector<std::string> texts) : texts_(std::move(texts)) {}

    bool OnCreated(INativeDialog& window) override {
        dialog_ = ThreadWindow(L"#32770", nullptr);
        for (const std::string& text : texts_) {
            window.SetControlTextUtf8(1000, text);
            shown.push_back(Look(window));
        }
        window.SetToolTip(texts_.back() + "\n\na notice");
        toolTip = ToolTipOverTheField();
        window.EndModal(IDOK);
        return true;
    }
    LRESULT OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
    void OnDestroyed() override {}

    std::vector<Shown> shown;
    std::wstring toolTip;

private:
    Shown Look(const INativeDialog& window) const {
        const HWND field = GetDlgItem(dialog_, 1000);
        Shown look;
        wchar_t text[256] = L"";
        GetWindowTextW(field, text, static_cast<int>(std::size(text)));
        look.field = text;
        look.whole = window.GetControlTextUtf8(1000);
        ::RECT format{};
        SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        look.fieldWidth = format.right - format.left;
        const HDC dc = GetDC(field);
        const HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
        ::SIZE extent{};
        GetTextExtentPoint32W(dc, look.field.c_str(), static_cast<int>(look.field.size()), &extent);
        SelectObject(dc, previous);
        ReleaseDC(field, dc);
        look.shownWidth = extent.cx;
        return look;
    }

    std::wstring ToolTipOverTheField() const {
        const HWND control = ThreadWindow(TOOLTIPS_CLASSW, dialog_);
        if (control == nullptr) {
            return L"(no tooltip control)";
        }
        wchar_t text[512] = L"";
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.hwnd = dialog_;
        info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog_, 1000));
        info.lpszText = text;
        SendMessageW(control, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&info));
        return text;
    }

    std::vector<std::string> texts_;
    HWND dialog_ = nullptr;
};

TEST(Win32DialogToolkit, ShowsUnicodeTextsAsWrittenCutToFitAndWholeInTheTooltip) {
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC #42";
    const std::wstring wide = L"Gr\u00FC\u00DFe \u2014 \u6771\u4EAC #42";
    const std::string longText = "Not typed: the active layout \"Russian\" has no key for \"E\"";
    Win32DialogToolkit toolkit;
    UnicodeTexts events({"E00401508A3C217F", text, longText});
    EXPECT_EQ(toolkit.RunModalDialog(kLarkspurDialogTemplate, events), IDOK);
    ASSERT_EQ(events.shown.size(), 3U);
    EXPECT_EQ(events.shown[0].field, L"E00401508A3C217F");
    EXPECT_EQ(events.shown[1].field, wide);
    const UnicodeTexts::Shown& cut = events.shown[2];
    EXPECT_EQ(cut.whole, longText);
    ASSERT_FALSE(cut.field.empty());
    EXPECT_EQ(cut.field.back(), L'\u2026');
    EXPECT_GT(cut.field.size(), 5U);
    EXPECT_EQ(std::wstring(longText.begin(), longText.begin() + (cut.field.size() - 1)),
              cut.field.substr(0, cut.field.size() - 1));
    EXPECT_LE(cut.shownWidth, cut.fieldWidth);
    for (const UnicodeTexts::Shown& shown : events.shown) {
        EXPECT_LE(shown.shownWidth, shown.fieldWidth);
    }
    EXPECT_EQ(events.toolTip, std::wstring(longText.begin(), longText.end()) + L"\n\na notice");
}

}  // namespace
}  // namespace lk
