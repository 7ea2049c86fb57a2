// The surface transition settings (flags shown and written back, bits outside the dialog kept,
// distances refused), the point of interest offsets dialog (display texts, save on choosing
// another point, Reset, Delete), the bus sensor search option and the coloured static's brush.
#include "rigvane/dialogs/CanBusConfigDialog.h"
#include "rigvane/dialogs/ColorStatic.h"
#include "rigvane/dialogs/EditControlPointDlg.h"
#include "rigvane/dialogs/SurfaceTransitionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace machinedlgtest;
using sorviktxtest::ClickCentre;

// Drives the dialogs modally through queued steps: a test hands its steps to the script, DoModal
// runs them while the dialog is up, and the values they captured by reference are checked once it
// has returned. The steps must therefore be queued before DoModal, and one of them has to press OK
// or Cancel to end it. Message boxes raised on the way are collected in boxes. The fixture fixes
// the distance units for the length of a test, and its static helpers read and operate single
// controls. The colour static is tested without the fixture or a dialog.
class SmallSettingsDialogsTest : public MachineDialogsFixture {
protected:
  void SetUp() override
  {
    MachineDialogsFixture::SetUp();
    // The units object is shared by the whole process, so the settings found here are kept and put
    // back in TearDown. Metres make a typed 1.25 come back as a stored 1.25; with another unit the
    // expected numbers would not hold.
    m_h = CQuantityUnits::Instance()->HorizontalDistance();
    m_v = CQuantityUnits::Instance()->VerticalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(static_cast<units_VerticalDistance>(0));
  }
  void TearDown() override
  {
    // The units go back before the base fixture is taken down, the reverse of the order in SetUp.
    CQuantityUnits::Instance()->SetHorizontalDistance(m_h);
    CQuantityUnits::Instance()->SetVerticalDistance(m_v);
    MachineDialogsFixture::TearDown();
  }
  // Types into an edit as the user does: the edit takes the focus, then its text.
  static void TypeInto(CWnd& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id));
    // A failed ASSERT returns from this helper only; the calling step carries on with its next
    // line.
    ASSERT_NE(edit, nullptr);
    ClickCentre(edit);
    ::SetWindowTextW(edit, text);
  }
  // An indeterminate box counts as not checked, since the state is compared with BST_CHECKED
  // alone.
  static bool Checked(CWnd& page, UINT id)
  {
    return ::SendDlgItemMessageW(page.m_hWnd, static_cast<int>(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // IsWindowVisible also needs every parent window to be visible, so a control on a page behind
  // another tab reads as hidden. Callers activate the page's tab first.
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(Item(page, id)) != FALSE; }
  static std::wstring ComboText(CWnd& dlg, UINT id)
  {
    HWND combo = Item(dlg, id);
    const LRESULT at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL gives CB_ERR, which is -1; the empty string returned then
    // is what the cases use for "no entry".
    if (at < 0)
      return {};
    // CB_GETLBTEXT takes no buffer size, so an entry read here must fit in 127 characters and the
    // terminator.
    wchar_t text[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELENDOK a user's
  // choice would cause is sent by hand. Without it the dialog would not learn of the new choice.
  static void Choose(CWnd& dlg, UINT id, int item)
  {
    ::SendDlgItemMessageW(dlg.m_hWnd, static_cast<int>(id), CB_SETCURSEL, item, 0);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(Item(dlg, id)));
  }

private:
  units_HorizontalDistance m_h = hdist_Meters;
  units_VerticalDistance m_v = static_cast<units_VerticalDistance>(0);
};

// Opens the dialog on several flag words and presses OK without touching anything. As the dialog
// gets a pointer to the settings, the local struct shows directly what OK wrote. For 0x82 | 0x01 |
// 0x08, which is 0x8B, both boxes are ticked, the mode has its entry and the rows show; with
// neither 0x02 nor 0x80 set, the mode reads "Never".
TEST_F(SmallSettingsDialogsTest, SurfaceTransitionFlagsAreShownAndWrittenBack)
{
  const struct {
    std::uint32_t flags;
    bool autoSelect, forwards;
    const wchar_t* mode; // empty: no entry
    bool rowsShown;
  } cases[] = {
      {0x01, true, false, L"Never", false},
      {0x82 | 0x01 | 0x08, true, true, L"To previous/next surface only", true},
      // One of the two elevation bits without the other: no entry; OK keeps both as they were.
      {0x02, false, false, L"", false},
      {0x80 | 0x10, false, false, L"", false},
      // Bits the dialog does not know survive.
      {0x104 | 0x82 | 0x40, false, false, L"To previous/next surface only", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    SurfaceTransitionSettings settings{c.flags, 0.5, 2.0, 0.1, 0.2};
    CSurfaceTransitionsParentDlg dlg(&settings);
    bool autoSelect = false, forwards = true, rows = false;
    std::wstring mode;
    script.Run({[&] {
      autoSelect = Checked(*dlg.GeneralPage(), CSurfaceTransitionsGeneralDlg::kAutoSelect);
      forwards = Checked(*dlg.GeneralPage(), CSurfaceTransitionsGeneralDlg::kForwards);
      // The combo answers messages while its page is still behind the first tab, so the mode can
      // be read before the switch.
      mode = ComboText(*dlg.VerticalPage(), CSurfaceTransitionsVerticalDlg::kMode);
      // Visibility, unlike the mode, can be judged only on the active page, so the tab is switched
      // and pending messages are handled before the rows are looked at.
      dlg.Tabs().SetActiveTab(1);
      dlgtest::Pump();
      rows = Shown(*dlg.VerticalPage(), CSurfaceTransitionsVerticalDlg::kNext) &&
             Shown(*dlg.VerticalPage(), CSurfaceTransitionsVerticalDlg::kWindowLabel);
      Press(dlg.m_hWnd, CSurfaceTransitionsParentDlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(autoSelect, c.autoSelect);
    EXPECT_EQ(forwards, c.forwards);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(rows, c.rowsShown);
    EXPECT_EQ(settings.flags, c.flags) << "OK with unchanged values leaves the flags";
    EXPECT_TRUE(boxes.empty());
  }
}

// The second distance in the settings is dCheckDistance and opens as 2.0, so a refused entry must
// leave 2.0 behind. Zero is a real value: only a negative or an empty entry raises the box and
// keeps the dialog open.
TEST_F(SmallSettingsDialogsTest, SurfaceTransitionCheckDistanceZeroIsTakenNegativeOrEmptyRefused)
{
  const struct {
    const wchar_t* typed;
    bool accepted;
    double stored;
  } cases[] = {{L"0", true, 0.0}, {L"1.25", true, 1.25}, {L"-0.5", false, 2.0}, {L"", false, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The list of boxes belongs to the fixture and outlives a pass of the loop; without clearing
    // it the second refused case would count two boxes.
    boxes.clear();
    SurfaceTransitionSettings settings{0x82, 0.5, 2.0, 0.1, 0.2};
    CSurfaceTransitionsParentDlg dlg(&settings);
    bool stayed = false;
    script.Run({[&] {
                  TypeInto(*dlg.GeneralPage(), CSurfaceTransitionsGeneralDlg::kCheckDistance, c.typed);
                  Press(dlg.m_hWnd, CSurfaceTransitionsParentDlg::kOk);
                },
                [&] {
                  // After an accepted value the window may be gone already, so this step looks
                  // before it presses. After a refused one it has to press Cancel, or DoModal
                  // would not return.
                  stayed = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  if (stayed)
                    Press(dlg.m_hWnd, CSurfaceTransitionsParentDlg::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_DOUBLE_EQ(settings.dCheckDistance, c.stored);
    if (!c.accepted) {
      EXPECT_TRUE(stayed);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Null value not allowed");
      // The mask keeps the icon bits of the message box type and drops the button bits.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
  }
}

// OK handles the pages in turn, the General page first. That page passes, because dCheckDistance
// is set, and writes its flags; the unset proximities are then refused although "Never" hides
// their rows. Cancel does not undo what was already written.
TEST_F(SmallSettingsDialogsTest, NeverWithEmptyHiddenProximitiesIsRefusedAfterTheGeneralValuesAreStored)
{
  SurfaceTransitionSettings settings{0x82 | 0x200, GEO_UNSET, 2.0, GEO_UNSET, GEO_UNSET};
  CSurfaceTransitionsParentDlg dlg(&settings);
  bool rowsHidden = false;
  script.Run({[&] {
                ::SendDlgItemMessageW(dlg.GeneralPage()->m_hWnd, CSurfaceTransitionsGeneralDlg::kForwards, BM_SETCHECK,
                                      BST_CHECKED, 0);
                // The Vertical page must be the active one, otherwise the row would read as hidden
                // whatever the mode is and rowsHidden would prove nothing.
                dlg.Tabs().SetActiveTab(1);
                dlgtest::Pump();
                Choose(*dlg.VerticalPage(), CSurfaceTransitionsVerticalDlg::kMode, 0);
                rowsHidden = !Shown(*dlg.VerticalPage(), CSurfaceTransitionsVerticalDlg::kPrevious);
                Press(dlg.m_hWnd, CSurfaceTransitionsParentDlg::kOk);
              },
              [&] { Press(dlg.m_hWnd, CSurfaceTransitionsParentDlg::kCancel); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(rowsHidden);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  // The flags open as 0x282 and end as 0x28A: ticking the box added 0x08, while 0x82 is still
  // there because choosing "Never" was not written.
  EXPECT_EQ(settings.flags, 0x82u | 0x200u | 0x08u) << "the General page's values are stored, the mode is not";
}

// The text and the id are fixed values with no part in the editing, so a test can tell whether the
// dialog hands them back unchanged.
ControlPointRecord Record(const wchar_t* group, const wchar_t* name, double right, double ahead, double above)
{
  ControlPointRecord record;
  record.strGroup = group;
  record.strName = name;
  record.strText = L"kept";
  record.nId = 42;
  record.dOffsetRight = right;
  record.dOffsetAhead = ahead;
  record.dOffsetAbove = above;
  return record;
}

std::vector<ControlPointRecord> ReadBack(CEditControlPointDlg& dlg)
{
  std::vector<ControlPointRecord> records;
  ControlPointRecord record;
  // The first call passes restart as true to begin at the first record, later calls pass false to
  // move on, and a false result ends the loop. One record object is refilled each time, and
  // push_back copies it.
  for (bool restart = true; dlg.GetNextRecord(record, restart); restart = false)
    records.push_back(record);
  return records;
}

// The typed value is followed by choosing the other point and then OK, without going back to the
// first. A 0.25 in record 0 thus comes from the save made on the change, and the -1.0 in record 1
// shows that the typed value did not spill into the newly chosen point.
TEST_F(SmallSettingsDialogsTest, ControlPointOffsetsAreSavedWhenAnotherPointIsChosen)
{
  CEditControlPointDlg dlg;
  dlg.AddRecord(Record(L"Blade", L"Tip", 1.0, 2.0, 3.0));
  dlg.AddRecord(Record(L"", L"Rear", -1.0, -2.0, -3.0));
  std::vector<std::wstring> listed;
  std::wstring startRight;
  script.Run({[&] {
    HWND combo = Item(dlg, CEditControlPointDlg::kPoint);
    for (int i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[64] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      listed.push_back(text);
    }
    // Read before anything is typed, to catch the offset the dialog opens with.
    startRight = Text(Item(dlg, CEditControlPointDlg::kRight));
    TypeInto(dlg, CEditControlPointDlg::kRight, L"0.25");
    Choose(dlg, CEditControlPointDlg::kPoint, 1);
    Press(dlg.m_hWnd, CEditControlPointDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The group and the name are joined by a colon; an empty group leaves the name alone, with no
  // separator.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Blade: Tip", L"Rear"}));
  // Finding the text at position 0 with rfind is a starts-with test, so further decimals or a unit
  // after "1.0" do not matter.
  EXPECT_EQ(startRight.rfind(L"1.0", 0), 0u) << "the edits start with the first record";
  const auto records = ReadBack(dlg);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_DOUBLE_EQ(records[0].dOffsetRight, 0.25);
  EXPECT_DOUBLE_EQ(records[0].dOffsetAhead, 2.0);
  EXPECT_DOUBLE_EQ(records[1].dOffsetRight, -1.0);
  EXPECT_DOUBLE_EQ(records[1].dOffsetAbove, -3.0);
  EXPECT_EQ(std::wstring(records[1].strText.GetString()), L"kept");
  EXPECT_EQ(records[1].nId, 42);
}

// The ahead offset goes from the typed 9 back to 2.0 on Reset and to 0.0 on Delete, when the list
// is empty too. Neither figure is stored: the record still holds 2.0 after OK.
TEST_F(SmallSettingsDialogsTest, ControlPointResetDropsTypedValuesAndDeleteMarksTheRecord)
{
  CEditControlPointDlg dlg;
  dlg.AddRecord(Record(L"Blade", L"Tip", 1.0, 2.0, 3.0));
  std::wstring afterReset, afterDelete;
  // Starts at -1 because 0 is the expected count, so a count that was never taken cannot pass.
  LRESULT entries = -1;
  script.Run({[&] {
    TypeInto(dlg, CEditControlPointDlg::kAhead, L"9");
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(CEditControlPointDlg::kReset, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(dlg, CEditControlPointDlg::kReset)));
    afterReset = Text(Item(dlg, CEditControlPointDlg::kAhead));
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(CEditControlPointDlg::kDelete, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(dlg, CEditControlPointDlg::kDelete)));
    entries = ::SendDlgItemMessageW(dlg.m_hWnd, CEditControlPointDlg::kPoint, CB_GETCOUNT, 0, 0);
    afterDelete = Text(Item(dlg, CEditControlPointDlg::kAhead));
    Press(dlg.m_hWnd, CEditControlPointDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(afterReset.rfind(L"2.0", 0), 0u) << std::string(afterReset.begin(), afterReset.end());
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(afterDelete.rfind(L"0.0", 0), 0u);
  const auto records = ReadBack(dlg);
  ASSERT_EQ(records.size(), 1u);
  // A deleted record stays in the sequence with bRemoved set, which lets the caller learn which
  // one was deleted.
  EXPECT_TRUE(records[0].bRemoved);
  EXPECT_DOUBLE_EQ(records[0].dOffsetAhead, 2.0) << "the deleted record's typed values are not saved";
}

// The box opens ticked, and its state is handed out through m_onFindAllRead on OK but not on
// Cancel.
TEST_F(SmallSettingsDialogsTest, SensorSearchOptionIsSetAndReadBeforeTheDialogEnds)
{
  for (UINT button : {CCanBusConfigDialog::kOk, CCanBusConfigDialog::kCancel}) {
    SCOPED_TRACE(button);
    CCanBusConfigDialog dlg;
    // Three states: -1 means the callback never ran, 0 that it reported an unticked box, 1 a
    // ticked one. A plain bool could not tell Cancel from an unticked box.
    int read = -1;
    dlg.m_onFindAllRead = [&](bool findAll) { read = findAll ? 1 : 0; };
    bool checked = false;
    std::wstring text;
    script.Run({[&] {
      checked = Checked(dlg, CCanBusConfigDialog::kFindAll);
      text = Text(Item(dlg, CCanBusConfigDialog::kFindAll));
      Press(dlg.m_hWnd, button);
    }});
    const INT_PTR result = dlg.DoModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(text, L"Find all sensors");
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CCanBusConfigDialog)));
    if (button == CCanBusConfigDialog::kOk) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(read, 1);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(read, -1);
    }
  }
}

// The label never gets a window; colours and brush work on the bare object. Asking for the brush
// after each colour change makes the object give out three in turn, of which the last alone may
// stay alive.
TEST(ColorStaticTest, DefaultColoursAndOneBrushInTheLastColour)
{
  CColorStatic label;
  EXPECT_EQ(label.BkColor(), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(label.TextColor(), 0u);
  const HBRUSH first = label.Brush();
  ASSERT_NE(first, nullptr);
  label.SetBkColor(RGB(10, 20, 30));
  const HBRUSH second = label.Brush();
  label.SetBkColor(RGB(200, 100, 50));
  const HBRUSH third = label.Brush();
  // GetObject returns 0 for a handle that no longer names a GDI object, which is how a deleted
  // brush is recognised here.
  LOGBRUSH info{};
  // A freed handle's number may come back for a later object; only the others must be dead.
  for (HBRUSH old : {first, second}) {
    if (old != third) {
      EXPECT_EQ(::GetObjectW(old, sizeof info, &info), 0) << "an earlier brush is still alive";
    }
  }
  ASSERT_NE(::GetObjectW(third, sizeof info, &info), 0);
  EXPECT_EQ(info.lbColor, RGB(200, 100, 50));
  label.SetTextColor(RGB(255, 0, 0));
  EXPECT_EQ(label.TextColor(), RGB(255, 0, 0));
}

} // namespace
