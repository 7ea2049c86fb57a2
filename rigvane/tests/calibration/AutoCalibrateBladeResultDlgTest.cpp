// The blade valve calibration's result pages in their sheet on the headless screen over a receiver
// on the receiver simulator, and the valve model dialog: the slope's mean third value and ratio,
// the linked third and fourth values typed as the operator types them (ticked and not, empty, a
// fourth of 0), Next handing the values to the sheet, a refused result query and Cancel; the
// model lists' columns and rows; and the arithmetic of the link at its edges.
#include "rigvane/calibration/AutoCalibrateFOPDTResultDlg.h"
#include "rigvane/tests/calibration/ValveCalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace valve_result_test {

using ResultPage = CAutoCalibrateBladeResultDlg;
using Step = CAutoCalibrateBladeDlg;
using valvecaltest::ModelPath;
using valvecaltest::Query;
using namespace valve_calibration;

class AutoCalibrateBladeResultDlgTest : public valvecaltest::ValveCalibrationFixture {
protected:
  // The axis's result page at position 0 with the receiver answering `results`, then the
  // completion step.
  ResultPage& OpenResults(bool slope, const std::string& results)
  {
    sim->SetQueryAnswer(Query(slope, "result"), results);
    auto* page = new ResultPage(gps.get(), slope, 0);
    Open({page, new Step(gps.get(), Step::kCompletionStep, 1)});
    return *page;
  }
  std::wstring Shown(ResultPage& page, UINT id) { return Text(Item(page, id)); }
  // Types `text` into edit `id` as the operator does: into it from another control, all its text
  // selected and replaced.
  void TypeInto(ResultPage& page, UINT id, const wchar_t* text)
  {
    ::SetFocus(sheet->m_hWnd);
    ClickWindow(Item(page, id == ResultPage::kResult1 ? ResultPage::kResult2 : ResultPage::kResult1));
    ClickWindow(Item(page, id));
    if (*text)
      Type(text);
    else
      dlgtest::Key(VK_DELETE);
    dlgtest::Pump();
  }
};

// The slope's third value is the integer mean of its third and fourth results and the ratio is
// taken after it; the link box is hidden and unticked. The elevation's values stand as read, with
// the box shown and ticked.
TEST_F(AutoCalibrateBladeResultDlgTest, TheSlopeShowsTheMeanThirdAndItsRatioTheElevationItsOwn)
{
  ResultPage& slope = OpenResults(true, "{3,4,10,21}");
  EXPECT_EQ(Title(), kSheetTitle);
  EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});
  EXPECT_EQ(slope.m_nResult3, 15);
  EXPECT_EQ(slope.m_nResult4, 21);
  EXPECT_DOUBLE_EQ(slope.m_ratio, 15.0 / 21.0);
  EXPECT_EQ(Shown(slope, ResultPage::kResult1), L"3");
  EXPECT_EQ(Shown(slope, ResultPage::kResult2), L"4");
  EXPECT_EQ(Shown(slope, ResultPage::kResult3), L"15");
  EXPECT_EQ(Shown(slope, ResultPage::kResult4), L"21");
  EXPECT_FALSE(::IsWindowVisible(Item(slope, ResultPage::kLink)));
  EXPECT_EQ(slope.m_linkBox.GetCheck(), BST_UNCHECKED);

  ResultPage& elevation = OpenResults(false, "{3,4,10,21}");
  EXPECT_EQ(elevation.m_nResult3, 10);
  EXPECT_DOUBLE_EQ(elevation.m_ratio, 10.0 / 21.0);
  EXPECT_EQ(Shown(elevation, ResultPage::kResult3), L"10");
  EXPECT_TRUE(::IsWindowVisible(Item(elevation, ResultPage::kLink)));
  EXPECT_EQ(elevation.m_linkBox.GetCheck(), BST_CHECKED);
}

