/*
 * Runs dialogs built from in-memory templates through their life: creation, the modal loop, data
 * exchange, command routing and destruction. The modal tests need no user, because each dialog
 * posts messages to itself in OnInitDialog and the loop of DoModal handles them afterwards.
 * Message maps bring those messages to handlers that retry, end or destroy the dialog. The tests
 * then look at the result of DoModal, the dialog's members and the state of the owner window. The
 * modeless tests create the dialog directly and call DestroyWindow themselves.
 */
#include "platform/gui/ControlsInternal.h"
#include "platform/mfc/Afx.h"
#include "testsupport/LoopBound.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int IDC_VALUE = 201;
constexpr UINT ID_TOOLS_REFRESH_TEST = 0x8600;
constexpr UINT WM_TEST_RETRY = WM_APP + 31;

// Every item becomes a visible child that can be reached with Tab. The rectangle holds edges and
// not a size: {10, 10, 110, 32} is 100 wide and 22 high.
platform::gui::DialogItemTemplate Item(const wchar_t* cls, int id, const wchar_t* text, DWORD style,
                                       RECT rect)
{
  platform::gui::DialogItemTemplate item;
  item.className = cls;
  item.id = static_cast<DWORD>(id);
  item.text = text;
  item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  item.rect = rect;
  return item;
}

// The three items are relied on elsewhere: the control count expects exactly three, and the
// default button must be IDOK.
platform::gui::DialogTemplate ValueTemplate()
{
  platform::gui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 220, 100};
  t.caption = L"Value";
  t.items.push_back(Item(L"Edit", IDC_VALUE, L"", ES_AUTOHSCROLL | WS_BORDER, {10, 10, 110, 32}));
  t.items.push_back(Item(L"Button", IDOK, L"OK", BS_DEFPUSHBUTTON, {10, 60, 80, 84}));
  t.items.push_back(Item(L"Button", IDCANCEL, L"Cancel", BS_PUSHBUTTON, {90, 60, 160, 84}));
  return t;
}

class MessageBoxCapture {
public:
  MessageBoxCapture()
  {
    // The hook refers to this object and must not outlive it. It answers at once, so a failed
    // exchange cannot block the modal loop under test.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      texts.emplace_back(text);
      return IDOK;
    });
  }
  ~MessageBoxCapture() { platform::mfc::SetMessageBoxHook({}); }
  std::vector<CString> texts;
};

// A dialog that scripts itself: OnInitDialog puts text in the edit and posts what the
// user would do.
class CValueDlg : public CDialog {
public:
  int m_value = 5;
  CString initialText;
  // The text put into the edit in place of the loaded value. The default of 12 differs from
  // m_value, so saving and not saving can be told apart.
  CString typed = L"12";
  // The button whose click is posted; 0 posts none and leaves the dialog open.
  UINT closeWith = IDOK;
  CString retryText;
  std::vector<UINT> preTranslated;

  // The base call comes first because it loads the members into the controls, and initialText must
  // be read before the typed text replaces it. The user's actions are posted and not sent, so they
  // are handled by the modal loop after this method has returned.
  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    GetDlgItemText(IDC_VALUE, initialText);
    SetDlgItemText(IDC_VALUE, typed);
    ::PostMessageW(::GetDlgItem(m_hWnd, IDC_VALUE), WM_KEYDOWN, VK_F5, 0);
    if (closeWith)
      PostMessage(WM_COMMAND, MAKEWPARAM(closeWith, BN_CLICKED),
                  reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, static_cast<int>(closeWith))));
    // Posted after the button click, so it is handled only when the first OK has already been
    // refused.
    if (!retryText.IsEmpty())
      PostMessage(WM_TEST_RETRY);
    SetTimer(kWatchdogTimer, 5000); // a dialog that failed to close ends the test, not the run
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* pMsg) override
  {
    // Recorded before the base class is asked, since that may use up the message.
    preTranslated.push_back(pMsg->message);
    return CDialog::PreTranslateMessage(pMsg);
  }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_VALUE, m_value); }
  BOOL endOnIdle = FALSE;
  int kicks = 0;
  // Counts the idle calls and can end the dialog from inside one. FALSE says that no further idle
  // work is wanted.
  LRESULT OnKickIdle(WPARAM, LPARAM)
  {
    ++kicks;
    if (endOnIdle)
      EndDialog(IDRETRY);
    return FALSE;
  }
  // Replaces the bad text and posts a second click on OK, as a user would after the message.
  LRESULT OnRetry(WPARAM, LPARAM)
  {
    SetDlgItemText(IDC_VALUE, retryText);
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDOK)));
    return 0;
  }

