// The poll cycle: the bar window's timer handler, run once per tick on the user-interface thread.

#include <string>

#include "app/larkspur_dlg.h"
#include "engine/keystroke_engine.h"
#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

namespace {

constexpr const char* kNoTagText = "----";
constexpr std::int32_t kKeyDelayMs = 10;

}  // namespace

void CLarkspurDlg::OnTimer(lk::UINT_PTR) {
    std::string textToType;
    if (ConnectReader() != CONNECT_OK) {
        return;
    }
    if (ReadTagId() == 0) {
        ShowText(kNoTagText);
    } else {
        SendPostReadCommand();
        textToType = g_strTagId + "\r\n";
        // The ID is whatever the reader answered: typed literally, a '<' in a forged answer
        // cannot open a keyword and press chords, Windows keys or pauses.
        CKeystrokeEngine engine(textToType, CKeystrokeEngine::LiteralText{});
        ShowText(textToType);
        engine.SetTargetWindow(false);
        engine.SetCaseSensitive(false);
        engine.SetExactTitle(false);
        engine.SetKeyDelay(true, kKeyDelayMs);
        engine.SetWaitForWindow(m_nWaitOption == 1, m_nWaitDelay);
        engine.SetWindowClass(nullptr);
        engine.SetWindowTitle(nullptr);
        engine.Run();
    }
    CloseReader();
    Default();
}
