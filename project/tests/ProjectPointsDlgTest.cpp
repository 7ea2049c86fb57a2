// The project points dialog and its point editor on the headless screen: the sort key following
// the heading clicks, the sort texts and comparisons, rows chosen with clicks changing the
// selection set, and New, Edit and Delete through the editor and the confirmation.
#include "project/ProjectPointsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/DesignDialogIds.h"
#include "project/EditPointDlg.h"
#include "project/PointList.h"
#include "project/QJ3File.h"
#include "project/tests/DialogHost.h"
#include "project/tests/QJ3TestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/ZoneGuard.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using qj3_test::AddGridPoint;

using dlgtest::Active;
using dlgtest::AllTexts;
using dlgtest::Press;
using dlgtest::Type;
using dlgtest::VisibleItem;

// Fixture for the tests that need a window. It sets up two layers and three points, opens the
// dialog over that project, drives it with clicks or list notifications, and then compares the
// table's texts and the project's own state with what is expected.
class ProjectPoints : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Constructed before the unit settings are changed and reset at the end of TearDown, so its
    // lifetime spans both the changes and the dialog that displays values in those units.
    m_units.emplace();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->EnablePopUps(0);
    units->SetHorizontalDistance(static_cast<units_HorizontalDistance>(0)); // metres
    units->SetVerticalDistance(static_cast<units_VerticalDistance>(0));
    m_kerbs = m_project.CreateNewLayer(CString(L"Kerbs"), 4, nullptr, nullptr);
    m_walls = m_project.CreateNewLayer(CString(L"Walls"), 5, nullptr, nullptr);
    // The three ordinates rise together from point to point, so ascending order by any of them is
    // 10, 9, A2. Ascending order by name is 9, 10, A2, which lets a test tell the two sorts apart.
    AddGridPoint(m_project, m_kerbs, 100, 200, 10, L"10");
    AddGridPoint(m_project, m_kerbs, 101, 201, 11, L"9");
    AddGridPoint(m_project, m_walls, 102, 202, 12, L"A2");
  }
  void TearDown() override
  {
    // The script is stopped first, so that no leftover step can act on a window that is being
    // taken down.
    m_script.Stop();
    // Null when a test never opened a dialog or has already deleted it itself. A dialog whose
    // Create failed has no window but must still be deleted.
    if (m_dialog) {
      if (m_dialog->m_hWnd)
        m_dialog->DestroyWindow();
      delete m_dialog;
    }
    dlgtest::Pump();
    DialogFixture::TearDown();
    m_units.reset();
  }

  // Hands back the dialog even when Create fails, so callers check m_hWnd before going on. The
  // pointer is overwritten without a look at the old one: a test that opens twice must destroy and
  // delete the first dialog itself.
  CProjectPointsDlg* Open(qjfile_eSelectionSet set, bool multiple)
  {
    m_dialog = new CProjectPointsDlg(&m_project, set, multiple, nullptr);
    if (m_dialog->Create()) {
      m_dialog->ShowWindow(SW_SHOW);
      m_dialog->SetActiveWindow();
      dlgtest::Pump();
    }
    return m_dialog;
  }

  // Clicks a heading of the table (column counted from 1).
  void ClickHeading(int column)
  {
    // Header items count from 0, so heading 4 is item 3. The click goes to the middle of the
    // heading, away from the dividers at its edges, where a drag would resize a column.
    CHeaderCtrl* header = m_dialog->m_list.GetHeaderCtrl();
    RECT r{};
    header->GetItemRect(column - 1, &r);
    dlgtest::Click(header->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Clicks a row of the table.
  void ClickRow(int row)
  {
    // A row's bounds span all the columns and can be wider than the list, so the click goes 20
    // pixels in from the left edge instead of to the centre, which could lie out of view.
    RECT r{};
    m_dialog->m_list.GetItemRect(row, &r, LVIR_BOUNDS);
    dlgtest::Click(m_dialog->m_list.m_hWnd, r.left + 20, (r.top + r.bottom) / 2);
  }
  // For a button that opens a modal window, m_script.Run must come first: the script's steps
  // answer that window while it is up, and the checks after this call rely on it having closed.
  void PressButton(int id)
  {
    Press(VisibleItem(m_dialog->m_hWnd, id));
    dlgtest::Pump();
  }
  // Texts of one column, counted from 1 as in ClickHeading, from the top row down. The result
  // therefore shows the current sort order.
  std::vector<std::wstring> Column(int column)
  {
    std::vector<std::wstring> texts;
    for (int row = 0; row < m_dialog->m_list.GetItemCount(); ++row)
      texts.push_back(m_dialog->m_list.GetItemText(row, column - 1).GetString());
    return texts;
  }
  // Names come in project order, by layer and then by point within the layer, whatever the table's
  // sorting or the order of the clicks. It reads the project, not the list's highlighting.
  std::vector<std::wstring> SelectedNames(qjfile_eSelectionSet set)
  {
    std::vector<std::wstring> names;
    for (std::uint16_t l = 0; l < m_project.NumberOfLayers(); ++l)
      for (std::uint32_t p = 0; p < m_project.NumberOfPoints(l, 0); ++p)
        if (m_project.PointIsSelected(l, p, set))
          names.push_back(m_project.PointName(l, p));
    return names;
  }

  CQJ3File m_project;
  std::uint16_t m_kerbs = 0, m_walls = 0;
  // Owned by the fixture and deleted in TearDown, while the project it points to still exists.
  CProjectPointsDlg* m_dialog = nullptr;
  testsupport::ModalScript m_script;
  std::optional<dlgtest::KeptUnits> m_units;
};

TEST(ProjectPointsSort, NamesByNumberOrdinatesWithinAMillimetreTimesAsNumbers)
{
  // The keys are the table's column numbers; CompareValues takes pointers to strings, hence the
  // two locals.
  const auto cmp = [](int key, const wchar_t* a, const wchar_t* b) {
    const CString x(a), y(b);
    return CProjectPointsDlg::CompareValues(key, &x, &y);
  };
  // As texts "10" would come before "9", because '1' sorts before '9'.
  EXPECT_LT(cmp(1, L"9", L"10"), 0) << "by number";
  EXPECT_LT(cmp(1, L"10", L"A2"), 0) << "against a name without a number: as texts";
  // Key -1 gives the same result as key 1, so the caller has to reverse the order itself for a
  // descending sort.
  EXPECT_LT(cmp(-1, L"9", L"10"), 0) << "the key's sign is the table's business";
  EXPECT_EQ(cmp(2, L"kerb", L"KERB"), 0);
  // 0.4 mm apart counts as equal; the next check, 2 mm apart, does not.
  EXPECT_EQ(cmp(5, L"100.0004", L"100.0000"), 0);
  EXPECT_GT(cmp(5, L"100.0020", L"100.0000"), 0);
  // Column 4 displays a formatted date, but is compared by milliseconds. These 13-digit values
  // exceed 32 bits and differ only in the last digit.
  EXPECT_LT(cmp(4, L"1700000000000", L"1700000000001"), 0);
  EXPECT_EQ(cmp(4, L"1700000000000", L"1700000000000"), 0);
}

TEST(ProjectPointsSort, OrdinatesKiloMetresApartCompareByTheirSign)
{
  // Ordinates of one site lie thousands of metres apart: their difference in millimetres does
  // not fit in an int, and the comparison must still tell which is larger.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
  };
  // In each pair the first value is the smaller. 100 against 5000000 differs by 4,999,900,000 mm,
  // beyond the int limit of 2,147,483,647. The pair ending in 2147.484 differs by only 2,147,484
  // mm, but by 2,147,484,000 millionths of a metre, just past that limit.
  const Case cases[] = {
      {L"100.000", L"5000000.000"},    {L"-3000.000", L"3000.000"},       {L"0.000", L"2147.484"},
      {L"600000.000", L"4000000.000"}, {L"-9000000.000", L"9000000.000"},
  };
  for (const int key : {5, 6, 7})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "key " << key << ": " << c.a << " against " << c.b);
      const CString x(c.a), y(c.b);
      // Checked both ways round, so a comparison that gave one sign regardless of the order of its
      // arguments would fail.
      EXPECT_LT(CProjectPointsDlg::CompareValues(key, &x, &y), 0);
      EXPECT_GT(CProjectPointsDlg::CompareValues(key, &y, &x), 0);
    }
}

