// The supervisor lock on the combo box, check box and radio button, by real clicks: lock set-up
// toggles the lock without changing the control, a locked control refuses clicks (the combo and
// the check box let the supervisor through), the colours show the lock, and a double click
// changes a control once.
#include "pemrin/Edit.h"
#include "pemrin/tests/ControlsTestSupport.h"

using namespace controlstest;

namespace {

class ControlLock : public ControlsFixture {};

bool Locked(CControlsDlg& d, int id)
{
  return CQuantityUnits::Instance()->IsDialogCtrlLocked(d.m_hWnd, static_cast<UINT>(id));
}

BOOL Checked(HWND button)
{
  return static_cast<BOOL>(::SendMessageW(button, BM_GETCHECK, 0, 0));
}

// The background pixel at the right end of a button (beside its text).
COLORREF Background(HWND button)
{
  RECT r{};
  ::GetClientRect(button, &r);
  return dlgtest::ClientPixel(button, r.right - 2, r.bottom / 2);
}

// Counts the pixels of a button's label (right of its check mark or dot) that are dark (normal
// text) and those in the system's grey text colour.
struct TextLook {
  int dark = 0;
  int grey = 0;
};
TextLook Label(HWND button)
{
  const ScreenReader screen;
  RECT r{};
  ::GetClientRect(button, &r);
  const COLORREF greyText = ::GetSysColor(COLOR_GRAYTEXT);
  auto near = [](int a, int b) { return a - b < 16 && b - a < 16; };
  TextLook look;
  for (int y = 1; y < r.bottom - 1; ++y)
    for (int x = 18; x < r.right - 1; ++x) {
      const COLORREF c = screen.At(button, x, y);
      look.dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 60;
      look.grey += near(GetRValue(c), GetRValue(greyText)) && near(GetGValue(c), GetGValue(greyText)) &&
                   near(GetBValue(c), GetBValue(greyText));
    }
  return look;
}

} // namespace

TEST_F(ControlLock, SetUpClicksToggleTheLockWithoutChangingTheControl)
{
  CControlsDlg* d = OpenControls([](CControlsDlg& dlg) {
    dlg.combo.AddString(L"Blade", 0, 0);
    dlg.combo.AddString(L"Bucket", 0, 0);
    dlg.combo.SetCurSel(0);
  });
  Units().SetSupervisorDialogLockdownActive(true);
  struct Case {
    int id;
    const char* what;
  };
  for (const Case c : {Case{IDC_COMBO, "combo"}, Case{IDC_CHECK, "check box"}, Case{IDC_RADIO1, "radio"}}) {
    SCOPED_TRACE(c.what);
    HWND control = ::GetDlgItem(d->m_hWnd, c.id);
    ClickCentre(control, -8);
    EXPECT_TRUE(Locked(*d, c.id));
    ClickCentre(control, 8);
    EXPECT_FALSE(Locked(*d, c.id));
  }
  EXPECT_EQ(Checked(d->check.m_hWnd), BST_UNCHECKED);
  EXPECT_EQ(Checked(d->left.m_hWnd), BST_UNCHECKED);
  EXPECT_EQ(d->combo.GetCurSel(), 0);
  EXPECT_FALSE(d->combo.GetDroppedState()) << "the list did not open";
}

TEST_F(ControlLock, LockedControlsRefuseClicksAndTheSupervisorGetsThroughTheCheckBox)
{
  CControlsDlg* d = OpenControls();
  for (int id : {IDC_CHECK, IDC_RADIO1})
    Units().LockDialogCtrl(d->m_hWnd, static_cast<UINT>(id));
  ClickCentre(d->check.m_hWnd);
  ClickCentre(d->left.m_hWnd);
  EXPECT_EQ(Checked(d->check.m_hWnd), BST_UNCHECKED);
  EXPECT_EQ(Checked(d->left.m_hWnd), BST_UNCHECKED);

  Units().SetSupervisorModeActive(true);
  ClickCentre(d->check.m_hWnd, 8);
  ClickCentre(d->left.m_hWnd, 8);
  EXPECT_EQ(Checked(d->check.m_hWnd), BST_CHECKED) << "the supervisor may change a locked check box";
  EXPECT_EQ(Checked(d->left.m_hWnd), BST_UNCHECKED) << "a locked radio button takes no click at all";
}

