// The Quolvern pages of a two-sided paver on the headless screen: the sonic sensor page between
// two plain pages of a running setup wizard (typed values, what it stores, what keeps it from
// being left, what a new machine gets), and the diagnostics tab of a side ticked by hand in place
// of its 100 ms timer.
#include "rigvane/pavers/PaverQuolvernDlgs.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <string>

namespace paverquolverntest {

using Sonic = CQuolvernSonicDlg;
using Diagnostics = CQuolvernDiagnosticsDlg;

// ======================================================================================
// Sonic sensor page
// ======================================================================================

class QuolvernSonicPage : public sitepagestest::SitePageFixture {
protected:
  // The length unit is set to metres after the base setup, so the numbers the tests type and read
  // equal the ones in the machine file. A test that needs another unit sets it itself before the
  // page opens.
  void SetUp() override
  {
    SitePageFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // Replaces an edit's text with typed keys. An empty text leaves the field empty, because the old
  // content is deleted before typing. The ASSERT ends only this helper, so a missing edit is
  // reported but the calling test runs on.
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(Page(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // Deleting the selection is a step of its own: with an empty text nothing is typed afterwards
    // that could overwrite it.
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  // The arguments carry the signs of the file, not those of the page, so a right sensor's side is
  // given as -0.4 where the page shows 0.4.
  void StoreSonics(double leftAhead, double leftRight, double rightAhead, double rightRight)
  {
    XMLPaver paver;
    paver.LeftSonicOffset = {L"Left Sonic", leftAhead, leftRight};
    paver.RightSonicOffset = {L"Right Sonic", rightAhead, rightRight};
    // A marker the sonic page does not edit; finding it again after the page is left shows that
    // the rest of the record survived.
    paver.Source2D = L"Gomaco G+";
    ASSERT_TRUE(file->ModifyRecord(paver, true));
  }
  XMLPaver Paver() const
  {
    XMLPaver paver;
    EXPECT_TRUE(file->ExtractRecord(paver, 0));
    return paver;
  }
  // std::stod reads the leading number and ignores what follows it. It throws on an empty text, so
  // this is for filled fields only.
  double Shown(UINT id) const { return std::stod(ItemText(id)); }
};

// The stored side value of the left sensor goes to the page unchanged, while that of the right
// sensor changes its sign both ways: -0.4 is shown as 0.4 under "Right", and a typed 0.30 comes
// back as -0.30.
TEST_F(QuolvernSonicPage, TheRightSensorsSideIsShownAndStoredReversed)
{
  StoreSonics(1.0, 0.25, 1.5, -0.4);
  Sonic& page = Make<Sonic>();
  Open();
  EXPECT_TRUE(page.PictureLoaded());
  EXPECT_DOUBLE_EQ(Shown(Sonic::kLeftAhead), 1.0);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kLeftRight), 0.25);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kRightAhead), 1.5);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kRightRight), 0.4);
  const std::array<std::wstring, 4> labels = {L"1: Ahead", L"2: Left", L"3: Ahead", L"4: Right"};
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(ItemText(Sonic::kLabels[i]), labels[i]);
  EXPECT_EQ(Text(SheetHwnd()), L"Asphalt Paver - Sonic Tracker");
  // One value of each sensor is changed and the other left alone, so the checks below cover typed
  // values as well as untouched ones making the round trip.
  Enter(Sonic::kRightRight, L"0.30");
  Enter(Sonic::kLeftAhead, L"2");
  Next();
  // The page under test has index 1 between the plain pages 0 and 2, so 2 means that Next was
  // accepted.
  ASSERT_EQ(Active(), 2);
  const XMLPaver paver = Paver();
  EXPECT_DOUBLE_EQ(paver.LeftSonicOffset.Ahead, 2.0);
  EXPECT_DOUBLE_EQ(paver.LeftSonicOffset.Right, 0.25);
  EXPECT_DOUBLE_EQ(paver.RightSonicOffset.Ahead, 1.5);
  EXPECT_DOUBLE_EQ(paver.RightSonicOffset.Right, -0.30);
  EXPECT_EQ(paver.Source2D, CString(L"Gomaco G+")) << "the record's other fields stay";
  XMLGradeIndicator indicator;
  EXPECT_FALSE(file->ExtractRecord(indicator, 0)) << "an existing machine keeps its grade indicator";
}

