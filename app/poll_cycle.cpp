// The poll cycle: the bar window's timer handler, run once per tick on the user-interface thread,
// and the reads the PC/SC watch hands over to that thread.

#include <string>
#include <vector>

#include "app/larkspur_app.h"
#include "app/larkspur_dlg.h"
#include "app/output/id_format.h"
#include "app/output/tag_values.h"
#include "engine/keystroke_engine.h"
#include "platform/clock.h"
#include "platform/cp1252_text.h"
#include "platform/keyboard.h"
#include "platform/notices.h"

namespace {

constexpr const char* kNoTagText = "----";
constexpr const char* kNoPcscReaderText = "No PC/SC reader";
constexpr const char* kWaitingForCardText = "Waiting for a card";
constexpr const char* kUnreadCardText = "Card not read";
constexpr const char* kNoTargetText = "No target window: ";
constexpr const char* kNotTypedText = "Not typed: ";
// With a target, the engine brings a matching window to the front when another one has the
// focus, after this many seconds: at once, since the tick is the user's wait already.
constexpr std::int32_t kTargetWaitSeconds = 0;
constexpr lk::DWORD kFlashMs = 150;

const char* TextOrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The bar's text is UTF-8: the tag's records as written, the template and the ID from their
// Windows-1252 bytes, each as the keys type it.
std::string ShownText(const std::vector<CKeystrokeEngine::Piece>& pieces) {
    std::string shown;
    for (const CKeystrokeEngine::Piece& piece : pieces) {
        shown += piece.utf8 ? piece.text : lk::Cp1252ToUtf8(piece.text);
    }
    return shown;
}

}  // namespace

void CLarkspurDlg::OnTimer(lk::UINT_PTR) {
    if (!m_policy.OncePerPresentation(true)) {
        for (const auto& [reader, card] : m_pcscHeld) {
            OnCardRead(card);
        }
    }
    if (m_policy.readerKind != lk::ReaderKind::kPcsc) {
        TickModule();
    }
}

void CLarkspurDlg::TickModule() {
    const lk::ModuleTick tick = m_module.Begin();
    switch (tick.kind) {
        case lk::ModuleTick::Kind::kNoReader:
            m_presentations.TickWithoutTag();
            return;
        case lk::ModuleTick::Kind::kNoTag:
            m_presentations.TickWithoutTag();
            ShowText(kNoTagText);
            break;
        case lk::ModuleTick::Kind::kRead:
            OnTagRead(tick.id);
            break;
    }
    m_module.End();
    Default();
}

void CLarkspurDlg::OnReaderEvents() {
    for (const lk::PcscEvent& event : m_pPcsc->TakeEvents()) {
        switch (event.kind) {
            case lk::PcscEvent::Kind::kReaders:
                m_nPcscReaders = event.readers;
                // Without a PC/SC reader, a reader of any kind leaves the text to the module.
                if (m_pcscHeld.empty() &&
                    (m_nPcscReaders > 0 || m_policy.readerKind == lk::ReaderKind::kPcsc)) {
                    ShowText(m_nPcscReaders > 0 ? kWaitingForCardText : kNoPcscReaderText);
                }
                break;
            case lk::PcscEvent::Kind::kRead:
                m_pcscHeld[event.reader] = event;
                OnCardRead(event);
                break;
            case lk::PcscEvent::Kind::kUnread:
                lk::ReportNotice({lk::NoticeKind::kReadNotTyped,
                                  "the card at " + event.reader + " was not read: " + event.text});
                ShowText(kUnreadCardText);
                break;
            case lk::PcscEvent::Kind::kRemoved:
                m_pcscHeld.erase(event.reader);
                if (m_pcscHeld.empty() && m_nPcscReaders > 0) {
                    ShowText(kWaitingForCardText);
                }
                break;
            case lk::PcscEvent::Kind::kNotice:
                // Why the smart-card readers cannot be used, and what to do about it.
                lk::ReportNotice({lk::NoticeKind::kPortCondition, event.text});
                break;
        }
    }
}

void CLarkspurDlg::OnCardRead(const lk::PcscEvent& card) {
    const std::string id =
        lk::FormatId(card.text, m_policy.format, m_policy.hexCase, lk::IdSource::kPcsc);
    const std::string outcome = TypeRead(id, card.ndef ? &*card.ndef : nullptr);
    if (lk::ReadLog* log = theApp.GetReadLog()) {
        log->Append(lk::ReadLog::Now(), id, outcome);
    }
}

void CLarkspurDlg::OnTagRead(const std::string& storedId) {
    const std::string id = lk::FormatId(storedId, m_policy.format, m_policy.hexCase);
    lk::ReadLog* log = theApp.GetReadLog();
    if (m_policy.OncePerPresentation(false) && !m_presentations.ReadIsNew(id)) {
        ShowText(m_policy.outputTemplate.Expanded(id));
        if (log != nullptr) {
            log->Append(lk::ReadLog::Now(), id, "suppressed");
        }
        return;
    }
    // The module reads no NDEF message.
    const std::string outcome = TypeRead(id, nullptr);
    if (log != nullptr) {
        log->Append(lk::ReadLog::Now(), id, outcome);
    }
}

std::string CLarkspurDlg::TypeRead(const std::string& id, const lk::NdefContent* ndef) {
    const lk::TagFill fill = lk::FillTemplate(m_policy, id, ndef);
    if (!fill.outcome.empty()) {
        lk::ReportNotice(
            {lk::NoticeKind::kReadNotTyped, "the tag " + id + " was not typed: " + fill.reason});
        ShowText(kNotTypedText + fill.reason);
        return fill.outcome;
    }
    // The ID and the tag's records are whatever the card holds: compiled as literal text, a '<'
    // in a forged tag cannot open a keyword and press chords, Windows keys or pauses.
    const std::vector<CKeystrokeEngine::Piece> pieces = m_policy.outputTemplate.Pieces(fill.values);
    const std::string textToType = ShownText(pieces);
    CKeystrokeEngine engine(pieces);
    // A record with a character left out or changed is worse than none: the keyboard is asked
    // for every character first, and nothing is typed when one cannot be typed exactly.
    std::u32string characters;
    for (const KeyAction& action : engine.Actions()) {
        if (action.op == OP_TYPE_CHARACTER) {
            characters.push_back(static_cast<char32_t>(action.arg));
        }
    }
    const std::string untypable = lk::Untypable(characters);
    if (!untypable.empty()) {
        ShowText(kNotTypedText + untypable);
        return "untypable";
    }
    ShowText(textToType);
    const bool targeting = m_policy.TargetsAWindow();
    engine.SetTargetWindow(targeting);
    engine.SetCaseSensitive(false);
    engine.SetExactTitle(m_policy.exactTitle);
    engine.SetKeyDelay(true, m_policy.keyDelayMs);
    if (targeting) {
        engine.SetWaitForWindow(true, kTargetWaitSeconds);
    } else {
        engine.SetWaitForWindow(m_nWaitOption == 1, m_nWaitDelay);
    }
    engine.SetWindowClass(TextOrNull(m_policy.targetClass));
    engine.SetWindowTitle(TextOrNull(m_policy.targetTitle));
    if (!engine.Run()) {
        ShowText(kNoTargetText + id);
        return "no-window";
    }
    if (m_policy.flash) {
        Flash(textToType);
    }
    return "typed";
}

// A short blank in the field: the bar blinks once, and shows the text again.
void CLarkspurDlg::Flash(const std::string& text) {
    ShowText("");
    lk::Sleep(kFlashMs);
    ShowText(text);
}
