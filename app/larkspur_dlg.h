#pragma once
// The bar window: a strip at the top left corner of the screen with a read-only field that shows
// the last tag ID or the reader's state, and an "X" button that ends the program. Every tick of
// its poll timer runs the poll cycle.

#include <cstdint>
#include <string>

#include "app/afx/dialog.h"
#include "app/output/output_policy.h"
#include "app/output/presentation_filter.h"

class CLarkspurDlg : public CDialog {
public:
    static constexpr lk::UINT_PTR kPollTimerId = 100;
    static constexpr lk::UINT kPollPeriodMs = 1000;

    CLarkspurDlg();

    // Stores `text` as the bar window's text; the field shows it, repainted, before this returns.
    void ShowText(const std::string& text);
    const std::string& DisplayText() const { return m_strDisplay; }

protected:
    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    lk::BOOL OnInitDialog() override;

    void OnPaint();
    lk::HCURSOR OnQueryDragIcon();
    // The poll cycle: one per timer message, whatever the timer.
    void OnTimer(lk::UINT_PTR timerId);
    void OnDefaultButton();
    void OnCloseButton();

    // The poll cycle's steps after a read: what to type and whether, then typing it.
    void OnTagRead(const std::string& storedId);
    // Shows and types the policy's template around `id`. What became of it, as the read log
    // says: "typed", "no-window" when no window matched the target, "untypable" when the
    // keyboard cannot type a character of it exactly (then nothing of it is typed).
    const char* TypeRead(const std::string& id);
    void Flash(const std::string& text);

private:
    // Nothing assigns the two wait members; they only reach the engine's wait-for-window setting
    // while no target window is set, when that setting has no effect.
    std::int32_t m_nWaitOption = 0;
    std::int32_t m_nWaitDelay = 0;
    std::string m_strDisplay;
    lk::HICON m_hIcon;
    const OutputPolicy& m_policy;
    PresentationFilter m_presentations;
};
