/*
 * Checks the locks that CQuantityUnits keeps on dialog controls and menu items, and the run-time
 * class and background colour of the generic dialog. A control lock is given by window handle but
 * filed under the dialog's template id, so it holds for other open dialogs of the same template.
 * Menu locks are a separate list, sorted and without duplicates. The tests share one
 * CQuantityUnits instance, so the test that locks menu items clears them before and after.
 */
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/SysColors.h"

using namespace dlgtest;

namespace {

// A plain framework dialog on the same template.
class CPlainDlg : public CDialog {
public:
  CPlainDlg() : CDialog(IDD_SAMPLE) {}
};

class SupervisorLock : public DialogFixture {
protected:
  CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }
};

} // namespace

TEST_F(SupervisorLock, DialogsAreRecognisedByTheirTemplateId)
{
  CSampleDlg* a = Open(IDD_SAMPLE);
  CSampleDlg* b = Open(IDD_SAMPLE);
  CSampleDlg* other = Open(IDD_OTHER);
  EXPECT_EQ(a->GetTemplateId(), static_cast<UINT>(IDD_SAMPLE));
  EXPECT_TRUE(CWnd::FromHandle(a->m_hWnd)->IsKindOf(RUNTIME_CLASS(VU21GenericDlg)));

  Units().LockDialogCtrl(a->m_hWnd, IDC_ACTION);
  EXPECT_TRUE(Units().IsDialogCtrlLocked(b->m_hWnd, IDC_ACTION)) << "same template, same locks";
  EXPECT_FALSE(Units().IsDialogCtrlLocked(other->m_hWnd, IDC_ACTION)) << "same control id, other dialog";
  EXPECT_TRUE(Units().IsDialogCtrlLockedById(IDD_SAMPLE, IDC_ACTION));
}

TEST_F(SupervisorLock, OtherWindowsHaveNoLocks)
{
  // Uses the same template as the sample dialog, so only its class can tell the two apart.
  CPlainDlg plain;
  ASSERT_TRUE(plain.Create(IDD_SAMPLE));
  HWND bare =
      ::CreateWindowExW(0, L"STATIC", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (HWND h : {plain.m_hWnd, bare, static_cast<HWND>(nullptr)}) {
    Units().LockDialogCtrl(h, IDC_ACTION);
    EXPECT_FALSE(Units().IsDialogCtrlLocked(h, IDC_ACTION));
  }
  EXPECT_TRUE(Units().LockedDialogCtrls().empty()) << "lock ignored foreign windows";
  ::DestroyWindow(bare);
  plain.DestroyWindow();
}

TEST_F(SupervisorLock, UnlockRemovesEveryOccurrenceAndTheEntry)
{
  CSampleDlg* d = Open();
  Units().LockDialogCtrl(d->m_hWnd, 1001);
  Units().LockDialogCtrl(d->m_hWnd, 1001);
  Units().LockDialogCtrl(d->m_hWnd, 1300);
  // The control was locked twice, and one unlock must clear both.
  Units().UnlockDialogCtrl(d->m_hWnd, 1001);
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, 1001));
  EXPECT_TRUE(Units().IsDialogCtrlLocked(d->m_hWnd, 1300));
  Units().UnlockDialogCtrl(d->m_hWnd, 1300);
  // With its last control unlocked, the template's entry itself has to go, not stay behind empty.
  EXPECT_EQ(Units().LockedDialogCtrls().count(IDD_SAMPLE), 0u);
}

TEST_F(SupervisorLock, UnlockAllLeavesMenuLocks)
{
  CSampleDlg* d = Open();
  Units().UnlockAllMenuItems();
  Units().LockMenuItem(300);
  Units().LockMenuItem(100);
  Units().LockMenuItem(300);
  EXPECT_EQ(Units().LockedMenuItems(), (std::vector<UINT>{100, 300}));
  Units().LockDialogCtrl(d->m_hWnd, 1001);
  Units().UnlockAllDialogCtrls();
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, 1001));
  EXPECT_TRUE(Units().IsMenuItemLocked(100));
  Units().UnlockAllMenuItems();
}

TEST_F(SupervisorLock, DynamicCreationAndBackgroundColour)
{
  CObject* made = RUNTIME_CLASS(VU21GenericDlg)->CreateObject();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(VU21GenericDlg)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CDialog)));
  // An object made through the run-time class was given no template, so its id is 0.
  EXPECT_EQ(static_cast<VU21GenericDlg*>(made)->GetTemplateId(), 0u);
  delete made;
  EXPECT_EQ(VU21GenericDlg::GetBkColor(), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(SupervisorLock, BackgroundColourFollowsTheSystemColour)
{
  const INT face = COLOR_BTNFACE;
  // Kept to be put back at the end, as SetSysColors changes the colour beyond this test.
  const COLORREF original = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF changed = RGB(12, 34, 56);
  ASSERT_TRUE(::SetSysColors(1, &face, &changed));
  EXPECT_EQ(VU21GenericDlg::GetBkColor(), changed);
  ::SetSysColors(1, &face, &original);
}