TEST_F(ProjectPoints, OrdinateColumnsPlaceAPointFarAwayAtTheirEnd)
{
  // Larger than the others in all three ordinates, so one expected order serves for the three
  // columns.
  AddGridPoint(m_project, m_walls, 4000000, 3000000, 5000, L"Far");
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  for (const int column : {5, 6, 7}) {
    SCOPED_TRACE(testing::Message() << "column " << column);
    // The ordinate headings lie beyond the dialog's width: the list's click is sent as it reports it.
    NMLISTVIEW click{};
    click.hdr.hwndFrom = m_dialog->m_list.m_hWnd;
    click.hdr.idFrom = IDC_DESIGN_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    // Subitems count from 0: column 5 is sent as 4 and must come back as sort key 5.
    click.iSubItem = column - 1;
    ::SendMessageW(m_dialog->m_hWnd, WM_NOTIFY, IDC_DESIGN_LIST, reinterpret_cast<LPARAM>(&click));
    // The first click on a new column sorts it ascending; the same notification sent again only
    // turns the sign, 5 to -5.
    ASSERT_EQ(m_dialog->SortKey(), column);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"10", L"9", L"A2", L"Far"}));
    ::SendMessageW(m_dialog->m_hWnd, WM_NOTIFY, IDC_DESIGN_LIST, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(m_dialog->SortKey(), -column);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Far", L"A2", L"9", L"10"}));
  }
}

