// A window with a multi-line edit control that stands for the user's application: it takes the
// foreground when it starts and writes every character it receives to the file named by its
// argument, as it arrives, with CR and LF kept as they are. With --utf8 it is a Unicode window,
// which receives characters beyond the ANSI code page, and writes them in UTF-8.

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Passed as the menu argument when the edit control is created, which for a child window is its
// identifier; GetDlgItem finds the control by it.
constexpr int kEditId = 100;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Activating the window gives the focus to the frame, so it is handed on to the edit
        // control, where typed characters belong.
        case WM_SETFOCUS:
            SetFocus(GetDlgItem(window, kEditId));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            // Both kinds of window share this procedure. The default handler has to match the
            // window's kind, or text such as the title is read in the wrong encoding.
            return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                           : DefWindowProcA(window, message, wParam, lParam);
    }
}

// Writes UTF-16 code units as UTF-8, each character once it is whole.
class Utf8Writer {
public:
    explicit Utf8Writer(std::FILE* file) : file_(file) {}

    // A high surrogate is held back until the next unit completes it: 0xD83D writes nothing, then
    // 0xDE00 makes the pair U+1F600, written as F0 9F 98 80.
    void Put(wchar_t unit) {
        if (unit >= 0xD800 && unit < 0xDC00) {
            high_ = unit;
            return;
        }
        wchar_t units[2] = {unit, 0};
        int count = 1;
        if (high_ != 0) {
            units[0] = high_;
            units[1] = unit;
            count = 2;
            high_ = 0;
        }
        // Large enough for either case: one unit takes at most 3 bytes in UTF-8 and a surrogate
        // pair takes 4. The explicit count keeps a terminator out of the output.
        char bytes[8];
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, units, count, bytes, sizeof bytes, nullptr, nullptr);
        std::fwrite(bytes, 1, static_cast<std::size_t>(length > 0 ? length : 0), file_);
        std::fflush(file_);
    }

private:
    std::FILE* file_;
    // Zero means that no half is waiting; it lies outside the surrogate range, so it cannot be
    // mistaken for one.
    wchar_t high_ = 0;
};

// Takes over the open file and closes it when the loop ends. Registering the class with the W
// function makes the window a Unicode one, so WM_CHAR carries UTF-16 units.
int RunUnicode(std::FILE* received) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = L"LarkspurTypingTarget";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"LarkspurTypingTarget", L"Typing target",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 400, 200,
                                        nullptr, nullptr, instance, nullptr);
    CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0,
                    380, 160, window, reinterpret_cast<HMENU>(kEditId), instance, nullptr);
    SetForegroundWindow(window);
    SetFocus(GetDlgItem(window, kEditId));

    Utf8Writer writer(received);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // TranslateMessage posts WM_CHAR for an earlier key message, and it is caught here before
        // the edit control sees it. Reading the control's text instead would lose the difference
        // between a lone CR and CR LF.
        if (message.message == WM_CHAR) {
            writer.Put(static_cast<wchar_t>(message.wParam));
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(received);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool unicode = argc == 3 && std::strcmp(argv[1], "--utf8") == 0;
    if (argc != 2 && !unicode) {
        std::fprintf(stderr, "usage: typing_target [--utf8] RECEIVED-FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    // Binary mode stops the C library from turning LF into CR LF. Opening comes before any window
    // exists, so a bad path ends the program without taking the foreground.
    std::FILE* received = std::fopen(path, "wb");
    if (received == nullptr) {
        std::perror(path);
        return 2;
    }
    if (unicode) {
        return RunUnicode(received);
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = "LarkspurTypingTarget";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(0, "LarkspurTypingTarget", "Typing target",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 400, 200,
                                        nullptr, nullptr, instance, nullptr);
    CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0, 380,
                    160, window, reinterpret_cast<HMENU>(kEditId), instance, nullptr);
    SetForegroundWindow(window);
    SetFocus(GetDlgItem(window, kEditId));

    MSG message;
    // GetMessage returns 0 for the quit message that WM_DESTROY posts and -1 on an error; both end
    // the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_CHAR) {
            // In an ANSI window the character arrives in the ANSI code page, so under code page
            // 1252 an e with an acute accent is written as the single byte E9.
            std::fputc(static_cast<int>(message.wParam & 0xFF), received);
            std::fflush(received);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    std::fclose(received);
    return 0;
}