// Typing the third or the fourth value: ticked, the other follows the ratio (truncated); not
// ticked, only the ratio changes; an empty value (INT_MAX) updates neither; with a fourth of 0
// nothing is divided and a ticked third leaves the fourth empty.
TEST_F(AutoCalibrateBladeResultDlgTest, TheLinkedValuesFollowTheRatioOnlyWhileTickedAndBothSet)
{
  struct Case {
    const char* name;
    const char* results; // third 10 and fourth 5 give the ratio 2.0
    bool ticked;
    UINT typedInto;
    const wchar_t* typed;
    int third, fourth;
    double ratio;
    const wchar_t* shownThird;
    const wchar_t* shownFourth;
  };
  const Case cases[] = {
      {"third ticked", "{1,2,10,5}", true, ResultPage::kResult3, L"9", 9, 4, 2.0, L"9", L"4"},
      {"fourth ticked", "{1,2,10,5}", true, ResultPage::kResult4, L"5", 10, 5, 2.0, L"10", L"5"},
      {"fourth ticked odd", "{1,2,10,5}", true, ResultPage::kResult4, L"7", 14, 7, 2.0, L"14", L"7"},
      {"negative third ticked", "{1,2,10,5}", true, ResultPage::kResult3, L"-9", -9, -4, 2.0, L"-9", L"-4"},
      {"third unticked", "{1,2,10,5}", false, ResultPage::kResult3, L"9", 9, 5, 9.0 / 5.0, L"9", L"5"},
      {"fourth unticked", "{1,2,10,5}", false, ResultPage::kResult4, L"4", 10, 4, 2.5, L"10", L"4"},
      {"third emptied", "{1,2,10,5}", true, ResultPage::kResult3, L"", INT_MAX, 5, 2.0, L"", L"5"},
      {"fourth emptied", "{1,2,10,5}", false, ResultPage::kResult4, L"", 10, INT_MAX, 2.0, L"10", L""},
      {"fourth 0 read", "{1,2,10,0}", true, ResultPage::kResult3, L"9", 9, INT_MAX, 0.0, L"9", L""},
      {"fourth 0 typed", "{1,2,10,5}", false, ResultPage::kResult4, L"0", 10, 0, 0.0, L"10", L"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultPage& page = OpenResults(false, c.results);
    if (!c.ticked)
      ClickWindow(Item(page, ResultPage::kLink));
    dlgtest::Pump();
    ASSERT_EQ(page.m_linkBox.GetCheck(), c.ticked ? BST_CHECKED : BST_UNCHECKED);
    TypeInto(page, c.typedInto, c.typed);
    EXPECT_EQ(page.m_nResult3, c.third);
    EXPECT_EQ(page.m_nResult4, c.fourth);
    EXPECT_DOUBLE_EQ(page.m_ratio, c.ratio);
    EXPECT_EQ(Shown(page, ResultPage::kResult3), c.shownThird);
    EXPECT_EQ(Shown(page, ResultPage::kResult4), c.shownFourth);
    EXPECT_FALSE(page.m_bUpdating);
  }
}

// Next hands the shown values, as corrected, to the sheet by axis and moves on; a page activated
// again reads the receiver again.
TEST_F(AutoCalibrateBladeResultDlgTest, NextHandsTheValuesToTheSheetByAxis)
{
  for (bool slope : {false, true}) {
    SCOPED_TRACE(slope ? "slope" : "elevation");
    ResultPage& page = OpenResults(slope, "{11,12,13,13}");
    TypeInto(page, ResultPage::kResult1, L"21");
    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(Active(), 1);
    const int* written = slope ? sheet->m_slopeResult : sheet->m_elevationResult;
    const int* untouched = slope ? sheet->m_elevationResult : sheet->m_slopeResult;
    EXPECT_EQ((std::vector<int>(written, written + 4)), (std::vector<int>{21, 12, 13, 13}));
    EXPECT_EQ((std::vector<int>(untouched, untouched + 4)), (std::vector<int>{-1, -1, -1, -1}));

    sim->SetQueryAnswer(Query(slope, "result"), "{5,6,7,7}");
    sheet->SetActivePage(0);
    dlgtest::Pump();
    EXPECT_EQ(page.m_nResult1, 5);
    EXPECT_EQ(Shown(page, ResultPage::kResult1), L"5");
  }
}

// A refused result query: the failure text, no buttons, the values as they were; Cancel stops the
// axis's routine, hides the values and the box, empties the labels and offers Finish.
TEST_F(AutoCalibrateBladeResultDlgTest, ARefusedResultQueryLeavesOnlyCancelWhichStopsTheAxis)
{
  for (bool slope : {false, true}) {
    SCOPED_TRACE(slope ? "slope" : "elevation");
    sim->ClearFailures();
    sim->FailText(Query(slope, "result"));
    auto* page = new ResultPage(gps.get(), slope, 0);
    Open({page, new Step(gps.get(), Step::kCompletionStep, 1)});
    EXPECT_EQ(Message(*page), kUnrecognisedCommandText);
    EXPECT_EQ(Offered(), 0u);
    EXPECT_EQ(page->m_nResult1, INT_MAX);
    EXPECT_DOUBLE_EQ(page->m_ratio, -1.0);
    Mark();
    PressSheet(IDCANCEL);
    EXPECT_EQ(Count(ModelPath(slope, "calibr,off")), 1u);
    EXPECT_EQ(Count(ModelPath(!slope, "calibr,off")), 0u);
    EXPECT_LT(Result(), 0);
    EXPECT_EQ(Offered(), DWORD{PSWIZB_FINISH});
    EXPECT_EQ(Message(*page), kCancelledText);
    for (UINT id : {ResultPage::kResult1, ResultPage::kResult2, ResultPage::kResult3, ResultPage::kResult4,
                    ResultPage::kLink})
      EXPECT_FALSE(::IsWindowVisible(Item(*page, id))) << id;
    for (UINT id : ResultPage::kLabels)
      EXPECT_EQ(Shown(*page, id), L"") << id;
    EXPECT_FALSE(sheet->m_bSaveResults);
    EXPECT_EQ(sheet->m_bSlopeCancelled, slope);
    EXPECT_EQ(sheet->m_bElevationCancelled, !slope);
    PressSheet(ID_WIZFINISH);
    EXPECT_EQ(Result(), 1);
  }
}

// The indicator is hidden with its caption on a mastless receiver and follows the auto control
// otherwise.
TEST_F(AutoCalibrateBladeResultDlgTest, TheIndicatorIsHiddenOnAMastlessReceiver)
{
  ResultPage& page = OpenResults(false, "{1,2,3,4}");
  EXPECT_TRUE(::IsWindowVisible(Item(page, kIndicator)));
  EXPECT_EQ(Shown(page, kIndicator), L"OFF");
  ASSERT_TRUE(gps->SetAutoManualControlStatus(true));
  Tick(page, kResultTimer);
  EXPECT_EQ(Shown(page, kIndicator), L"ON");
  EXPECT_EQ(page.m_indicator.m_clrOverrideText, kOnColour);

  gps->SetMastlessMode(true);
  ResultPage& mastless = OpenResults(false, "{1,2,3,4}");
  EXPECT_FALSE(::IsWindowVisible(Item(mastless, kIndicator)));
  EXPECT_FALSE(::IsWindowVisible(Item(mastless, kIndicatorCaption)));
}

// The link's arithmetic at its edges: no division by 0, truncation towards zero, values beyond
// the integer range shown empty, and the slope mean of two large results without overflow.
TEST(AutoCalibrateBladeResultArithmetic, TheLinkNeverDividesByZeroOrLeavesTheIntegerRange)
{
  EXPECT_DOUBLE_EQ(ResultPage::Ratio(15, 21), 15.0 / 21.0);
  EXPECT_DOUBLE_EQ(ResultPage::Ratio(15, 0), 0.0);
  struct Case {
    int value;
    double ratio;
    int divided, multiplied;
  };
  const Case cases[] = {
      {9, 2.0, 4, 18},
      {-9, 2.0, -4, -18},
      {5, 0.0, INT_MAX, 0},
      {7, 0.5, 14, 3},
      {INT_MAX - 1, 1e-9, INT_MAX, 2},
      {1000000, 1e6, 1, INT_MAX},
      {-1000000, 1e6, -1, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " / " << c.ratio);
    EXPECT_EQ(ResultPage::DivideByRatio(c.value, c.ratio), c.divided);
    EXPECT_EQ(ResultPage::MultiplyByRatio(c.value, c.ratio), c.multiplied);
  }
  EXPECT_EQ(ResultPage::SlopeThird(10, 21), 15);
  EXPECT_EQ(ResultPage::SlopeThird(-10, -21), -15);
  EXPECT_EQ(ResultPage::SlopeThird(INT_MAX, 4), INT_MAX);
  EXPECT_EQ(ResultPage::SlopeThird(4, INT_MAX), INT_MAX);
  EXPECT_EQ(ResultPage::SlopeThird(INT_MAX - 1, INT_MAX - 3), INT_MAX - 2);
}

class AutoCalibrateFOPDTResultDlgTest : public dialogtest::DialogsFixture {};

// The two lists: seven columns each (the index narrower in the elevation list), one row per
// entry in ascending index order with the index and six reals; empty tables give no rows; OK
// closes the dialog.
TEST_F(AutoCalibrateFOPDTResultDlgTest, EachTableIsListedInIndexOrderUnderItsColumns)
{
  const ValveFOPDTTable elevation = {{2, {-1.25, 0, 1, 2, 3, 4}}, {1, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5}}};
  const ValveFOPDTTable slope = {{7, {7, 8, 9, 10, 11, 12.125}}};
  CAutoCalibrateFOPDTResultDlg dlg(elevation, slope);
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CAutoCalibrateFOPDTResultDlg::kElevationLabel)), L"Elevation");
  EXPECT_EQ(Text(Item(dlg, CAutoCalibrateFOPDTResultDlg::kSlopeLabel)), L"Slope");
  CString title;
  dlg.GetWindowText(title);
  EXPECT_EQ(std::wstring(title.GetString()), L"FOPDT Result");

  const wchar_t* headings[] = {L"Index", L"teta_0", L"teta_1", L"sq", L"dz_0", L"dz_1 Time", L"k_down"};
  for (VU21ListCtrl* list : {&dlg.m_elevationList, &dlg.m_slopeList}) {
    ASSERT_EQ(list->GetHeaderCtrl()->GetItemCount(), 7);
    for (int column = 0; column < 7; ++column) {
      wchar_t text[32] = {};
      LVCOLUMNW info{};
      info.mask = LVCF_TEXT;
      info.pszText = text;
      info.cchTextMax = 32;
      ASSERT_TRUE(list->GetColumn(column, &info));
      EXPECT_EQ(std::wstring(text), headings[column]);
      EXPECT_EQ(list->GetColumnWidth(column), column > 0 ? 80 : list == &dlg.m_slopeList ? 60 : 50);
    }
  }
  ASSERT_EQ(dlg.m_elevationList.GetItemCount(), 2);
  const wchar_t* firstRow[] = {L"1", L"0.500000", L"1.500000", L"2.500000", L"3.500000", L"4.500000", L"5.500000"};
  const wchar_t* secondRow[] = {L"2", L"-1.250000", L"0.000000", L"1.000000", L"2.000000", L"3.000000", L"4.000000"};
  for (int column = 0; column < 7; ++column) {
    EXPECT_EQ(std::wstring(dlg.m_elevationList.GetItemText(0, column).GetString()), firstRow[column]);
    EXPECT_EQ(std::wstring(dlg.m_elevationList.GetItemText(1, column).GetString()), secondRow[column]);
  }
  ASSERT_EQ(dlg.m_slopeList.GetItemCount(), 1);
  EXPECT_EQ(std::wstring(dlg.m_slopeList.GetItemText(0, 0).GetString()), L"7");
  EXPECT_EQ(std::wstring(dlg.m_slopeList.GetItemText(0, 6).GetString()), L"12.125000");

  ClickWindow(dlg.OkButton());
  dlgtest::Pump();
  EXPECT_FALSE(dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd));
  Close(dlg);

  CAutoCalibrateFOPDTResultDlg empty(ValveFOPDTTable{}, ValveFOPDTTable{});
  Open(empty);
  EXPECT_EQ(empty.m_elevationList.GetHeaderCtrl()->GetItemCount(), 7);
  EXPECT_EQ(empty.m_elevationList.GetItemCount(), 0);
  EXPECT_EQ(empty.m_slopeList.GetItemCount(), 0);
  Close(empty);
}

} // namespace valve_result_test