TEST_F(ControlLock, LockedComboIsDisabledUnderItsOverlay)
{
  CControlsDlg* d = OpenControls([](CControlsDlg& dlg) {
    dlg.combo.AddString(L"Blade", 0, 0);
    dlg.combo.AddString(L"Bucket", 0, 0);
    dlg.combo.SetCurSel(1);
  });
  Units().SetSupervisorDialogLockdownActive(true);
  ClickCentre(d->combo.m_hWnd);
  Units().SetSupervisorDialogLockdownActive(false);
  ASSERT_TRUE(Locked(*d, IDC_COMBO));
  EXPECT_FALSE(d->combo.IsWindowEnabled());
  VU21Edit* overlay = d->combo.OverlayEdit();
  ASSERT_NE(overlay->m_hWnd, nullptr);
  EXPECT_TRUE(overlay->IsWindowVisible());
  EXPECT_EQ(Text(overlay->m_hWnd), L"Bucket");
  EXPECT_TRUE(overlay->GetStyle() & ES_READONLY);
  EXPECT_FALSE(overlay->GetStyle() & WS_TABSTOP);
  EXPECT_EQ(overlay->m_nCtrlID, IDC_COMBO);
  d->combo.SetCurSel(0);
  EXPECT_EQ(Text(overlay->m_hWnd), L"Blade") << "the overlay follows the selection";

  d->combo.EnableWindow(TRUE);
  EXPECT_FALSE(d->combo.IsWindowEnabled()) << "still locked";

  // In lock set-up the click lands on the overlay, which unlocks the combo under it.
  Units().SetSupervisorDialogLockdownActive(true);
  ClickCentre(d->combo.m_hWnd);
  Units().SetSupervisorDialogLockdownActive(false);
  EXPECT_FALSE(Locked(*d, IDC_COMBO));
  EXPECT_TRUE(d->combo.IsWindowEnabled()) << "unlocking enables it through Refresh";
  EXPECT_FALSE(overlay->IsWindowVisible());
  EXPECT_FALSE(overlay->GetStyle() & ES_READONLY);
}

TEST_F(ControlLock, LockColoursAreRedInSetUpAndGreyTextOutside)
{
  CControlsDlg* d = OpenControls();
  for (int id : {IDC_CHECK, IDC_RADIO1})
    Units().LockDialogCtrl(d->m_hWnd, static_cast<UINT>(id));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  for (HWND button : {d->check.m_hWnd, d->left.m_hWnd}) {
    SCOPED_TRACE(button == d->check.m_hWnd ? "check box" : "radio");
    Units().SetSupervisorDialogLockdownActive(true);
    ::InvalidateRect(button, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Background(button), RGB(255, 0, 0));

    Units().SetSupervisorDialogLockdownActive(false);
    ::InvalidateRect(button, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Background(button), face);
    const TextLook locked = Label(button);
    EXPECT_GT(locked.grey, 0);
    EXPECT_EQ(locked.dark, 0) << "the label is grey";
  }
  // Unlocked: the label is in the normal dark text colour.
  HWND right = d->right.m_hWnd;
  EXPECT_GT(Label(right).dark, 0);
  EXPECT_EQ(Background(right), face);
}

TEST_F(ControlLock, DoubleClickChangesTheControlOnce)
{
  CControlsDlg* d = OpenControls();
  for (HWND button : {d->check.m_hWnd, d->left.m_hWnd}) {
    RECT r{};
    ::GetClientRect(button, &r);
    const POINT p = dlgtest::Screen(button, r.right / 2, r.bottom / 2);
    platform::gui::InjectClick(p.x, p.y);
    platform::gui::InjectClick(p.x, p.y);
    Pump();
  }
  EXPECT_EQ(Checked(d->check.m_hWnd), BST_CHECKED) << "toggled once, not back";
  EXPECT_EQ(Checked(d->left.m_hWnd), BST_CHECKED);
  d->UpdateData(TRUE);
  EXPECT_EQ(d->checked, 1);
  EXPECT_EQ(d->radio, 0);
}

TEST_F(ControlLock, ExchangeRecordsTheDialogAndFailsWithoutAUnitSystem)
{
  CControlsDlg* d = OpenControls();
  EXPECT_EQ(d->check.m_hDialog, d->m_hWnd);
  EXPECT_EQ(d->check.m_nCtrlID, IDC_CHECK);
  EXPECT_EQ(d->right.m_nCtrlID, static_cast<UINT>(IDC_RADIO2));
  EXPECT_EQ(d->combo.m_hDialog, d->m_hWnd);
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    d->combo.m_pUnits = which == 0 ? nullptr : CQuantityUnits::Instance();
    d->check.m_pUnits = which == 1 ? nullptr : CQuantityUnits::Instance();
    d->left.m_pUnits = which == 2 ? nullptr : CQuantityUnits::Instance();
    EXPECT_FALSE(d->UpdateData(FALSE));
    EXPECT_FALSE(d->UpdateData(TRUE));
  }
  d->left.m_pUnits = CQuantityUnits::Instance();
  EXPECT_TRUE(d->UpdateData(TRUE));
}
