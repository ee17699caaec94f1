/*
 * Runs the dialog and application classes without a desktop. A scripted toolkit stands in for the
 * window system: DoModal plays its steps in order, and each step either sends a message or changes
 * the control texts as a user would. The tests then compare the dialog's result, its text member
 * and the calls its handlers recorded. The application tests need no toolkit, only an app object
 * that is alive while they run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/afx/dialog.h"
#include "app/afx/win_app.h"
#include "tests/app/afx/scripted_toolkit.h"

namespace {

using lk::ScriptedToolkit;

constexpr lk::WORD kFieldId = 10;
constexpr lk::WORD kButtonId = 11;

// No control carries IDOK or IDCANCEL; the scripts send those commands directly.
constexpr lk::DialogControlTemplate kControls[] = {
    {kFieldId, lk::kEditClass, "", {0, 0, 40, 10}, WS_CHILD | WS_VISIBLE, 0},
    {kButtonId, lk::kButtonClass, "Go", {40, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 0},
};
const lk::DialogTemplate kTemplate = [] {
    lk::DialogTemplate dialogTemplate;
    dialogTemplate.bounds = {0, 0, 50, 10};
    dialogTemplate.controls = kControls;
    return dialogTemplate;
}();

// A dialog with one text member, a button handler and a timer handler.
class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(kTemplate) {}

    std::string m_strText = "initial";
    std::vector<std::string> calls;

protected:
    // Neither IDOK nor IDCANCEL has an entry here, so their handling comes from CDialog.
    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MessageMapEntry::Command(kButtonId, &TestDialog::OnButton),
            MessageMapEntry::Timer(&TestDialog::OnTimer),
        };
        static const MessageMap map{CDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }
    // One line serves both directions: it fills the control from the member when the dialog starts
    // and copies the control back on OK.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kFieldId, m_strText); }

    void OnButton() {
        calls.push_back("button");
        // The default handling of a handled message is still available to its handler.
        calls.push_back("default " + std::to_string(Default()));
    }
    void OnTimer(lk::UINT_PTR id) { calls.push_back("timer " + std::to_string(id)); }
};

class DialogLayer : public ::testing::Test {
protected:
    ScriptedToolkit toolkit;
    // Members are destroyed in reverse order, so the dialog goes first, then this slot, and the
    // toolkit it refers to last.
    const lk::ScopedDialogToolkit toolkitSlot{toolkit};
    TestDialog dialog;
};

TEST_F(DialogLayer, OkTakesTheFieldTextBackAndEndsWithIdok) {
    toolkit.script = {
        [&](lk::IDialogEvents&) {
            // The member has already been copied into the control when the first step runs.
            EXPECT_EQ(toolkit.texts[kFieldId], "initial");
            toolkit.texts[kFieldId] = "edited";
        },
        ScriptedToolkit::Command(IDOK),
        // Nothing after the end of the dialog is played.
        ScriptedToolkit::Command(kButtonId),
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strText, "edited");
    // An empty list shows that the button command queued behind IDOK was never delivered.
    EXPECT_TRUE(dialog.calls.empty());
    EXPECT_TRUE(toolkit.focusFirstTabStop);
}

TEST_F(DialogLayer, CancelEndsWithIdcancelAndKeepsTheMembers) {
    toolkit.script = {
        [&](lk::IDialogEvents&) { toolkit.texts[kFieldId] = "edited"; },
        ScriptedToolkit::Command(IDCANCEL),
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_strText, "initial");
}

TEST_F(DialogLayer, MessagesReachTheHandlersOfTheMostDerivedMap) {
    toolkit.script = {
        ScriptedToolkit::Command(kButtonId),
        ScriptedToolkit::Message(WM_TIMER, 100),
        ScriptedToolkit::Message(WM_TIMER, 7),
        // No entry for this control: default handling, nothing happens.
        ScriptedToolkit::Command(99),
        ScriptedToolkit::Command(IDCANCEL),
    };
    dialog.DoModal();
    // Both timer ids arrive at the same handler because the timer entry names no id.
    EXPECT_EQ(dialog.calls,
              (std::vector<std::string>{"button", "default 0", "timer 100", "timer 7"}));
}

TEST_F(DialogLayer, AWindowThatCannotBeBuiltEndsTheDialogAtOnce) {
    toolkit.failToCreate = true;
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.HasWindow());
}

TEST_F(DialogLayer, WithoutAWindowEveryOperationFailsQuietly) {
    EXPECT_EQ(dialog.SetTimer(100, 1000), 0U);
    EXPECT_FALSE(dialog.KillTimer(100));
    EXPECT_FALSE(dialog.SetWindowPos(nullptr, 1, 1, 0, 0, SWP_NOSIZE));
    EXPECT_FALSE(dialog.IsIconic());
    dialog.UpdateWindow();
    dialog.EndDialog(IDOK);
    // The exchange reports success even with no window, and it overwrites "initial".
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    // Reading back from no window gives an empty text, as the desktop's call does.
    EXPECT_EQ(dialog.m_strText, "");
    // None of the calls above may have reached the toolkit.
    EXPECT_TRUE(toolkit.log.empty());
}

TEST_F(DialogLayer, SetIconReturnsTheIconItReplaces) {
    auto* const icon = reinterpret_cast<lk::HICON>(0x1234);
    EXPECT_EQ(dialog.SetIcon(icon, TRUE), nullptr);
    // TRUE and FALSE select separate slots: this call finds its own slot empty, and the next one
    // still gets the icon set first.
    EXPECT_EQ(dialog.SetIcon(nullptr, FALSE), nullptr);
    EXPECT_EQ(dialog.SetIcon(nullptr, TRUE), icon);
}

class NoWindowApp final : public CWinApp {
public:
    lk::BOOL InitInstance() override {
        ++starts;
        return FALSE;
    }
    int starts = 0;
};

TEST(WinApp, TheStartSequenceRunsInitInstanceOnceAndEndsWithCodeZero) {
    NoWindowApp app;
    // Constructing the app is enough to make it the current one.
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(), 0);
    EXPECT_EQ(app.starts, 1);
}

TEST(WinApp, ADestroyedMainWindowIsNoLongerTheMainWindow) {
    NoWindowApp app;
    CWinApp* const current = AfxGetApp();
    ASSERT_NE(current, nullptr);
    {
        CWnd window;
        current->m_pMainWnd = &window;
        EXPECT_EQ(AfxGetMainWnd(), &window);
    }
    // The window has left its scope, so its destruction must have cleared m_pMainWnd; otherwise
    // the app would keep a dangling pointer.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
