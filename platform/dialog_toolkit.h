#pragma once
// The seam between the dialog layer and a window toolkit: a toolkit builds a dialog from its
// template, runs it modally and reports what happens to it; the layer drives the window through the
// few operations below. Everything runs on the thread that called RunModalDialog.

#include <string>

#include "platform/dialog_template.h"
#include "platform/dialog_types.h"
#include "platform/service_slot.h"

namespace lk {

// The window of a running modal dialog, valid between OnCreated and OnDestroyed.
class INativeDialog {
public:
    virtual ~INativeDialog() = default;

    // Makes RunModalDialog return `result` once the current message has been handled.
    virtual void EndModal(INT_PTR result) = 0;
    // False when the dialog has no control with that id.
    virtual bool SetControlText(int id, const std::string& text) = 0;
    // Empty when the dialog has no control with that id. After SetControlTextUtf8, what the
    // control shows.
    virtual std::string GetControlText(int id) const = 0;
    // The Unicode path beside the Windows-1252 one: `text` is UTF-8, and the control shows every
    // character the font can draw as written. A text wider than the control is cut at its end
    // with an ellipsis ("…"), measured in the control's font, so that its start shows; a text
    // that fits is shown unchanged. False when the dialog has no control with that id.
    virtual bool SetControlTextUtf8(int id, const std::string& text) = 0;
    // The text given to SetControlTextUtf8, whole, or the control's text in UTF-8.
    virtual std::string GetControlTextUtf8(int id) const = 0;
    // The window's tooltip, UTF-8, shown while the pointer rests on the window or any of its
    // controls; lines break at "\n". Empty: no tooltip.
    virtual void SetToolTip(const std::string& text) = 0;
    // Screen position and size in pixels; SWP_NOMOVE, SWP_NOSIZE and SWP_NOZORDER leave the
    // position, the size or the place in the z-order as they are. Without SWP_NOZORDER the window
    // goes to the top of the z-order.
    virtual bool SetWindowPos(int x, int y, int cx, int cy, UINT flags) = 0;
    // Starts or restarts timer `id`; each period a WM_TIMER with the id reaches OnMessage once the
    // message loop is idle. A late tick is delivered once, never once for each period missed.
    virtual bool StartTimer(UINT_PTR id, UINT milliseconds) = 0;
    virtual bool StopTimer(UINT_PTR id) = 0;
    // From any thread, while the window exists: `message` (WM_APP or above, with wParam and
    // lParam 0) reaches OnMessage on the dialog's thread once the message loop is idle, as a
    // posted message does. The one call of this seam that another thread may make.
    virtual void Post(UINT message) = 0;
    // Repaints the window and its controls before returning.
    virtual void UpdateNow() = 0;
    virtual bool IsMinimized() const = 0;
    virtual RECT ClientRect() const = 0;
    // Fills the client area with the window's background; only during a WM_PAINT.
    virtual void EraseBackground() = 0;
};

// What a toolkit reports to the layer about a dialog it runs.
class IDialogEvents {
public:
    virtual ~IDialogEvents() = default;

    // The window and its controls exist and are not yet shown. True: the toolkit gives the
    // keyboard focus to the first visible control with WS_TABSTOP.
    virtual bool OnCreated(INativeDialog& window) = 0;
    // WM_PAINT, WM_TIMER (wParam: the timer's id) and WM_COMMAND (wParam: the control id and, in
    // the high word, the notification code). Enter is the default push button's click (IDOK when
    // the template has none, or the push button that has the focus), Escape and a request to close
    // the window are IDCANCEL.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone; no further call reaches the layer.
    virtual void OnDestroyed() = 0;
};

class IDialogToolkit {
public:
    static constexpr const char* kSeamName = "dialog toolkit";
    virtual ~IDialogToolkit() = default;

    // Builds the window from `dialogTemplate` and runs a message loop until EndModal; the window is
    // destroyed before the call returns. -1 when the window could not be built, without any event.
    virtual INT_PTR RunModalDialog(const DialogTemplate& dialogTemplate, IDialogEvents& events) = 0;
    // The size in pixels of the icons the desktop draws for a window.
    virtual SIZE IconSize() const = 0;
};

using DialogToolkitSlot = ServiceSlot<IDialogToolkit>;

}  // namespace lk