protected:
  static constexpr UINT_PTR kWatchdogTimer = 99;
  afx_msg void OnTimer(UINT_PTR id)
  {
    // No test expects -2, so a dialog closed by the watchdog shows up as a wrong result.
    if (id == kWatchdogTimer)
      EndDialog(-2);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CValueDlg, CDialog)
ON_MESSAGE(WM_TEST_RETRY, &CValueDlg::OnRetry)
ON_MESSAGE(WM_KICKIDLE, &CValueDlg::OnKickIdle)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(CDialog, DoModalExchangesDataAndEndsWithOK)
{
  CWnd owner;
  // The owner is a real visible window, because the test checks that it is enabled and active
  // again after the dialog.
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CValueDlg dlg;
  dlg.m_pParentWnd = &owner;
  ASSERT_TRUE(dlg.InitModalFromTemplate(ValueTemplate(), &owner));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.initialText, CString(L"5")) << "OnInitDialog loads the members";
  EXPECT_EQ(dlg.m_value, 12) << "OK saves them";
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
  EXPECT_NE(std::find(dlg.preTranslated.begin(), dlg.preTranslated.end(), static_cast<UINT>(WM_KEYDOWN)),
            dlg.preTranslated.end())
      << "the modal loop gives the dialog PreTranslateMessage";
  EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner is enabled again";
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd) << "the owner is active again, so keys reach it";
}

TEST(CDialog, CancelLeavesTheMembersAlone)
{
  CValueDlg dlg;
  // The edit still holds 12 when the dialog closes, so a value of 5 shows that Cancel skipped the
  // saving exchange.
  dlg.closeWith = IDCANCEL;
  ASSERT_TRUE(dlg.InitModalFromTemplate(ValueTemplate()));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_value, 5);
}

TEST(CDialog, InvalidInputKeepsTheDialogOpen)
{
  MessageBoxCapture boxes;
  CValueDlg dlg;
  // The first OK fails on L"abc", shows one box and leaves the dialog open. The retry then enters
  // L"7", and its OK saves 7 and ends the loop.
  dlg.typed = L"abc";
  dlg.retryText = L"7";
  ASSERT_TRUE(dlg.InitModalFromTemplate(ValueTemplate()));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], CString(L"Please enter an integer."));
  EXPECT_EQ(dlg.m_value, 7);
}

TEST(CDialog, IdleModalLoopKicksTheDialog)
{
  CValueDlg dlg;
  // With no click posted, the queue runs empty and the loop goes idle, which is the only planned
  // way out here.
  dlg.closeWith = 0;
  dlg.endOnIdle = TRUE;
  ASSERT_TRUE(dlg.InitModalFromTemplate(ValueTemplate()));
  EXPECT_EQ(dlg.DoModal(), IDRETRY) << "EndDialog from the idle handler ends the loop";
  EXPECT_EQ(dlg.kicks, 1);
}

// A dialog that, once its loop runs, does what the test gives it (from a message it posts
// itself in OnInitDialog).
class CActingDlg : public CDialog {
public:
  // Must be set before DoModal, because calling an empty function object throws.
  std::function<void(CActingDlg&)> act;

  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    // Posted so that the action runs inside the modal loop and not during creation.
    PostMessage(WM_APP);
    return TRUE;
  }
  LRESULT OnAct(WPARAM, LPARAM)
  {
    act(*this);
    return 0;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CActingDlg, CDialog)
ON_MESSAGE(WM_APP, &CActingDlg::OnAct)
END_MESSAGE_MAP()