TEST_F(QuolvernSonicPage, AlongTrackDistancesEnteredBehindAreShownAndStoredNegated)
{
  StoreSonics(1.0, 0.25, -1.5, -0.4);
  Sonic& page = Make<Sonic>();
  // Has to be set before the page opens, since the labels and signs are checked as they stand
  // right after opening.
  page.m_distancesBehind = true;
  Open();
  // Only the along-track values are negated here: 1.0 becomes -1.0 and -1.5 becomes 1.5. The side
  // values follow the same rule as without the flag.
  EXPECT_DOUBLE_EQ(Shown(Sonic::kLeftAhead), -1.0);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kLeftRight), 0.25);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kRightAhead), 1.5);
  EXPECT_DOUBLE_EQ(Shown(Sonic::kRightRight), 0.4);
  const std::array<std::wstring, 4> labels = {L"1: Behind", L"2: Left", L"3: Behind", L"4: Right"};
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(ItemText(Sonic::kLabels[i]), labels[i]);
  Enter(Sonic::kLeftAhead, L"2");
  Next();
  ASSERT_EQ(Active(), 2);
  const XMLPaver paver = Paver();
  // The typed 2 means two metres behind and is stored as -2.0. The untouched 1.5 is negated back
  // to the -1.5 it came from.
  EXPECT_DOUBLE_EQ(paver.LeftSonicOffset.Ahead, -2.0);
  EXPECT_DOUBLE_EQ(paver.RightSonicOffset.Ahead, -1.5);
  EXPECT_DOUBLE_EQ(paver.RightSonicOffset.Right, -0.4);
}

TEST_F(QuolvernSonicPage, AnEmptyFieldKeepsTheUserOnThePage)
{
  for (UINT emptied : {Sonic::kLeftAhead, Sonic::kLeftRight, Sonic::kRightAhead, Sonic::kRightRight}) {
    SCOPED_TRACE(emptied);
    // Each pass needs a wizard and a file of its own, because the previous one ended on page 0
    // with an empty value stored.
    Close();
    NewFile();
    StoreSonics(1.0, 0.25, 1.5, -0.4);
    Make<Sonic>();
    Open();
    Enter(emptied, L"");
    Next();
    EXPECT_EQ(Active(), 1);
    // Exactly one box per refused Next; a second would mean that the check ran twice or that a box
    // was left from the pass before.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    // Back leaves without the check and stores the empty field as empty.
    Back();
    EXPECT_EQ(Active(), 0);
  }
}

TEST_F(QuolvernSonicPage, ANewMachineGetsTheSonicGradeIndicatorAndPlanTexts)
{
  XMLMachine header;
  ASSERT_TRUE(file->ExtractMachineParameters(header));
  // Bits are set beforehand so that the final check can tell adding the sonic text from
  // overwriting the whole mask.
  header.PlanViewTextLeft = 0x3;
  header.PlanViewTextRight = 0x10;
  ASSERT_TRUE(file->ModifyMachineParameters(header));
  XMLGradeIndicator stored;
  // Both values are ones that the sonic defaults must not replace, while the arrows and increments
  // checked further down have to come from the page.
  stored.Deadband = 0.5;
  stored.InvertColors = true;
  ASSERT_TRUE(file->CreateRecord(stored));
  StoreSonics(1.0, 0.25, 1.5, -0.4);
  // Feet are chosen so that the increments differ from the metric ones: 0.001 ft is 0.0003048 m
  // and 0.02 ft is 0.006096 m.
  CQuantityUnits::Instance()->SetLength(length_Feet);
  Make<Sonic>();
  Open(true);
  // Leaving with Back is enough for the new machine's records to be written; Next is not needed.
  Back();
  ASSERT_EQ(Active(), 0);
  XMLGradeIndicator indicator;
  ASSERT_TRUE(file->ExtractRecord(indicator, 0));
  EXPECT_DOUBLE_EQ(indicator.Deadband, 0.5) << "the file's record is read over the defaults";
  EXPECT_TRUE(indicator.InvertColors);
  EXPECT_TRUE(indicator.SetPointArrowsLeftEnabled);
  EXPECT_TRUE(indicator.SetPointArrowsRightEnabled);
  EXPECT_TRUE(indicator.ArrowStyle);
  // The file keeps six decimals of a length.
  EXPECT_NEAR(indicator.SetPointIncrement, 0.0003048, 1e-6);
  EXPECT_NEAR(indicator.Extents, 0.006096, 1e-6);
  ASSERT_TRUE(file->ExtractMachineParameters(header));
  EXPECT_EQ(header.PlanViewTextLeft, 0x3u | Sonic::kLeftSonicText);
  EXPECT_EQ(header.PlanViewTextRight, 0x10u | Sonic::kRightSonicText);
}

