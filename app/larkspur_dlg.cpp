#include "app/larkspur_dlg.h"

#include "app/afx/paint_dc.h"
#include "app/bar_window_display.h"
#include "app/larkspur_app.h"
#include "app/larkspur_resources.h"
#include "app/resource.h"
#include "platform/smart_card.h"
#include "reader/reader_connection.h"

CLarkspurDlg::CLarkspurDlg()
    : CDialog(kLarkspurDialogTemplate),
      m_strDisplay("--- NO DATA ---"),
      m_hIcon(theApp.LoadIconA(IDR_MAINFRAME)),
      m_policy(theApp.GetOutputPolicy()),
      m_presentations(m_policy.absentTicks) {}

const MessageMap* CLarkspurDlg::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MessageMapEntry::Paint(&CLarkspurDlg::OnPaint),
        MessageMapEntry::QueryDragIcon(&CLarkspurDlg::OnQueryDragIcon),
        MessageMapEntry::Timer(&CLarkspurDlg::OnTimer),
        MessageMapEntry::Message(kReaderEventMessage, &CLarkspurDlg::OnReaderEvents),
        MessageMapEntry::Message(kNoticeMessage, &CLarkspurDlg::OnNotice),
        MessageMapEntry::Command(IDC_DEFAULT_BUTTON, &CLarkspurDlg::OnDefaultButton),
        MessageMapEntry::Command(IDC_CLOSE_BUTTON, &CLarkspurDlg::OnCloseButton),
    };
    static const MessageMap map{CDialog::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CLarkspurDlg::GetMessageMap() const {
    return ThisMessageMap();
}

void CLarkspurDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_TextUtf8(pDX, IDC_DISPLAY, m_strDisplay);
}

namespace {

// The bar window's own display, when the platform shows the reader link's texts there.
lk::BarWindowDisplay* OwnDisplay() {
    return dynamic_cast<lk::BarWindowDisplay*>(&lk::StatusDisplaySlot::Get());
}

}  // namespace

void CLarkspurDlg::ShowText(const std::string& text) {
    // Most ticks store the text the field already shows ("No TQ9 Detected" while no reader is
    // attached, "----" while no tag is near); storing and repainting it again changes nothing on
    // screen and would only cost a paint a second.
    if (text == m_strDisplay && GetDlgItemTextUtf8(IDC_DISPLAY) == text) {
        return;
    }
    m_strDisplay = text;
    UpdateData(FALSE);
    UpdateToolTip();
    UpdateWindow();
}

void CLarkspurDlg::ShowNotice(const std::string& text) {
    m_strNotice = text;
    UpdateToolTip();
}

void CLarkspurDlg::OnNotice() {
    if (lk::BarWindowDisplay* display = OwnDisplay()) {
        ShowNotice(display->LatestNotice());
    }
}

// The field is narrow: what it cannot show of a long text, the tooltip does.
void CLarkspurDlg::UpdateToolTip() {
    if (m_strNotice.empty() || m_strDisplay.empty()) {
        SetToolTip(m_strDisplay + m_strNotice);
    } else {
        SetToolTip(m_strDisplay + "\n\n" + m_strNotice);
    }
}

void CLarkspurDlg::ShowLinkText(const std::string& text) {
    if (m_nPcscReaders > 0 && (text == kNoReaderText || text == kProbeFailedText)) {
        return;
    }
    ShowText(text);
}

lk::BOOL CLarkspurDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (lk::BarWindowDisplay* display = OwnDisplay()) {
        display->AttachWindow(Native());
        m_strNotice = display->LatestNotice();
    }
    UpdateToolTip();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowPos(nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetTimer(kPollTimerId, kPollPeriodMs);
    StartReaders();
    return TRUE;
}

void CLarkspurDlg::StartReaders() {
    if (m_policy.readerKind == lk::ReaderKind::kTq9) {
        return;
    }
    m_pPcsc = std::make_unique<lk::PcscWatch>(
        lk::SmartCard(),
        lk::PcscWatchOptions{
            .nameFilter = m_policy.pcscName,
            .requested = m_policy.readerKind == lk::ReaderKind::kPcsc,
            .readNdef = m_policy.outputTemplate.UsesText() || m_policy.outputTemplate.UsesUri()});
    lk::INativeDialog* window = Native();
    m_pPcsc->Start([window] { window->Post(kReaderEventMessage); });
}

void CLarkspurDlg::StopPosting() {
    if (m_pPcsc != nullptr) {
        m_pPcsc->Stop();
    }
    if (lk::BarWindowDisplay* display = OwnDisplay()) {
        display->AttachWindow(nullptr);
    }
}

void CLarkspurDlg::OnOK() {
    StopPosting();
    CDialog::OnOK();
}

void CLarkspurDlg::OnCancel() {
    StopPosting();
    CDialog::OnCancel();
}

void CLarkspurDlg::OnDestroy() {
    StopPosting();
}

void CLarkspurDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessageA(WM_ICONERASEBKGND, reinterpret_cast<lk::WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = lk::GetSystemMetrics(SM_CXICON);
    const int iconHeight = lk::GetSystemMetrics(SM_CYICON);
    lk::RECT client;
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

lk::HCURSOR CLarkspurDlg::OnQueryDragIcon() {
    return m_hIcon;
}

// Button 1001 is the default button: Enter in the field clicks it, so that Enter, typed by the
// poll cycle or by the user, neither closes the window nor does anything else.
void CLarkspurDlg::OnDefaultButton() {}

void CLarkspurDlg::OnCloseButton() {
    KillTimer(kPollTimerId);
    OnOK();
}
