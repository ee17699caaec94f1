// Looks at and acts on the desktop from outside the program under test, as a user would:
//   bar             the bar window's screen rectangle, client size, styles and field text
//   bar-text        the bar window's field text as the window holds it in Unicode, in UTF-8
//   bar-tooltip     rests the pointer on the bar window's field and prints the tooltip shown
//                   there, in UTF-8; exit code 1 while none is shown
//   dialog-size     the client size in pixels that the bar window's template asks for: 99 x 16
//                   dialog units of 10-point Arial, converted by the dialog manager itself
//   activate TITLE  brings the top-level window with that title to the foreground
//   activate-bar    brings the bar window to the foreground
//   foreground      the title of the foreground window
//   key NAME        types one key (escape, return or alt+LETTER) into the foreground window
//   click-x         clicks the bar window's "X" button with the mouse
//   message-box     prints the text of the "Larkspur" message box and presses its OK button
//   message-box-shown  succeeds while a "Larkspur" message box is shown, and leaves it
//   stopped         succeeds when no larkspur.exe runs in this session: none holds its mutex
// Each prints its findings on the standard output; exit code 1 when the window is not there.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TextOf(HWND window) {
    char text[1024] = "";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &ignored);
    return text;
}

// A window's text in Unicode, as UTF-8.
std::string Utf8TextOf(HWND window) {
    wchar_t text[1024] = L"";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 2000, &ignored);
    char utf8[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::vector<HWND> TopLevelDialogs() {
    std::vector<HWND> dialogs;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

// The bar window: a dialog whose control 1002 is the "X" button.
HWND FindBar() {
    for (const HWND dialog : TopLevelDialogs()) {
        const HWND close = GetDlgItem(dialog, 1002);
        if (close != nullptr && TextOf(close) == "X") {
            return dialog;
        }
    }
    return nullptr;
}

HWND FindMessageBox() {
    for (const HWND dialog : TopLevelDialogs()) {
        if (TextOf(dialog) == "Larkspur" && GetDlgItem(dialog, 1002) == nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

// Escapes CR and LF so that a field's text prints on one line.
std::string Visible(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

int Bar() {
    const HWND bar = FindBar();
    if (bar == nullptr) {
        return 1;
    }
    RECT window;
    RECT client;
    GetWindowRect(bar, &window);
    GetClientRect(bar, &client);
    std::printf("window %ld %ld %ld %ld\n", window.left, window.top, window.right - window.left,
                window.bottom - window.top);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    std::printf("style 0x%08lX exstyle 0x%08lX\n", GetWindowLongA(bar, GWL_STYLE),
                GetWindowLongA(bar, GWL_EXSTYLE));
    for (const int id : {1000, 1001, 1002}) {
        const HWND control = GetDlgItem(bar, id);
        std::printf("control %d %s visible %d style 0x%08lX exstyle 0x%08lX text %s\n", id,
                    ClassOf(control).c_str(), IsWindowVisible(control) ? 1 : 0,
                    GetWindowLongA(control, GWL_STYLE), GetWindowLongA(control, GWL_EXSTYLE),
                    Visible(TextOf(control)).c_str());
    }
    std::printf("foreground %d\n", GetForegroundWindow() == bar ? 1 : 0);
    return 0;
}

int BarText() {
    const HWND bar = FindBar();
    if (bar == nullptr) {
        return 1;
    }
    std::printf("field %s\n", Visible(Utf8TextOf(GetDlgItem(bar, 1000))).c_str());
    return 0;
}

// The tooltip window the bar window shows now, or null.
HWND ShownToolTip(HWND bar) {
    struct Search {
        HWND owner;
        HWND found = nullptr;
    } search{bar};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            if (IsWindowVisible(window) && ClassOf(window) == "tooltips_class32" &&
                GetWindow(window, GW_OWNER) == s->owner) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int BarToolTip() {
    const HWND bar = FindBar();
    if (bar == nullptr) {
        return 1;
    }
    // Onto the field with a move, as a hand does: a tooltip waits for the pointer to move onto
    // its tool and to rest there.
    RECT field;
    GetWindowRect(GetDlgItem(bar, 1000), &field);
    const int x = (field.left + field.right) / 2;
    const int y = (field.top + field.bottom) / 2;
    SetCursorPos(x - 4, y);
    Sleep(50);
    SetCursorPos(x, y);
    for (int i = 0; i < 30; ++i) {
        if (const HWND shown = ShownToolTip(bar)) {
            // A tooltip's window text is the tip it shows.
            std::printf("tooltip %s\n", Visible(Utf8TextOf(shown)).c_str());
            return 0;
        }
        Sleep(100);
    }
    return 1;
}

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

int DialogSize() {
    // DLGTEMPLATE, style DS_SETFONT | WS_POPUP, no controls, 99 x 16 units, 10-point Arial.
    alignas(4) WORD words[64] = {};
    std::size_t n = 0;
    const DWORD style = WS_POPUP | DS_SETFONT;
    words[n++] = LOWORD(style);
    words[n++] = HIWORD(style);
    n += 2;           // extended style
    words[n++] = 0;   // no controls
    n += 2;           // x, y
    words[n++] = 99;  // cx
    words[n++] = 16;  // cy
    n += 3;           // menu, class, title
    words[n++] = 10;  // point size
    for (const char c : std::string("Arial")) {
        words[n++] = static_cast<WORD>(c);
    }
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(words),
                                                   nullptr, QuietDialog, 0);
    if (dialog == nullptr) {
        return 1;
    }
    RECT units{0, 0, 99, 16};
    MapDialogRect(dialog, &units);
    std::printf("client %ld %ld\n", units.right, units.bottom);
    DestroyWindow(dialog);
    return 0;
}

int Activate(HWND window) {
    if (window == nullptr) {
        return 1;
    }
    SetForegroundWindow(window);
    Sleep(300);
    std::printf("foreground %d\n", GetForegroundWindow() == window ? 1 : 0);
    return 0;
}

int Foreground() {
    const HWND window = GetForegroundWindow();
    if (window == nullptr) {
        return 1;
    }
    std::printf("foreground %s\n", TextOf(window).c_str());
    return 0;
}

void Press(BYTE vk, DWORD flags) {
    keybd_event(vk, static_cast<BYTE>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)), flags, 0);
}

// "alt+X" is Alt held over the letter X: a control's access key.
int Key(const std::string& name) {
    if (name.size() == 5 && name.starts_with("alt+") && std::isalpha(name[4]) != 0) {
        const auto letter = static_cast<BYTE>(std::toupper(name[4]));
        Press(VK_MENU, 0);
        Press(letter, 0);
        Press(letter, KEYEVENTF_KEYUP);
        Press(VK_MENU, KEYEVENTF_KEYUP);
        return 0;
    }
    const BYTE vk = name == "escape" ? VK_ESCAPE : VK_RETURN;
    Press(vk, 0);
    Press(vk, KEYEVENTF_KEYUP);
    return 0;
}

int ClickX() {
    const HWND bar = FindBar();
    if (bar == nullptr) {
        return 1;
    }
    RECT button;
    GetWindowRect(GetDlgItem(bar, 1002), &button);
    SetCursorPos((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Sleep(100);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    return 0;
}

int MessageBoxText() {
    const HWND box = FindMessageBox();
    if (box == nullptr) {
        return 1;
    }
    std::string text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM found) -> BOOL {
            if (ClassOf(child) == "Static") {
                *reinterpret_cast<std::string*>(found) += TextOf(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    std::printf("text %s\n", Visible(text).c_str());
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int Stopped() {
    const HANDLE instance = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Larkspur.RfidKeyboardWedge");
    if (instance == nullptr) {
        return 0;
    }
    CloseHandle(instance);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "bar") {
        return Bar();
    }
    if (command == "bar-text") {
        return BarText();
    }
    if (command == "bar-tooltip") {
        return BarToolTip();
    }
    if (command == "dialog-size") {
        return DialogSize();
    }
    if (command == "activate" && argc == 3) {
        return Activate(FindWindowA(nullptr, argv[2]));
    }
    if (command == "activate-bar") {
        return Activate(FindBar());
    }
    if (command == "foreground") {
        return Foreground();
    }
    if (command == "key" && argc == 3) {
        return Key(argv[2]);
    }
    if (command == "click-x") {
        return ClickX();
    }
    if (command == "message-box") {
        return MessageBoxText();
    }
    if (command == "message-box-shown") {
        return FindMessageBox() != nullptr ? 0 : 1;
    }
    if (command == "stopped") {
        return Stopped();
    }
    std::fprintf(
        stderr,
        "usage: wine_probe bar|bar-text|bar-tooltip|dialog-size|activate TITLE|activate-bar|"
        "foreground|key NAME|"
        "click-x|message-box|message-box-shown|stopped\n");
    return 2;
}