// Calls the static function directly, without a page or a file. Metres and centimetres share one
// pair of values, and so do inches and feet with inches, at 0.01 and 2 inches of 1/39.37 m each.
TEST(QuolvernSonicGradeIndicator, TheIncrementsFollowTheLengthUnit)
{
  const struct {
    int unit;
    double increment, extents;
  } cases[] = {
      {length_Meters, 0.002, 0.06},
      {length_Feet, 0.0003048, 0.006096},
      {length_Inches, 0.000254000508001016, 0.05080010160020321},
      {length_FeetInches, 0.000254000508001016, 0.05080010160020321},
      {length_Centimeters, 0.002, 0.06},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    XMLGradeIndicator record;
    // A value set by the caller that must come back untouched, as must the steering arrows, which
    // stay off.
    record.SetPointSteeringIncrement = 0.01;
    Sonic::SonicGradeIndicator(record, c.unit);
    EXPECT_DOUBLE_EQ(record.SetPointIncrement, c.increment);
    EXPECT_DOUBLE_EQ(record.Extents, c.extents);
    EXPECT_DOUBLE_EQ(record.SetPointSteeringIncrement, 0.01);
    EXPECT_TRUE(record.SetPointArrowsLeftEnabled && record.SetPointArrowsRightEnabled && record.ArrowStyle);
    EXPECT_FALSE(record.SetPointArrowsSteeringEnabled);
  }
}

// ======================================================================================
// Diagnostics tab
// ======================================================================================

// A paver whose Quolvern readings of each side are the test's.
class ReadingsPaver : public pavertest::TestPaver {
public:
  using TestPaver::TestPaver;
  struct Readings {
    std::array<double, 41> values{};
    int first = 0, second = 0;
    double separate = 0.0;
  };
  void GetQuolvernDiagnosticsData(bool left, double values[41], int& first, int& second, double& separate) override
  {
    // The counters and the further distance are passed by reference and checked before they are
    // overwritten, so the test also pins down what the page hands in.
    EXPECT_EQ(first, INT_MAX) << "the counters start at the largest int";
    EXPECT_EQ(separate, 2e-308) << "the further distance starts unset";
    const Readings& r = left ? leftReadings : rightReadings;
    std::copy(r.values.begin(), r.values.end(), values);
    first = r.first;
    second = r.second;
    separate = r.separate;
    ++asked;
  }
  Readings leftReadings, rightReadings;
  int asked = 0;
};

