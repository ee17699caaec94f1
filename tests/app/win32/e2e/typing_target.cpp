// A window with a multi-line edit control that stands for the user's application: it takes the
// foreground when it starts and writes every character it receives to the file named by its
// argument, as it arrives, with CR and LF kept as they are.

#include <windows.h>

#include <cstdio>

namespace {

constexpr int kEditId = 100;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            SetFocus(GetDlgItem(window, kEditId));
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: typing_target RECEIVED-FILE\n");
        return 2;
    }
    std::FILE* received = std::fopen(argv[1], "wb");
    if (received == nullptr) {
        std::perror(argv[1]);
        return 2;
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
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_CHAR) {
            std::fputc(static_cast<int>(message.wParam & 0xFF), received);
            std::fflush(received);
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    std::fclose(received);
    return 0;
}
