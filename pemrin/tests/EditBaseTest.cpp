/*
 * Tests what the edits share whatever quantity they hold: locking, read-only state, focus and
 * selection on clicks, colours, enabling and binding to a dialog. A test opens a CEditsDlg through
 * OpenEdits, which loads its edits, then clicks or calls an edit and checks its window style, the
 * focus or its painted pixels. Locks, supervisor mode and pop-up mode belong to the shared
 * CQuantityUnits instance, so the tests set them there and the fixture puts the unit system back
 * afterwards.
 */
#include "pemrin/tests/EditTestSupport.h"

using namespace edittest;

namespace {

class EditBase : public EditFixture {
protected:
  static bool ReadOnly(const CWnd& edit) { return (edit.GetStyle() & ES_READONLY) != 0; }
  // The background a control paints, away from its text.
  static COLORREF Background(const CWnd& edit)
  {
    // A change of style or colour may only queue a repaint, so pending messages are handled before
    // the pixel is read.
    Pump();
    RECT r{};
    ::GetClientRect(edit.m_hWnd, &r);
    // The right and bottom of a client RECT lie one past the last pixel, so this point is just
    // inside the lower right corner.
    return dlgtest::ClientPixel(edit.m_hWnd, r.right - 3, r.bottom - 3);
  }
  static DWORD Selection(const CWnd& edit)
  {
    DWORD start = 0, end = 0;
    edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The start goes in the low word and the end in the high word.
    return MAKELONG(start, end);
  }
};

} // namespace

TEST_F(EditBase, LockSetUpTogglesTheLockAndReadOnlyWithoutMovingTheFocus)
{
  CEditsDlg* d = OpenEdits();
  CWnd* other = d->GetDlgItem(IDC_OTHER);
  // The focus is parked on another control so that a click that took it would show.
  other->SetFocus();
  Units().SetSupervisorDialogLockdownActive(true);
  // Round 0 clicks the three edits and locks them; round 1 clicks them again and unlocks them.
  for (int round = 0; round < 2; ++round) {
    for (const CWnd* edit : {static_cast<const CWnd*>(&d->hdist), static_cast<const CWnd*>(&d->plain),
                             static_cast<const CWnd*>(&d->name)}) {
      ClickOn(*edit);
      const bool locked = round == 0;
      EXPECT_EQ(Units().IsDialogCtrlLocked(d->m_hWnd, edit->GetDlgCtrlID()), locked) << edit->GetDlgCtrlID();
      EXPECT_EQ(ReadOnly(*edit), locked);
      EXPECT_EQ(::GetFocus(), other->m_hWnd) << "the focus does not move";
      // COLORREF keeps red in the low byte, so 0x0000FF is pure red.
      EXPECT_EQ(Background(*edit), locked ? 0x0000FF : 0xFFFFFF) << "locked shows red while locks are set up";
    }
  }
}

TEST_F(EditBase, ReadOnlyEditNeverLocks)
{
  CEditsDlg* d = OpenEdits();
  d->hdist.SetFocus();
  Units().SetSupervisorDialogLockdownActive(true);
  ClickOn(d->readOnly);
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, IDC_READONLY));
  EXPECT_TRUE(ReadOnly(d->readOnly));
  // Locked by other means, it unlocks on a click and stays read-only of its own.
  Units().LockDialogCtrl(d->m_hWnd, IDC_READONLY);
  ClickOn(d->readOnly);
  EXPECT_FALSE(Units().IsDialogCtrlLocked(d->m_hWnd, IDC_READONLY));
  d->readOnly.Refresh();
  EXPECT_TRUE(ReadOnly(d->readOnly));
  EXPECT_EQ(Background(d->readOnly), 0xBEBEBE);
}