// A modal dialog whose window is destroyed inside its own loop (by a handler, or with its owner)
// ends the loop: DoModal returns -1, or the code an EndDialog gave before, and an owner that is
// left is enabled again.
TEST(CDialog, ADialogDestroyedInItsLoopEndsTheLoop)
{
  struct Case {
    const char* what;
    std::function<void(CActingDlg&)> act;
    INT_PTR result;
  };
  const Case cases[] = {
      {"the handler destroys the dialog", [](CActingDlg& dlg) { dlg.DestroyWindow(); }, -1},
      {"the handler ends the dialog, then destroys it",
       [](CActingDlg& dlg) {
         // The result given first has to survive the destruction, so 42 is returned and not -1.
         dlg.EndDialog(42);
         dlg.DestroyWindow();
       },
       42},
      {"the handler destroys the dialog's owner",
       [](CActingDlg& dlg) { ::DestroyWindow(dlg.GetOwner()->m_hWnd); }, -1},
  };
  for (const Case& c : cases) {
    // Each case gets a new owner, since one of them destroys it.
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CActingDlg dlg;
    dlg.act = c.act;
    ASSERT_TRUE(dlg.InitModalFromTemplate(ValueTemplate(), &owner));
    // Set up just before the loop starts, so that afterwards the test can tell whether the loop
    // ended by itself.
    testsupport::LoopBound bound;
    const INT_PTR r = dlg.DoModal();
    EXPECT_TRUE(bound.EndedByItself()) << c.what << ": the loop went on without its dialog";
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(dlg.m_hWnd, nullptr) << c.what;
    // The last case destroyed the owner, so there is a window to check and destroy only in the
    // others.
    if (owner.m_hWnd) {
      EXPECT_TRUE(owner.IsWindowEnabled()) << c.what;
      owner.DestroyWindow();
    }
  }
}

class COwnerFrame : public CWnd {
public:
  int refreshed = 0;
  void OnRefresh() { ++refreshed; }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerFrame, CWnd)
ON_COMMAND(ID_TOOLS_REFRESH_TEST, &COwnerFrame::OnRefresh)
END_MESSAGE_MAP()

TEST(CDialog, ModelessDialogRoutesCommandsToItsOwner)
{
  COwnerFrame owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  CDialog dlg;
  ASSERT_TRUE(dlg.CreateFromTemplate(ValueTemplate(), &owner));
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
  // The dialog has no handler for this command, so it goes on to the owner, whose message map
  // counts it. TRUE means that a handler was found on the way.
  EXPECT_TRUE(dlg.OnCmdMsg(ID_TOOLS_REFRESH_TEST, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(owner.refreshed, 1);
  // Control notifications stay with the dialog.
  EXPECT_FALSE(dlg.OnCmdMsg(IDC_VALUE, EN_CHANGE, nullptr, nullptr));
  EXPECT_EQ(dlg.GetDlgItem(IDC_VALUE)->GetDlgCtrlID(), IDC_VALUE);
  EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A dialog that makes controls of its own and deletes them while it handles WM_DESTROY, as
// dialogs commonly tidy up: one subclassed from the template, two created by the object.
class CTidyDlg : public CDialog {
public:
  std::vector<CWnd*> controls;

  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    // This object attaches to the edit that the template already made, so it adds no window. The
    // next two create windows of their own, with identifiers after IDC_VALUE to avoid a clash.
    auto* subclassed = new CEdit;
    subclassed->SubclassDlgItem(IDC_VALUE, this);
    controls.push_back(subclassed);
    auto* edit = new CEdit;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 40, 110, 60), this, IDC_VALUE + 1);
    controls.push_back(edit);
    auto* button = new CButton;
    button->Create(L"More", WS_CHILD | WS_VISIBLE, CRect(120, 10, 180, 30), this, IDC_VALUE + 2);
    controls.push_back(button);
    return TRUE;
  }

protected:
  // A parent gets WM_DESTROY while its child windows still exist, so each delete here meets a live
  // control. Clearing the list leaves no pointers to the deleted objects.
  afx_msg void OnDestroy()
  {
    for (CWnd* control : controls)
      delete control;
    controls.clear();
    CDialog::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTidyDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(CDialog, ControlsDeletedDuringTheDialogsDestroyFreeTheirState)
{
  // Taken as a baseline, so control states alive for other reasons do not disturb the count.
  const size_t before = platform::gui::LiveControlStates();
  {
    CTidyDlg dlg;
    ASSERT_TRUE(dlg.CreateFromTemplate(ValueTemplate()));
    ASSERT_EQ(dlg.controls.size(), 3u);
    EXPECT_EQ(platform::gui::LiveControlStates(), before + 5) << "three template items and two made controls";
    dlg.DestroyWindow();
    EXPECT_TRUE(dlg.controls.empty());
  }
  EXPECT_EQ(platform::gui::LiveControlStates(), before) << "every control window freed its state";
}

} // namespace