// A project can hold a point whose ordinate is no number (its file keeps the value as written).
// Sorting by that ordinate orders every other point, the odd one after them; compared as equal
// to every number, it left the point listed after it at the end.
TEST_F(ProjectPoints, APointWithoutANumberForAnOrdinateSortsAfterTheOthers)
{
  // A NaN is neither less than nor greater than any number, so plain < and > tests cannot place
  // it.
  const double none = std::numeric_limits<double>::quiet_NaN();
  AddGridPoint(m_project, m_walls, none, none, none, L"Odd");
  // Added after Odd yet smallest in all three ordinates, so it has to move past Odd to reach the
  // top.
  AddGridPoint(m_project, m_walls, 50, 150, 5, L"Near");
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  for (const int column : {5, 6, 7}) {
    SCOPED_TRACE(testing::Message() << "column " << column);
    NMLISTVIEW click{};
    click.hdr.hwndFrom = m_dialog->m_list.m_hWnd;
    click.hdr.idFrom = IDC_DESIGN_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column - 1;
    ::SendMessageW(m_dialog->m_hWnd, WM_NOTIFY, IDC_DESIGN_LIST, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(m_dialog->SortKey(), column);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Near", L"10", L"9", L"A2", L"Odd"}));
    ::SendMessageW(m_dialog->m_hWnd, WM_NOTIFY, IDC_DESIGN_LIST, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(m_dialog->SortKey(), -column);
    // Descending is the exact reverse, so the point without a number now leads.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"Odd", L"A2", L"9", L"10", L"Near"}));
  }
}

TEST_F(ProjectPoints, HeadingClicksTurnAndMoveTheSortKey)
{
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  EXPECT_EQ(dlgtest::WindowText(m_dialog->m_hWnd), L"Points");
  // A fresh dialog sorts by column 4, the creation time, newest first. Clicking that heading turns
  // -4 into 4, while clicking another one starts it ascending.
  EXPECT_EQ(m_dialog->SortKey(), -4);
  EXPECT_EQ(m_dialog->m_list.GetItemCount(), 3);
  ClickHeading(4);
  EXPECT_EQ(m_dialog->SortKey(), 4);
  ClickHeading(1);
  EXPECT_EQ(m_dialog->SortKey(), 1);
  EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"9", L"10", L"A2"}));
  ClickHeading(1);
  EXPECT_EQ(m_dialog->SortKey(), -1);
  EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"A2", L"10", L"9"}));
  // The layer column follows the names, which shows that whole rows move: A2 is in Walls, 10 and 9
  // are in Kerbs.
  EXPECT_EQ(Column(3), (std::vector<std::wstring>{L"Walls", L"Kerbs", L"Kerbs"}));
}

TEST_F(ProjectPoints, ClickedRowsChangeTheSelectionSet)
{
  for (const bool multiple : {false, true}) {
    SCOPED_TRACE(multiple ? "multiple selection" : "single selection");
    // The first round leaves A2 selected in this set, which would spoil the second round's
    // expectations.
    m_project.ClearPointSelection(qjfile_AllLayers, qjfile_SelectionSet1);
    Open(qjfile_SelectionSet1, multiple);
    ASSERT_TRUE(m_dialog->m_hWnd);
    ClickHeading(1); // rows 9, 10, A2
    ClickRow(0);
    EXPECT_EQ(SelectedNames(qjfile_SelectionSet1), std::vector<std::wstring>{L"9"});
    // A plain click with no modifier key: with multiple selection it adds A2 to 9, otherwise A2
    // replaces 9.
    ClickRow(2);
    if (multiple)
      EXPECT_EQ(SelectedNames(qjfile_SelectionSet1), (std::vector<std::wstring>{L"9", L"A2"}));
    else
      EXPECT_EQ(SelectedNames(qjfile_SelectionSet1), std::vector<std::wstring>{L"A2"});
    EXPECT_TRUE(SelectedNames(qjfile_MainSelection).empty()) << "only the dialog's set changes";
    m_dialog->DestroyWindow();
    delete m_dialog;
    // Cleared so that TearDown does not delete the dialog a second time after the last round.
    m_dialog = nullptr;
  }
}