TEST_F(EditBase, LockedEditIgnoresClicksUnlessTheSupervisorIsOn)
{
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) { dlg.hdist.m_value = 3.0; });
  Units().SetHorizontalDistance(hdist_Meters);
  Units().LockDialogCtrl(d->m_hWnd, IDC_HDIST);
  // The lock is recorded in the unit system by dialog and control id; the edit is refreshed before
  // its style and colour are checked against it.
  d->hdist.Refresh();
  EXPECT_TRUE(ReadOnly(d->hdist));
  EXPECT_EQ(Background(d->hdist), 0xBEBEBE) << "locked, outside lock set-up: grey";
  CWnd* other = d->GetDlgItem(IDC_OTHER);

  // Typing mode: the click does not even take the focus.
  other->SetFocus();
  ClickOn(d->hdist);
  EXPECT_EQ(::GetFocus(), other->m_hWnd);
  Units().SetSupervisorModeActive(true);
  ClickOn(d->hdist);
  EXPECT_TRUE(HasFocus(d->hdist)) << "the supervisor's click goes through";

  // Keypad mode: no keypad for the operator, one for the supervisor.
  other->SetFocus();
  Units().EnablePopUps(1);
  for (bool supervisor : {false, true}) {
    Units().SetSupervisorModeActive(supervisor);
    bool opened = false;
    // An open keypad keeps ClickOn from returning, so the scripted step has to close it from
    // inside its loop. With no keypad the active window is still the dialog, opened stays false
    // and nothing is pressed.
    m_script.Run({[&] {
      opened = Active() != d->m_hWnd;
      if (opened)
        PressKey(IDC_KEYPAD_CANCEL);
    }});
    ClickOn(d->hdist);
    Pump();
    EXPECT_EQ(opened, supervisor);
    // The step writes to opened by reference, so the script must end before this round's variable
    // goes out of scope.
    m_script.Stop();
  }
  EXPECT_EQ(d->hdist.m_value, 3.0);
}

TEST_F(EditBase, FirstClickSelectsAllAndTheSecondPlacesTheCaret)
{
  CEditsDlg* d = OpenEdits();
  d->plain.SetWindowText(L"123456");
  ClickOn(d->plain);
  EXPECT_TRUE(HasFocus(d->plain));
  EXPECT_EQ(Selection(d->plain), MAKELONG(0, 6));
  // A second click, away from the first (no double click), places the caret.
  RECT r{};
  ::GetClientRect(d->plain.m_hWnd, &r);
  // At x = 2 the click falls at the left edge of the text, so the caret lands before the first
  // digit and nothing is selected.
  dlgtest::Click(d->plain.m_hWnd, 2, r.bottom / 2);
  EXPECT_EQ(Selection(d->plain), MAKELONG(0, 0));
}

TEST_F(EditBase, OverrideColourPaintsTheGivenPair)
{
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) { dlg.hdist.m_value = 1234.0; });
  VU21Edit& edit = d->hdist;
  EXPECT_EQ(Background(edit), 0xFFFFFF);
  edit.OverrideColor(0xFFFFFF, 0x0000C0, true);
  EXPECT_EQ(edit.m_clrOverrideBk, 0x0000C0u);
  EXPECT_EQ(edit.m_clrOverrideText, 0xFFFFFFu);
  EXPECT_EQ(Background(edit), 0x0000C0);
  // The text is drawn in the override's white: no dark pixel anywhere.
  EXPECT_EQ(DarkPixels(edit.m_hWnd), 0);

  // DarkPixels counts pixels whose three channels sum to less than 180. The background 0x0000C0
  // sums to 192, so it is not counted itself, while black text would be.
  const HGDIOBJ brush = edit.m_brOverrideBk.m_hObject;
  edit.OverrideColor(0x00FF00, 0x0000C0, true);
  EXPECT_EQ(edit.m_brOverrideBk.m_hObject, brush) << "same background: the brush is kept";
  EXPECT_EQ(edit.m_clrOverrideText, 0x00FF00u);

  // Switching the override off ignores both colours passed: the background returns to white and
  // the text colour remains the 0x00FF00 of the last call.
  edit.OverrideColor(0x000000, 0x123456, false);
  EXPECT_EQ(edit.m_clrOverrideBk, 0xFFFFFFu);
  EXPECT_EQ(edit.m_clrOverrideText, 0x00FF00u) << "the text colour stays";
  EXPECT_EQ(Background(edit), 0xFFFFFF);
  EXPECT_GT(DarkPixels(edit.m_hWnd), 0) << "the value in the window-text colour";

  // A legend colour on a white background is still an override of the text colour.
  edit.OverrideColor(0x0000FF, 0xFFFFFF, true);
  EXPECT_EQ(DarkPixels(edit.m_hWnd), 0);
}

