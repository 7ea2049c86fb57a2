// The bar inserter dialog and the flash drive text file list it imports from, on the headless
// screen: the slider's offsets, the rule for start, end and interval on OK, importing a file of
// stations (too few, unreadable, enough; saved as the machine's list on OK only), the plan
// sketch's tracks, and the file list's drive, names, selection and order.
#include "rigvane/dialogs/CSVListDlg.h"
#include "rigvane/views/InserterDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using namespace machinedlgtest;
using inserter::kUnset;
using sorviktxtest::Row;

// The table is checked both ways: position 50 is offset 0 and the offset is (50 - position) / 100
// of the range. Position 25 of 4 m gives 0.25 * 4 = 1.0, and position 75 of 3 m gives -0.75.
// Moving toward position 0 is therefore the positive direction.
TEST(InserterRules, SliderPositionsGiveOffsetsAcrossTheRange)
{
  const struct {
    int position;
    double range;
    double offset;
  } cases[] = {{25, 4.0, 1.0}, {100, 4.0, -2.0}, {0, 4.0, 2.0}, {50, 4.0, 0.0}, {75, 3.0, -0.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_DOUBLE_EQ(inserter::SliderToOffset(c.position, c.range), c.offset);
    EXPECT_EQ(inserter::OffsetToSlider(c.offset, c.range), c.position);
  }
  // Truncated toward zero: 0.039 m of a 4 m range is still the middle; far offsets sit at the ends.
  EXPECT_EQ(inserter::OffsetToSlider(0.039, 4.0), 50);
  // -0.041 m is -1.025 hundredths of the 4 m range; truncation leaves -1, one step past the
  // middle, so 51. The 0.039 m above is 0.975 hundredths and truncates to 0.
  EXPECT_EQ(inserter::OffsetToSlider(-0.041, 4.0), 51);
  EXPECT_EQ(inserter::OffsetToSlider(50.0, 4.0), 0);
  EXPECT_EQ(inserter::OffsetToSlider(-50.0, 4.0), 100);
  // An unset offset has no place of its own on the slider and is shown in the middle, the same
  // position as offset 0.
  EXPECT_EQ(inserter::OffsetToSlider(kUnset, 4.0), 50);
  EXPECT_EQ(inserter::OffsetToSlider(1.0, 0.0), 50) << "no range divides nothing";
}

TEST(InserterRules, StartEndAndIntervalAreKeptOnlyWhenTheyMakePoints)
{
  // The valid rows mark the edges of the rule. Nothing set at all is fine, and so is a start
  // beyond the end, as 10 to 0 is still a stretch. The interval limit is strict: 0.051 passes and
  // 0.05 does not. A start equal to the end is refused because it spans nothing.
  const struct {
    double start, end, interval;
    bool valid;
  } cases[] = {
      {kUnset, kUnset, kUnset, true},
      {0.0, 10.0, 0.051, true},
      {10.0, 0.0, 5.0, true},
      {0.0, 10.0, 0.029, false},
      {5.0, 5.0, 1.0, false},
      {0.0, 10.0, kUnset, false},
      // The paver makes no stations at an interval of 5 cm or less, nor from a start without an
      // end (or an end without a start).
      {0.0, 10.0, 0.03, false},
      {0.0, 10.0, 0.04, false},
      {0.0, 10.0, 0.05, false},
      {0.0, kUnset, 1.0, false},
      {kUnset, 10.0, 1.0, false},
      {kUnset, kUnset, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.interval);
    EXPECT_EQ(inserter::MeasurementsValid(c.start, c.end, c.interval), c.valid);
  }
}

TEST(InserterSketch, TracksAreDrawnForTheMachinesTrackCount)
{
  const int width = 300;
  const int height = 240;
  for (bool four : {true, false}) {
    SCOPED_TRACE(four);
    inserter::SketchInput input;
    input.fourTrack = four;
    // With the offsets unset there are no offset marks in the sketch, so the shape count is the
    // tracks plus one: 5 for four tracks and 3 for two.
    input.offsets.fill(kUnset);
    const auto shapes = inserter::SketchShapes(input, width, height);
    const std::size_t tracks = four ? 4 : 2;
    ASSERT_EQ(shapes.size(), tracks + 1) << "tracks and the implement, no unset offset";
    // The order of the shapes matters here: the tracks come first, alternating left (even index)
    // and right (odd index), and the implement follows at index tracks.
    for (std::size_t i = 0; i < tracks; ++i) {
      // At a height of 240 a track is 240 / 6 = 40 high on a four track machine, and 240 * 2 / 3 =
      // 160 on a two track one, where one long track fills each side.
      EXPECT_EQ(shapes[i].rect.Height(), four ? height / 6 : height * 2 / 3) << i;
      EXPECT_EQ(shapes[i].penWidth, 2);
      // Left tracks left of the implement's left edge, right tracks right of its right edge.
      const CRect& implement = shapes[tracks].rect;
      if (i % 2 == 0)
        EXPECT_LT(shapes[i].rect.right, implement.left) << i;
      else
        EXPECT_GT(shapes[i].rect.left, implement.right) << i;
    }
  }
}

TEST(InserterSketch, EachSetOffsetGetsItsMarks)
{
  // The track count is left at its default, which the indexes below rely on: tracks at 0 to 3, the
  // implement at 4, the dowel band at 5, the tie strokes at 6 and 7 and the left stroke at 8.
  inserter::SketchInput input;
  input.offsets.fill(kUnset);
  input.offsets[inserter_DowelBar] = 1.0;
  input.offsets[inserter_TieBar] = -0.5;
  input.offsets[inserter_LeftSideBar] = 0.25;
  const auto shapes = inserter::SketchShapes(input, 300, 240);
  // Four tracks, the implement, the dowel band, two tie strokes and one left stroke.
  ASSERT_EQ(shapes.size(), 9u);
  EXPECT_EQ(shapes[5].colour, RGB(175, 175, 175));
  // Vertical coordinates grow downward, so a mark ahead of the implement has the smaller top
  // value.
  EXPECT_LT(shapes[5].rect.top, shapes[4].rect.bottom) << "an offset ahead lies above the centre line";
  EXPECT_EQ(shapes[6].colour, RGB(175, 0, 0));
  EXPECT_EQ(shapes[8].colour, RGB(0, 175, 0));
  EXPECT_EQ(shapes[8].penWidth, 3);
  // Integer division decides the width: 300 / 20 = 15, 15 / 2 = 7, 7 * 2 = 14. Writing it as 300 /
  // 20 would give 15 and fail.
  EXPECT_EQ(shapes[8].rect.Width(), 300 / 20 / 2 * 2);
}

// Runs the inserter dialog with distances in metres, because the tests compare displayed and saved
// numbers such as 1.0 and 2.500. The unit sits in a process-wide instance, so the former one is
// kept and put back after each test.
class InserterDlgTest : public MachineDialogsFixture {
protected:
  void SetUp() override
  {
    MachineDialogsFixture::SetUp();
    // Read the unit before changing it; the other order would save metres and lose the former
    // setting for later tests.
    m_units = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  void TearDown() override
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(m_units);
    MachineDialogsFixture::TearDown();
  }
  // TBM_SETPOS moves the thumb without telling the parent, so the scroll message is sent by hand;
  // without it the page would not take the new offset. SendMessage returns after the page has
  // handled it, so the result can be read at once.
  static void MoveSlider(CInserterPOIDlg& page, int position)
  {
    HWND slider = ::GetDlgItem(page.m_hWnd, CInserterPOIDlg::kSlider);
    // A failed assertion here leaves this helper only; the calling step goes on.
    ASSERT_NE(slider, nullptr);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, position);
    // What the slider sends its parent when the user lets the thumb go there.
    ::SendMessageW(page.m_hWnd, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider));
  }
  // Reads in binary so that the \r\n line ends can be compared byte for byte. A file that cannot
  // be opened reads as an empty string.
  std::string FileText(const fs::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  CString UsbFile(const char* name, const std::string& bytes)
  {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is handed out.
    std::ofstream(Usb() / name, std::ios::binary) << bytes;
    return CString((Usb() / name).wstring().c_str());
  }

private:
  units_HorizontalDistance m_units = hdist_Meters;
};