TEST_F(ProjectPoints, NewPointThroughTheEditor)
{
  // The suggested name comes from this layer: Walls ends with A2, so the editor should offer A3.
  m_project.SetDefaultLayer(m_walls);
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  std::wstring name, title;
  // The steps run while the editor is up. Clicking a field and typing into it are separate steps,
  // so the click can take effect before the keys arrive.
  m_script.Run({[&] {
                  name = dlgtest::WindowText(::GetDlgItem(Active(), IDC_DESIGN_NAME));
                  title = dlgtest::WindowText(Active());
                  Press(::GetDlgItem(Active(), IDC_POINT_NORTH));
                },
                [] { Type(L"500"); }, [] { Press(::GetDlgItem(Active(), IDC_POINT_EAST)); },
                [] { Type(L"600"); }, [] { Press(::GetDlgItem(Active(), IDC_POINT_ELEVATION)); },
                [] { Type(L"7"); }, [] { Press(VisibleItem(Active(), IDC_DESIGN_OK)); }});
  PressButton(IDC_DESIGN_NEW);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(title, L"Point");
  EXPECT_EQ(name, L"A3") << "the layer's next point name";
  // Asserted, since the checks below read the point at index 1.
  ASSERT_EQ(m_project.NumberOfPoints(m_walls, 0), 2u);
  EXPECT_STREQ(m_project.PointName(m_walls, 1), L"A3");
  const geo_nee at = m_project.PointNEZ(m_walls, 1);
  EXPECT_DOUBLE_EQ(at.north, 500.0);
  EXPECT_DOUBLE_EQ(at.east, 600.0);
  EXPECT_DOUBLE_EQ(at.elev, 7.0);
  // Comparing the masked flags with the mask requires all three bits, 0x40000, 0x8 and 0x1; a mere
  // non-zero test would pass with one of them. Other bits are ignored.
  EXPECT_EQ(m_project.PointFlags(m_walls, 1) & 0x40009u, 0x40009u);
  EXPECT_EQ(SelectedNames(qjfile_SelectionSet0), std::vector<std::wstring>{L"A3"});
  EXPECT_EQ(m_dialog->m_list.GetItemCount(), 4);
}

TEST_F(ProjectPoints, EditorRefusesAnEmptyName)
{
  m_project.SetDefaultLayer(m_walls);
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  std::wstring message;
  // The ordinates are filled in so that the name is the only thing missing. Return closes the
  // message but leaves the editor open, so a final step cancels it.
  m_script.Run({[] {
                  ::SetDlgItemTextW(Active(), IDC_DESIGN_NAME, L""); // the suggested name taken away
                  Press(::GetDlgItem(Active(), IDC_POINT_NORTH));
                },
                [] { Type(L"1"); }, [] { Press(::GetDlgItem(Active(), IDC_POINT_EAST)); }, [] { Type(L"2"); },
                [] { Press(::GetDlgItem(Active(), IDC_POINT_ELEVATION)); }, [] { Type(L"3"); },
                [] { Press(VisibleItem(Active(), IDC_DESIGN_OK)); },
                [&] {
                  message = AllTexts();
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [] { Press(VisibleItem(Active(), IDC_DESIGN_CANCEL)); }});
  PressButton(IDC_DESIGN_NEW);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(message.find(L"Null value not allowed"), std::wstring::npos) << message;
  EXPECT_EQ(m_project.NumberOfPoints(m_walls, 0), 1u) << "nothing added";
}

TEST_F(ProjectPoints, EditMovesAPointToAnotherLayer)
{
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  ClickHeading(1); // rows 9, 10, A2
  ClickRow(1);     // point 10 of Kerbs
  std::wstring layer;
  m_script.Run({[&] {
                  HWND combo = ::GetDlgItem(Active(), IDC_POINT_LAYER);
                  layer = dlgtest::WindowText(combo);
                  RECT r{};
                  ::GetClientRect(combo, &r);
                  // Five pixels in from the right edge lies on the combo box's arrow, so the click
                  // drops the list. The following steps go one entry down, from Kerbs to Walls,
                  // and close the list with F4, which keeps the choice.
                  const POINT p = dlgtest::Screen(combo, r.right - 5, r.bottom / 2);
                  platform::gui::InjectClick(p.x, p.y);
                },
                [] { platform::gui::InjectKeyPress(VK_DOWN); }, [] { platform::gui::InjectKeyPress(VK_F4); },
                [] { Press(VisibleItem(Active(), IDC_DESIGN_OK)); }});
  PressButton(IDC_DESIGN_EDIT);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(layer, L"Kerbs");
  // Moving 10 out brings 9 from index 1 to index 0 in Kerbs, while 10 is appended to Walls behind
  // A2. The indexes of points in both layers can change through an edit.
  ASSERT_EQ(m_project.NumberOfPoints(m_kerbs, 0), 1u);
  EXPECT_STREQ(m_project.PointName(m_kerbs, 0), L"9");
  ASSERT_EQ(m_project.NumberOfPoints(m_walls, 0), 2u);
  EXPECT_STREQ(m_project.PointName(m_walls, 1), L"10");
  EXPECT_EQ(m_project.PointNEZ(m_walls, 1).north, 100.0);
  const std::vector<std::wstring> names = Column(1), layers = Column(3);
  // The row is looked up by name, so the check does not depend on where the table puts the point
  // after the edit.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == L"10") {
      EXPECT_EQ(layers[i], L"Walls");
    }
  }
}