class QuolvernDiagnosticsTab : public dlgtest::DialogFixture {
protected:
  // The units are kept before the vertical unit is changed. The paver is built on the file held in
  // made, so made has to be filled first and must outlive the paver.
  void SetUp() override
  {
    DialogFixture::SetUp();
    units = std::make_unique<dlgtest::KeptUnits>();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                             nullptr, nullptr);
    made = pavertest::MakePaverFromFile({});
    paver = std::make_unique<ReadingsPaver>(L"Paver 5", *made.file);
  }
  // The page goes first, window before object, because it was given a pointer to the paver. The
  // paver follows once the pending messages are handled, and the kept units are released last.
  void TearDown() override
  {
    if (page && page->m_hWnd)
      page->DestroyWindow();
    page.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    paver.reset();
    DialogFixture::TearDown();
    units.reset();
  }
  // The reference returned is valid until the next Open, which replaces the page object. A test
  // that opens twice destroys the first window itself beforehand.
  Diagnostics& Open(CDualPaver* shown, bool left)
  {
    page = std::make_unique<Diagnostics>(shown, left);
    EXPECT_TRUE(page->Create(Diagnostics::IDD, CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *page;
  }
  std::wstring ShownText(UINT id) const
  {
    CString text;
    page->GetDlgItemText(static_cast<int>(id), text);
    return text.GetString();
  }

  std::unique_ptr<dlgtest::KeptUnits> units;
  HWND host = nullptr;
  pavertest::MadePaver made;
  std::unique_ptr<ReadingsPaver> paver;
  std::unique_ptr<Diagnostics> page;
};

TEST_F(QuolvernDiagnosticsTab, ATickShowsItsSidesReadingsAndRefreshesOnlyWhatChanged)
{
  for (bool left : {true, false}) {
    SCOPED_TRACE(left);
    ReadingsPaver::Readings& readings = left ? paver->leftReadings : paver->rightReadings;
    // The right side's values are 1.0 higher than the left's, so a page reading the wrong side
    // would show 0.010m where 1.010m is expected. None of them is zero, the initial value.
    for (int i = 0; i < 41; ++i)
      readings.values[static_cast<size_t>(i)] = 0.01 * (i + 1) + (left ? 0.0 : 1.0);
    readings.first = 12;
    readings.second = 3;
    readings.separate = 0.125;
    Diagnostics& tab = Open(paver.get(), left);
    EXPECT_EQ(tab.TabName(), left ? L"Quolvern(L)" : L"Quolvern(R)");
    tab.Tick();
    // 41 distances, two counters and the separate distance make 44 refreshes.
    EXPECT_EQ(tab.Refreshes(), 44) << "every value differed from the initial ones";
    EXPECT_DOUBLE_EQ(tab.Distance(40), 0.41 + (left ? 0.0 : 1.0));
    EXPECT_EQ(ShownText(Diagnostics::DistanceControl(0)), left ? L"0.010m" : L"1.010m");
    EXPECT_EQ(ShownText(Diagnostics::DistanceControl(32)), left ? L"0.330m" : L"1.330m");
    EXPECT_EQ(ShownText(Diagnostics::kSeparateDistance), L"0.125m");
    EXPECT_EQ(ShownText(Diagnostics::kFirstCounter), L"12");
    EXPECT_EQ(ShownText(Diagnostics::kSecondCounter), L"3");
    tab.Tick();
    EXPECT_EQ(tab.Refreshes(), 44) << "identical readings repaint nothing";
    readings.values[7] = 5.5;
    readings.second = 4;
    tab.Tick();
    // One distance and one counter changed, so the count goes from 44 to 46.
    EXPECT_EQ(tab.Refreshes(), 46);
    EXPECT_EQ(ShownText(Diagnostics::DistanceControl(7)), L"5.500m");
    EXPECT_EQ(ShownText(Diagnostics::kSecondCounter), L"4");
    page->DestroyWindow();
  }
  // Three ticks on each of two sides: a tick asks the paver even when nothing has changed since
  // the last one.
  EXPECT_EQ(paver->asked, 6);
}

TEST_F(QuolvernDiagnosticsTab, APageWithoutAPaverKeepsItsInitialValues)
{
  // The fixture's paver still exists but is not given to the page, so its count of zero at the end
  // shows that the page did not reach it some other way.
  Diagnostics& tab = Open(nullptr, true);
  tab.Tick();
  tab.Tick();
  EXPECT_EQ(tab.Refreshes(), 0);
  EXPECT_DOUBLE_EQ(tab.Distance(0), 0.0);
  EXPECT_EQ(tab.FirstCounter(), 0);
  EXPECT_EQ(ShownText(Diagnostics::kFirstCounter), L"0");
  EXPECT_EQ(paver->asked, 0);
}

} // namespace paverquolverntest