TEST_F(InserterDlgTest, SliderSetsTheSelectedKindsOffsetAndOkGivesItBack)
{
  CInserterDlg dlg(4.0);
  dlg.m_offsets[inserter_TieBar] = 0.7;
  std::wstring shown25, shown100;
  int openedAt = -1;
  // The step is handed over before DoModal, which blocks until a button ends the dialog. What it
  // sees goes into locals, since the controls can no longer be read once the dialog has closed.
  script.Run({[&] {
    CInserterPOIDlg& page = *dlg.POIPage();
    // Read before the first move, so that it shows where the dialog itself put the slider.
    openedAt = static_cast<int>(::SendDlgItemMessageW(page.m_hWnd, CInserterPOIDlg::kSlider, TBM_GETPOS, 0, 0));
    MoveSlider(page, 25);
    shown25 = Text(Item(page, CInserterPOIDlg::kOffset));
    MoveSlider(page, 100);
    shown100 = Text(Item(page, CInserterPOIDlg::kOffset));
    Press(dlg.m_hWnd, CInserterDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(openedAt, 50) << "the dowel bar is shown first, at offset 0";
  EXPECT_NE(shown25.find(L"1.0"), std::wstring::npos) << std::string(shown25.begin(), shown25.end());
  EXPECT_NE(shown100.find(L"-2.0"), std::wstring::npos);
  // The last position counts: 100 gives -2.0 and replaces the 1.0 that position 25 had set.
  EXPECT_DOUBLE_EQ(dlg.m_offsets[inserter_DowelBar], -2.0);
  EXPECT_DOUBLE_EQ(dlg.m_offsets[inserter_TieBar], 0.7) << "another kind keeps its offset";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(InserterDlgTest, CancelKeepsTheCreatorsValues)
{
  CInserterDlg dlg(4.0);
  script.Run({[&] {
    // Position 0 would give +2.0 on this 4 m range, so the 0.0 expected below shows that the move
    // was dropped and not merely too small to see.
    MoveSlider(*dlg.POIPage(), 0);
    Press(dlg.m_hWnd, CInserterDlg::kCancel);
  }});
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_DOUBLE_EQ(dlg.m_offsets[inserter_DowelBar], 0.0);
}

TEST_F(InserterDlgTest, OkKeepsStartEndAndIntervalOnlyWhenTheyMakePoints)
{
  const struct {
    double start, end, interval;
    bool accepted;
  } cases[] = {
      {kUnset, kUnset, kUnset, true}, {0.0, 100.0, 0.051, true}, {0.0, 100.0, 0.029, false},
      {20.0, 20.0, 1.0, false},       {0.0, 100.0, 0.04, false}, {0.0, kUnset, 1.0, false},
      {kUnset, 100.0, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.interval);
    // The recorded message boxes belong to the fixture and would otherwise carry over from the
    // case before.
    boxes.clear();
    CInserterDlg dlg(4.0);
    dlg.m_start = c.start;
    dlg.m_end = c.end;
    dlg.m_interval = c.interval;
    // The tie bar is not the kind the dialog shows by default, so a kind lost between opening and
    // OK would be noticed.
    dlg.m_kind = inserter_TieBar;
    bool stayed = false;
    script.Run({[&] { Press(dlg.m_hWnd, CInserterDlg::kOk); },
                [&] {
                  // After an accepted OK the window is gone, and this step must then press
                  // nothing. After a refusal it is still there and has to be cancelled, or DoModal
                  // would not return.
                  stayed = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  if (stayed)
                    Press(dlg.m_hWnd, CInserterDlg::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(dlg.m_kind, unsigned(inserter_TieBar));
      EXPECT_DOUBLE_EQ(dlg.m_interval, c.interval);
    } else {
      EXPECT_TRUE(stayed);
      // The refusal itself ends nothing; IDCANCEL comes from the second step closing the dialog
      // that stayed open.
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Invalid Measurement");
      // The mask 0xF0 keeps the icon bits of the box type, so the buttons and other flags do not
      // matter to the comparison.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
  }
}

// In import mode the start, end and interval are hidden and the paver works from the list: stored
// values that make no stations (a 4 cm interval of an older machine file, a start without an
// end) neither keep OK from taking the list nor bring up a refusal when the page is left. Shown
// again in manual mode, the same values are refused as before.
TEST_F(InserterDlgTest, HiddenStartEndAndIntervalAreCheckedOnlyInManualMode)
{
  // Each row breaks a different part of the rule: an interval not above 5 cm, a start without an
  // end, and a start equal to its end.
  const struct {
    double start, end, interval;
  } stored[] = {{0.0, 100.0, 0.04}, {0.0, kUnset, 1.0}, {20.0, 20.0, 1.0}};
  for (const auto& c : stored) {
    for (bool import : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.start << " " << c.end << " " << c.interval << " import " << import);
      boxes.clear();
      CInserterDlg dlg(4.0);
      dlg.m_import = import;
      dlg.SetPoints({{1.0, 2}, {4.5, 2}, {9.0, 2}, {12.0, 2}});
      dlg.m_start = c.start;
      dlg.m_end = c.end;
      dlg.m_interval = c.interval;
      bool startShown = !import;
      bool stayed = false;
      script.Run({[&] {
                    // The points page has to be the active tab first, since a control counts as
                    // visible only when its parents are. Going back to the first tab then leaves
                    // the page, which is one of the moments a refusal could come up.
                    dlg.Tabs().SetActiveTab(1);
                    dlgtest::Pump();
                    startShown =
                        ::IsWindowVisible(Item(*dlg.PointsPage(), CInserterPointsDlg::kStart)) != FALSE;
                    dlg.Tabs().SetActiveTab(0);
                    dlgtest::Pump();
                    Press(dlg.m_hWnd, CInserterDlg::kOk);
                  },
                  [&] {
                    stayed = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                    if (stayed)
                      Press(dlg.m_hWnd, CInserterDlg::kCancel);
                  }});
      const INT_PTR result = dlg.DoModal();
      EXPECT_EQ(startShown, !import);
      if (import) {
        EXPECT_EQ(result, IDOK);
        EXPECT_FALSE(stayed);
        EXPECT_TRUE(boxes.empty()) << boxes.size();
        EXPECT_TRUE(dlg.m_import);
        EXPECT_EQ(dlg.m_points.size(), 4u);
        // Kept as they were, for manual mode to show.
        EXPECT_NEAR(dlg.m_start, c.start, 1e-9);
        // In the second row the end is kUnset, and it has to come back as that same marker, not as
        // 0.
        EXPECT_NEAR(dlg.m_end, c.end, 1e-9);
        EXPECT_NEAR(dlg.m_interval, c.interval, 1e-9);
      } else {
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_FALSE(boxes.empty());
        // The number of boxes is left open, as leaving the page and pressing OK may each refuse;
        // what matters is that there is at least one and that they carry the same text.
        for (const auto& box : boxes)
          EXPECT_EQ(box.text, L"Invalid Measurement");
      }
    }
  }
}

TEST_F(InserterDlgTest, ImportRefusesFewerThanFourStationsAndAnUnreadableFileAndACancelReadsNothing)
{
  const struct {
    const char* name; // none: OK on the file list without a selection
    std::string bytes; // none written when empty
    bool chosen;       // false: the file list was cancelled
    const wchar_t* message;
  } cases[] = {
      {"three.csv", "1,f1\r\n2,f1\r\n3,f1\r\n", true, L"Failed to parse"},
      {"missing.csv", "", true, L"Failed to load"},
      {"", "", true, L"Failed to load"},
      {"four.csv", "1,f1\r\n2,f1\r\n3,f1\r\n4,f1\r\n", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Three kinds of path come out of this: empty when nothing was selected, a path with no file
    // behind it when there are no bytes, and otherwise a file written to the drive.
    const CString path = !*c.name        ? CString()
                         : c.bytes.empty() ? CString((Usb() / c.name).wstring().c_str())
                                           : UsbFile(c.name, c.bytes);
    CInserterDlg dlg(4.0);
    // A single earlier point serves as the marker: it differs in count from the files' three and
    // four stations, so a size of 1 at the end shows that nothing replaced it.
    dlg.SetPoints({{7.0, 2}});
    // Takes the place of the file list dialog. The path is filled in even for the cancelled case,
    // which names a good file of four stations, so the false return alone must stop the import.
    dlg.m_chooseImportFile = [&](CWnd*, CString& chosen) {
      chosen = path;
      return c.chosen;
    };
    // Starts as true so that the false expected below can only come from the step having looked.
    bool listShown = true;
    script.Run({[&] {
      dlg.Tabs().SetActiveTab(1);
      dlgtest::Pump();
      ::SendMessageW(dlg.PointsPage()->m_hWnd, WM_COMMAND, MAKEWPARAM(CInserterPointsDlg::kImport, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(*dlg.PointsPage(), CInserterPointsDlg::kImport)));
      listShown = ::IsWindowVisible(Item(*dlg.PointsPage(), CInserterPointsDlg::kList)) != FALSE;
      Press(dlg.m_hWnd, CInserterDlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_FALSE(listShown) << "the mode stays manual";
    EXPECT_FALSE(dlg.m_import);
    ASSERT_EQ(dlg.m_points.size(), 1u) << "the earlier points stay";
    // With the mode still manual, OK closes the dialog without writing a station list.
    EXPECT_FALSE(fs::exists(root / "Inserts.txt"));
  }
}

TEST_F(InserterDlgTest, ImportedStationsAreListedSavedAndGivenBackInImportMode)
{
  // The numbers are written short on purpose: 0 and 2.5 must come back as 0.000 and 2.500, in the
  // list and in the saved file alike.
  const CString path = UsbFile("stations.csv", "0,f1\r\n2.5,f1\r\n5,f2\r\n7.5,f3\r\n");
  CInserterDlg dlg(4.0);
  dlg.m_chooseImportFile = [&](CWnd*, CString& chosen) {
      chosen = path;
      return true;
    };
  std::vector<std::wstring> firstRow, lastRow;
  // Both flags start opposite to what is expected, so a step that did not run would fail the test.
  bool listShown = false, startShown = true;
  script.Run({[&] {
    dlg.Tabs().SetActiveTab(1);
    dlgtest::Pump();
    CInserterPointsDlg& page = *dlg.PointsPage();
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CInserterPointsDlg::kImport, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(page, CInserterPointsDlg::kImport)));
    auto* list = static_cast<CListCtrl*>(page.GetDlgItem(CInserterPointsDlg::kList));
    firstRow = Row(*list, 0, 2);
    lastRow = Row(*list, list->GetItemCount() - 1, 2);
    listShown = ::IsWindowVisible(Item(page, CInserterPointsDlg::kList)) != FALSE;
    startShown = ::IsWindowVisible(Item(page, CInserterPointsDlg::kStart)) != FALSE;
    Press(dlg.m_hWnd, CInserterDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(firstRow, (std::vector<std::wstring>{L"0.000", L"f1"}));
  EXPECT_EQ(lastRow, (std::vector<std::wstring>{L"7.500", L"f3"}));
  EXPECT_TRUE(listShown);
  EXPECT_FALSE(startShown);
  EXPECT_TRUE(dlg.m_import);
  EXPECT_EQ(dlg.m_points.size(), 4u);
  // The saved text is checked whole: three decimals, a comma, the name, and \r\n after each row
  // including the last.
  EXPECT_EQ(FileText(root / "Inserts.txt"), "0.000,f1\r\n2.500,f1\r\n5.000,f2\r\n7.500,f3\r\n");
}

// A machine that already works from a saved list reads the data folder's file again at its next
// alignment: stations imported in the dialog replace that list on OK only, and a list OK cannot
// save keeps the dialog open with the earlier list still there.
TEST_F(InserterDlgTest, ImportedStationsReplaceTheSavedListOnlyOnOk)
{
  const CString path = UsbFile("stations.csv", "0,f1\r\n2.5,f1\r\n5,f2\r\n7.5,f3\r\n");
  // Five stations here against four in the imported file, so the count given back tells which list
  // the dialog ended with.
  const std::string earlier = "1.000,f2\r\n4.500,f2\r\n9.000,f2\r\n12.000,f2\r\n15.000,f2\r\n";
  const std::string imported = "0.000,f1\r\n2.500,f1\r\n5.000,f2\r\n7.500,f3\r\n";
  const struct {
    const char* name;
    UINT button;
    bool folderGone; // the data folder is gone when the button is pressed
    INT_PTR result;
    // A reference to one of the two strings above, which therefore have to be declared before the
    // table and outlive it.
    const std::string& saved;
    std::size_t points; // given back
  } cases[] = {
      {"OK", CInserterDlg::kOk, false, IDOK, imported, 4},
      {"Cancel", CInserterDlg::kCancel, false, IDCANCEL, earlier, 5},
      {"OK unsaved", CInserterDlg::kOk, true, IDCANCEL, earlier, 5},
  };
  // This folder is not created, so making it the data folder leaves the save with nowhere to
  // write.
  const std::wstring gone = (root / "gone").wstring();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Written anew for each case, because the OK case replaces the file.
    std::ofstream(root / "Inserts.txt", std::ios::binary) << earlier;
    CInserterDlg dlg(4.0);
    dlg.m_import = true;
    dlg.SetPoints({{1.0, 2}, {4.5, 2}, {9.0, 2}, {12.0, 2}, {15.0, 2}});
    dlg.m_chooseImportFile = [&](CWnd*, CString& chosen) {
      chosen = path;
      return true;
    };
    bool stayed = false;
    script.Run({[&] {
                  dlg.Tabs().SetActiveTab(1);
                  dlgtest::Pump();
                  CInserterPointsDlg& page = *dlg.PointsPage();
                  ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CInserterPointsDlg::kImport, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(Item(page, CInserterPointsDlg::kImport)));
                  // The folder is switched after the import has finished, so reading the stations
                  // works and the save on OK is what fails.
                  if (c.folderGone)
                    _setHalvexOrvanPath(gone.c_str());
                  Press(dlg.m_hWnd, c.button);
                },
                [&] {
                  stayed = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  // The data folder is put back before the cancel, so the dialog closes under the
                  // normal path.
                  _setHalvexOrvanPath(root.wstring().c_str());
                  if (stayed)
                    Press(dlg.m_hWnd, CInserterDlg::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    // Repeated outside the script, so that the next case starts from the right folder whichever
    // steps ran.
    _setHalvexOrvanPath(root.wstring().c_str());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(FileText(root / "Inserts.txt"), c.saved);
    EXPECT_TRUE(dlg.m_import);
    EXPECT_EQ(dlg.m_points.size(), c.points);
    EXPECT_EQ(stayed, c.folderGone) << "only a list that cannot be saved keeps the dialog open";
    if (c.folderGone) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Failed to save");
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(InserterDlgTest, TheAlignmentIsChosenByNameOrIsTheDesignsCurrentOne)
{
  CQJ3File design;
  for (const wchar_t* name : {L"Main", L"Ramp"}) {
    auto* road = new CGeoRoad;
    road->SetName(name);
    ASSERT_GE(design.AddAlignment(road, 0xFFFF, 0x100, 0, 0), 0);
  }
  // Index 1 is Ramp, the second one added. Choosing the second keeps the empty name case apart
  // from a dialog that simply takes the first entry.
  design.SetCurrentAlignmentIndex(1);
  const struct {
    const wchar_t* given;
    const wchar_t* shown;
  } cases[] = {{L"Main", L"Main"}, {L"", L"Ramp"}, {L"Gone", L""}};
  // An empty name falls back to the current alignment, but a name the design does not hold does
  // not: the combo stays empty, and OK then replaces "Gone" with an empty name.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.given));
    CInserterDlg dlg(4.0);
    dlg.m_designFile = &design;
    dlg.m_alignment = c.given;
    std::wstring shown;
    LRESULT entries = 0;
    script.Run({[&] {
      HWND combo = Item(*dlg.PointsPage(), CInserterPointsDlg::kAlignment);
      entries = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
      shown = Text(combo);
      Press(dlg.m_hWnd, CInserterDlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(std::wstring(dlg.m_alignment.GetString()), c.shown) << "OK takes the combo's text";
  }
}

// Two removable drives, T: and U:, in letter order, by their own mount table.
class CSVListDlgTest : public MachineDialogsFixture {
protected:
  // Sets up T: as an added folder and U: as the fixture's own drive, both removable, next to a
  // root and a disk that are not. The fixed ones are there to be passed over.
  void SetUp() override
  {
    MachineDialogsFixture::SetUp();
    fs::create_directories(root / "first");
    const char* old = std::getenv("VELMORA_DRIVE_T");
    // Copied into a string at once, because the pointer from getenv may no longer hold after the
    // setenv below.
    m_savedT = old ? old : "";
    ::setenv("VELMORA_DRIVE_T", (root / "first").c_str(), 1);
    m_sysfs.Mount("/dev/root", "/", "ext4");
    m_sysfs.Mount("/dev/sdt1", (root / "first").string());
    m_sysfs.Mount("/dev/sdu1", Usb().string());
    m_sysfs.Mount("/dev/sda1", (root / "disk").string(), "ext4");
    m_sysfs.BlockDevice("sdt", true);
    m_sysfs.BlockDevice("sdu", true);
    m_sysfs.BlockDevice("sda", false);
    platform::SetDriveTables(m_sysfs.MountTable().string(), m_sysfs.Root().string());
  }
  void TearDown() override
  {
    MachineDialogsFixture::TearDown();
    // A variable that was not set is saved as an empty string, so empty here means removing it
    // again.
    if (m_savedT.empty())
      ::unsetenv("VELMORA_DRIVE_T");
    else
      ::setenv("VELMORA_DRIVE_T", m_savedT.c_str(), 1);
  }
  void Touch(const fs::path& path) { std::ofstream(path) << "1,f1\r\n"; }
  // Gives the first column of each row in the order shown, so it can be used to check sorting as
  // well as content.
  static std::vector<std::wstring> Shown(CListCtrl& list)
  {
    std::vector<std::wstring> names;
    for (int row = 0; row < list.GetItemCount(); ++row)
      names.push_back(Row(list, row, 1)[0]);
    return names;
  }
  fs::path First() const { return root / "first"; }

  testsupport::FakeSysfs m_sysfs{"csvlist"};
  std::string m_savedT;
};

TEST_F(CSVListDlgTest, ListsTheTextFilesOfTheFirstRemovableDriveOnly)
{
  // The ending is matched without regard to case and must be the last one: notes.TxT counts,
  // a.csv.bak and b.csvx do not. A name that is nothing but the ending counts too, while "ab" is
  // shorter than any ending.
  for (const char* name : {"A.CSV", ".txt", "a.csv.bak", "notes.TxT", "b.csvx", "ab"})
    Touch(First() / name);
  // A folder with a matching name must be left out, as it is not a file to import.
  fs::create_directories(First() / "folder.csv");
  Touch(Usb() / "second.csv");
  CCSVListDlg dlg(L"given", nullptr);
  std::vector<std::wstring> shown;
  script.Run({[&] {
    shown = Shown(dlg.List());
    Press(dlg.m_hWnd, CCSVListDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::wstring(dlg.DriveRoot().GetString()), L"T:");
  // Sorted here because the order before a column click is not part of this test.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::wstring>{L".txt", L"A.CSV", L"notes.TxT"}));
  EXPECT_TRUE(dlg.GetPath().IsEmpty()) << "OK without a selection gives no path";
  EXPECT_EQ(std::wstring(dlg.Text().GetString()), L"given");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(CSVListDlgTest, AClickedRowIsThePathAndAColumnClickOrdersTheNames)
{
  for (const char* name : {"c.csv", "B.txt", "a.csv"})
    Touch(First() / name);
  CCSVListDlg dlg(L"", nullptr);
  std::vector<std::wstring> sorted;
  int sortColumn = 0;
  script.Run({[&] {
    // Built by hand as the list control would send it for a header click; iItem is -1 because no
    // row is involved.
    NMLISTVIEW click{};
    click.hdr.hwndFrom = dlg.List().m_hWnd;
    click.hdr.idFrom = CCSVListDlg::kList;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = 0;
    ::SendMessageW(dlg.m_hWnd, WM_NOTIFY, CCSVListDlg::kList, reinterpret_cast<LPARAM>(&click));
    sorted = Shown(dlg.List());
    sortColumn = dlg.SortColumn();
    // The row is clicked after sorting, so row 1 is B.txt, and the path must follow the displayed
    // order.
    ClickRow(dlg.List(), 1);
    Press(dlg.m_hWnd, CCSVListDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The sort column counts from 1, so a click on subitem 0 gives 1.
  EXPECT_EQ(sortColumn, 1);
  // Case is ignored in the order; by plain character codes B.txt would come before a.csv.
  EXPECT_EQ(sorted, (std::vector<std::wstring>{L"a.csv", L"B.txt", L"c.csv"}));
  EXPECT_EQ(std::wstring(dlg.GetPath().GetString()), L"T:\\B.txt");
}

TEST_F(CSVListDlgTest, WithoutARemovableDriveItSaysSoAndCancels)
{
  platform::SetDriveTables("", "");
  testsupport::FakeSysfs fixedOnly{"csvlist-fixed"};
  fixedOnly.Mount("/dev/root", "/", "ext4");
  fixedOnly.Mount("/dev/sda1", (root / "disk").string(), "ext4");
  fixedOnly.BlockDevice("sda", false);
  platform::SetDriveTables(fixedOnly.MountTable().string(), fixedOnly.Root().string());
  CCSVListDlg dlg(L"", nullptr);
  // The step presses nothing, so the IDCANCEL below is the dialog's own doing.
  script.Run({[&] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"No Flash Drive");
  EXPECT_TRUE(dlg.GetPath().IsEmpty());
}

} // namespace