TEST_F(EditBase, EnableWindowActsOnTheRecordedDialogItem)
{
  VU21Edit unbound;
  unbound.EnableWindow(FALSE); // no dialog yet: nothing happens
  CEditsDlg* d = OpenEdits();
  EXPECT_EQ(d->plain.m_nCtrlID, IDC_PLAIN);
  EXPECT_EQ(d->plain.m_hDialog, d->m_hWnd);
  d->plain.EnableWindow(FALSE);
  EXPECT_FALSE(d->plain.IsWindowEnabled());
  EXPECT_EQ(Background(d->plain), 0xBEBEBE);
  d->plain.EnableWindow(TRUE);
  EXPECT_TRUE(d->plain.IsWindowEnabled());
  // Pointing the recorded id at another control shows that EnableWindow finds its target through
  // the dialog and id, not through the edit's own window handle.
  d->plain.m_nCtrlID = IDC_OTHER;
  d->plain.EnableWindow(FALSE);
  EXPECT_FALSE(d->GetDlgItem(IDC_OTHER)->IsWindowEnabled()) << "the item registered with the dialog";
  EXPECT_TRUE(d->plain.IsWindowEnabled());
}

TEST_F(EditBase, ExchangeWithoutAUnitSystemFailsBothWays)
{
  CEditsDlg* d = OpenEdits();
  d->hdist.m_value = 5.0;
  // One edit without units is enough to fail the whole exchange. hdist comes earlier in
  // DoDataExchange, so it has had its turn before the failure and must still hold 5.0.
  d->integer.SetUnits(nullptr);
  EXPECT_FALSE(d->UpdateData(FALSE));
  EXPECT_FALSE(d->UpdateData(TRUE));
  EXPECT_EQ(d->hdist.m_value, 5.0);
  d->integer.SetUnits(CQuantityUnits::Instance());
  EXPECT_TRUE(d->UpdateData(TRUE));
  d->name.SetUnits(nullptr);
  EXPECT_FALSE(d->UpdateData(TRUE)) << "also the text edits, which only read the pop-up mode from it";
}

TEST_F(EditBase, BindingSubclassesOnceAndLimitsTheText)
{
  CEditsDlg* d = OpenEdits();
  // FromHandlePermanent finds only objects attached to a window, with no temporary wrapper, so
  // getting the member back proves that the edit is subclassed.
  EXPECT_EQ(CWnd::FromHandlePermanent(d->GetDlgItem(IDC_HDIST)->m_hWnd), &d->hdist);
  EXPECT_EQ(d->hdist.GetLimitText(), 65u);
  EXPECT_EQ(d->name.GetLimitText(), 32u);
  EXPECT_EQ(d->description.GetLimitText(), 64u);
  EXPECT_TRUE(d->UpdateData(FALSE)) << "a second exchange binds nothing again";
  EXPECT_EQ(CWnd::FromHandlePermanent(d->GetDlgItem(IDC_HDIST)->m_hWnd), &d->hdist);
}

TEST_F(EditBase, EveryKindIsReadOnlyWhileLocked)
{
  CEditsDlg* d = OpenEdits();
  const int ids[] = {IDC_HDIST,     IDC_AREA,   IDC_INTEGER, IDC_BEARING,  IDC_VANGLE,      IDC_LATITUDE,
                     IDC_LONGITUDE, IDC_PGRADE, IDC_SIGNED,  IDC_NAMEEDIT, IDC_DESCRIPTION, IDC_PLAIN};
  for (int id : ids)
    Units().LockDialogCtrl(d->m_hWnd, id);
  EXPECT_TRUE(d->UpdateData(FALSE));
  for (int id : ids)
    EXPECT_TRUE(ReadOnly(*d->GetDlgItem(id))) << id;
  // Tabbing into a locked edit lets nothing be typed.
  d->latitude.SetFocus();
  Type(L"45");
  Tab();
  // No value was set before, so ignored typing leaves the value unset and the text at N/A.
  EXPECT_EQ(d->latitude.m_value, GEO_UNSET);
  EXPECT_EQ(Text(d->latitude), L"N/A");
  Units().UnlockAllDialogCtrls();
  EXPECT_TRUE(d->UpdateData(FALSE));
  for (int id : ids)
    EXPECT_FALSE(ReadOnly(*d->GetDlgItem(id))) << id;
}
