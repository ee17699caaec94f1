#pragma once
// The bar window: a strip at the top left corner of the screen with a read-only field that shows
// the last tag ID or the reader's state, and an "X" button that ends the program. Every tick of
// its poll timer runs the poll cycle.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/afx/dialog.h"
#include "app/output/id_format.h"
#include "app/output/output_policy.h"
#include "app/output/presentation_filter.h"
#include "reader/module_source.h"
#include "reader/pcsc_watch.h"

class CLarkspurDlg : public CDialog {
public:
    static constexpr lk::UINT_PTR kPollTimerId = 100;
    static constexpr lk::UINT kPollPeriodMs = 1000;
    // Posted by the PC/SC watch's thread when it has queued events.
    static constexpr lk::UINT kReaderEventMessage = WM_APP + 1;
    // Posted by BarWindowDisplay::ShowNotice, from any thread, when it has a new notice.
    static constexpr lk::UINT kNoticeMessage = WM_APP + 2;

    CLarkspurDlg();

    // Stores `text` (UTF-8) as the bar window's text; the field shows it, elided to fit and
    // repainted, before this returns. The tooltip shows it whole.
    void ShowText(const std::string& text);
    const std::string& DisplayText() const { return m_strDisplay; }
    // The latest notice, shown in the tooltip under the text; on this window's thread.
    void ShowNotice(const std::string& text);
    // A text of the module's reader link. While a PC/SC reader is attached, the module's own
    // absence is no state worth showing, and its texts for that give way.
    void ShowLinkText(const std::string& text);

protected:
    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    lk::BOOL OnInitDialog() override;
    // Each stops what posts to the window from other threads before the window goes: the PC/SC
    // watch, and the notices of the display.
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

    void OnPaint();
    lk::HCURSOR OnQueryDragIcon();
    // The poll cycle: one per timer message, whatever the timer.
    void OnTimer(lk::UINT_PTR timerId);
    void OnDefaultButton();
    void OnCloseButton();
    void OnNotice();

    // The module's part of the poll cycle.
    void TickModule();
    // The events of the PC/SC watch, on this thread.
    void OnReaderEvents();
    // The poll cycle's steps after a read: what to type and whether, then typing it.
    void OnTagRead(const std::string& storedId);
    // A card from a PC/SC reader, its UID and what its NDEF message holds: typed at its
    // presentation, and again on each tick where the policy types held tags again.
    void OnCardRead(const lk::PcscEvent& card);
    // Fills the policy's template for one read and types it. What became of it, as the read log
    // says: "typed", "no-window" when no window matched the target, "untypable" when the
    // keyboard cannot type a character of it exactly, "no-record" when the tag lacks a record
    // the template asks for, "refused" when its record may not be typed (then nothing of it is
    // typed).
    std::string TypeRead(const std::string& id, const lk::NdefContent* ndef);
    void Flash(const std::string& text);

private:
    void StartReaders();
    void StopPosting();
    void UpdateToolTip();

    // Nothing assigns the two wait members; they only reach the engine's wait-for-window setting
    // while no target window is set, when that setting has no effect.
    std::int32_t m_nWaitOption = 0;
    std::int32_t m_nWaitDelay = 0;
    std::string m_strDisplay;
    std::string m_strNotice;
    lk::HICON m_hIcon;
    const lk::OutputPolicy& m_policy;
    lk::PresentationFilter m_presentations;
    // The two sources of reads: the module, asked once a tick, and the PC/SC watch, which hands
    // over what it saw as it happens.
    lk::ModuleSource m_module;
    std::unique_ptr<lk::PcscWatch> m_pPcsc;
    std::size_t m_nPcscReaders = 0;
    // The card lying on each PC/SC reader, as it was read, by the reader's name.
    std::map<std::string, lk::PcscEvent> m_pcscHeld;
};