// The zone text follows the POSIX form, where the sign counts westwards: -1 means one hour ahead
// of UTC. Summer time runs from the last Sunday of March to the last Sunday of October.
TEST_F(ProjectPoints, CreationTimesShowTheLocalTimeOfTheirOwnDate)
{
  // An hour east of UTC in winter and two in summer: a point keeps the offset of the day it was
  // made on, whatever the season now, and so its local date near midnight.
  testsupport::ZoneGuard zone("<+01>-1<+02>,M3.5.0,M10.5.0/3");
  struct Case {
    const wchar_t* name;
    std::uint64_t created; // ms since 1970 UTC
    const wchar_t* shown;
  };
  // Both points were made at 22:30 UTC. One hour ahead gives 23:30 on the same day, two give 00:30
  // on the next. With the winter offset the summer point would show 23:30 on 07/15, the wrong date
  // as well as the wrong hour.
  const Case cases[] = {
      {L"Winter", 1768516200000ULL, L"01/15/2026 23:30:00"}, // 2026-01-15 22:30 UTC
      {L"Summer", 1784154600000ULL, L"07/16/2026 00:30:00"}, // 2026-07-15 22:30 UTC
  };
  for (const Case& c : cases) {
    CGeoPoint p(300, 400, 20);
    m_project.AddPointBasic(c.name, L"", p, m_walls, qjfile_PtGrid, c.created, 6);
  }
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  const std::vector<std::wstring> names = Column(1), times = Column(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    const auto row = std::find(names.begin(), names.end(), c.name);
    // Guards the index below. Names and times were read from the same rows, so a position in one
    // fits the other.
    ASSERT_NE(row, names.end());
    EXPECT_EQ(times[static_cast<std::size_t>(row - names.begin())], c.shown);
  }
}

TEST_F(ProjectPoints, DeleteAsksAndSelectsTheNewLastRow)
{
  Open(qjfile_SelectionSet0, false);
  ASSERT_TRUE(m_dialog->m_hWnd);
  ClickHeading(1); // rows 9, 10, A2
  ClickRow(2);     // A2, the last row
  // Answered No: nothing happens.
  m_script.Run({[] { platform::gui::InjectKeyPress('N'); }});
  PressButton(IDC_DESIGN_DELETE);
  EXPECT_EQ(m_dialog->m_list.GetItemCount(), 3);
  std::wstring question;
  // The question's text is collected before the key is sent, because the answer closes the box.
  m_script.Run({[&] {
    question = AllTexts();
    platform::gui::InjectKeyPress('Y');
  }});
  PressButton(IDC_DESIGN_DELETE);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(question.find(L"Confirm deletion of selected point?"), std::wstring::npos) << question;
  EXPECT_EQ(m_dialog->m_list.GetItemCount(), 2);
  // Walls held only A2, so nothing remains there, even when counted with 1 as the second argument
  // instead of the 0 used elsewhere.
  EXPECT_EQ(m_project.NumberOfPoints(m_walls, 1), 0u) << "purged";
  // Row 2 was deleted, leaving 9 and 10 in rows 0 and 1, so the selection falls on row 1.
  EXPECT_EQ(SelectedNames(qjfile_MainSelection), std::vector<std::wstring>{L"10"}) << "the new last row";
}

} // namespace
