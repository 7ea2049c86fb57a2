// The transmitter height check dialog on a headless screen with real clicks and keys, over the
// project's stations and a calibrated site, with a laser-augmented receiver whose observation
// delivers a set elevation: the heights proposed for a base and a slant measurement, the slant
// no longer than the mark offset, the commit and its confirmation, the equal height that keeps
// the dialog open, the empty known value, and Cancel restoring the list.
#include "dovrel/laser/SorvikHeightCheckDlg.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

namespace {

using namespace sorviktxtest;
using HeightDlg = CSorvikHeightCheckDlg;

// A receiver whose observation stands at `elevation` with the fix bits given, after its own
// quality test has been asked.
class HeightCheckObservingPzGPS : public RecordingPzGPS {
public:
  // CGPS is a virtual base, so this most derived class has to construct it; the arguments
  // RecordingPzGPS would pass to it are not used.
  explicit HeightCheckObservingPzGPS(CXMLMachineFile& file)
      : CGPS(L"Body", file, nullptr, &CpzGPS::CreateButton), RecordingPzGPS(file)
  {
  }
  // The threads are stopped while the overrides and fields of this class still exist.
  ~HeightCheckObservingPzGPS() override { StopUpdateThreads(); }
  bool MakeObservation(SensorObservation& observation) override
  {
    // Counted before the quality test, so rejected observations are included.
    ++observations;
    observation.sensor = this;
    observation.point.SetGrid(1000.0, 2000.0, elevation);
    observation.fixFlags = fixFlags;
    // The point and the fix bits are filled in first because the test is handed this observation.
    // Without a test the observation is accepted.
    return observation.qualityTest ? observation.qualityTest(observation) : true;
  }
  // Always true, which leaves acceptance to the observation's own quality test.
  bool CheckAcceptablePositionQuality() override { return true; }
  double elevation = 100.030;
  // 0x38 is 0x20 + 0x10 + 0x08; a test that wants a rejection sets 0x18, which lacks 0x20.
  DWORD fixFlags = 0x38;
  int observations = 0;
};

class SorvikHeightCheckDlgTest : public TxDialogFixture {
protected:
  SorvikHeightCheckDlgTest() : file(ReceiverFile(73)), receiver(*file) {}

  // Types `elevation` into the known-elevation edit after choosing it.
  void KnownElevation(HeightDlg& dlg, const wchar_t* elevation)
  {
    ClickCentre(Item(dlg, HeightDlg::kKnownElevation));
    HWND edit = Item(dlg, HeightDlg::kElevation);
    ClickCentre(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // The whole text was selected just before, so typing replaces the old value.
    Type(elevation);
    // Clicking the other choice and then coming back moves away from the edit and leaves the known
    // elevation as the final choice.
    ClickCentre(Item(dlg, HeightDlg::kKnownPoint));
    ClickCentre(Item(dlg, HeightDlg::kKnownElevation));
  }

  // Must stay above the receiver, which is built from *file: members are constructed in this order
  // and destroyed in reverse.
  std::unique_ptr<CXMLMachineFile> file;
  HeightCheckObservingPzGPS receiver;
  testsupport::ModalScript script;
};

} // namespace

TEST(SorvikHeightCheckProposal, BaseSlantAndAMarkOffsetNotShorterThanTheHeight)
{
  struct Case {
    double height;
    bool slant;
    double offset;
    double difference;
    double expected;
  };
  // On a base the difference is simply added: 1.500 - 0.030 = 1.470. For a slant it is scaled by
  // slant over vertical: the vertical is sqrt(1.5² - 0.093²) = 1.497114, and 1.5 - 0.030 * 1.5 /
  // 1.497114 = 1.469942. A slant of 0.050 is shorter than the offset and has no vertical, while
  // the same height on a base gives 0.060.
  const Case cases[] = {
      {1.500, false, 0.093, -0.030, 1.470},
      {1.500, true, 0.093, -0.030, 1.469942},
      {0.093, true, 0.093, -0.030, 2e-308}, // d = 0: nothing proposed
      {0.050, true, 0.093, 0.010, 2e-308},
      {0.050, false, 0.093, 0.010, 0.060},
  };
  for (const Case& c : cases) {
    const double got = HeightDlg::ProposedHeight(c.height, c.slant, c.offset, c.difference);
    // The value for "no proposal" is compared exactly, because with the tolerance below a result
    // of 0 would pass as well.
    if (c.expected == 2e-308)
      EXPECT_EQ(got, 2e-308) << c.height;
    else
      EXPECT_NEAR(got, c.expected, 5e-7) << c.height << (c.slant ? " slant" : " base");
  }
}

TEST_F(SorvikHeightCheckDlgTest, KnownElevationOnABaseStationProposesAndCommitsTheHeight)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 2, 1, 1.5, 0)}; });
  HeightDlg dlg(sorvik_ui::Stations(), 2, &receiver, nullptr);
  // Set before DoModal, as this is the reply the confirmation box will get.
  answer = IDOK;
  std::wstring previous, difference, proposed, okText;
  // OK has two roles: the first press takes the measurement and the second commits the proposed
  // height.
  script.Run({[&] { KnownElevation(dlg, L"100.000"); },
              [&] {
                okText = Text(VisibleItem(dlg.m_hWnd, HeightDlg::kOk));
                Press(dlg.m_hWnd, HeightDlg::kOk);
              },
              [&] {
                previous = Text(Item(dlg, HeightDlg::kPreviousHeight));
                difference = Text(Item(dlg, HeightDlg::kDifference));
                proposed = Text(Item(dlg, HeightDlg::kNewHeight));
                Press(dlg.m_hWnd, HeightDlg::kOk);
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(okText, L"Start");
  EXPECT_EQ(receiver.observations, 1);
  EXPECT_NE(previous.find(L"1.500"), std::wstring::npos) << previous;
  // Known minus measured: 100.000 - 100.030 = -0.030, which turns 1.500 into 1.470.
  EXPECT_NE(difference.find(L"-0.030"), std::wstring::npos) << difference;
  EXPECT_NE(proposed.find(L"1.470"), std::wstring::npos) << proposed;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm adjustment of transmitter height ?");
  EXPECT_NEAR(ScopedSite::Stations()[0].m_measuredHeight, 1.470, 1e-9);
}

TEST_F(SorvikHeightCheckDlgTest, ControlPointOnASlantStationScalesTheSlantHeight)
{
  // CP1 stands at 31.000; the receiver measures 31.030.
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 1)}; });
  // 31.000 - 31.030 gives the same -0.030 as in the table of cases, so the slant result is again
  // 1.469942.
  receiver.elevation = 31.030;
  HeightDlg dlg(sorvik_ui::Stations(), 1, &receiver, nullptr);
  answer = IDOK;
  std::vector<std::wstring> points;
  script.Run({[&] {
                points = dlgtest::ComboItems(*static_cast<CComboBox*>(dlg.GetDlgItem(HeightDlg::kControlPoint)));
                // Index 1 is CP1, since "Base" comes first in the list.
                Pick(dlg.m_hWnd, HeightDlg::kControlPoint, 1);
              },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(points, (std::vector<std::wstring>{L"Base", L"CP1", L"CP2"}));
  EXPECT_NEAR(ScopedSite::Stations()[0].m_measuredHeight, 1.469942, 5e-7);
}

TEST_F(SorvikHeightCheckDlgTest, AnEqualHeightKeepsTheDialogOpenWithoutAsking)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 0)}; });
  // Equal to the known elevation typed below, so the difference is 0 and the proposed height is
  // the present 1.5.
  receiver.elevation = 100.000;
  HeightDlg dlg(sorvik_ui::Stations(), 1, &receiver, nullptr);
  bool stillUp = false;
  script.Run({[&] { KnownElevation(dlg, L"100.000"); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] {
                // Measured() shows that the dialog had reached its second stage, so the further
                // presses of OK were refused there and not before the measurement.
                stillUp = ::IsWindowVisible(dlg.m_hWnd) && dlg.Measured();
                Press(dlg.m_hWnd, HeightDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillUp);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(receiver.observations, 1) << "one measurement per opening";
}

TEST_F(SorvikHeightCheckDlgTest, ASlantNoLongerThanTheMarkOffsetProposesNothingAndCannotCommit)
{
  // A slant of 0.05 is shorter than the mark offset, like the 0.050 slant row in the table of
  // cases.
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 0.05, 1)}; });
  HeightDlg dlg(sorvik_ui::Stations(), 1, &receiver, nullptr);
  std::wstring proposed;
  bool stillUp = false;
  script.Run({[&] { KnownElevation(dlg, L"100.000"); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] {
                proposed = Text(Item(dlg, HeightDlg::kNewHeight));
                Press(dlg.m_hWnd, HeightDlg::kOk);
              },
              [&] {
                // stillUp starts as false, so it also proves that the script got as far as this
                // step.
                stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                Press(dlg.m_hWnd, HeightDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(proposed, L"");
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(ScopedSite::Stations()[0].m_measuredHeight, 0.05);
}

TEST_F(SorvikHeightCheckDlgTest, EmptyKnownValuesAndRejectedObservationsStayInTheFirstStage)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 1, 1, 1.5, 0)}; });
  receiver.fixFlags = 0x18; // no 0x20: the observation is not accepted
  HeightDlg dlg(sorvik_ui::Stations(), 1, &receiver, nullptr);
  // Starts as true, so the later check for false needs the last step to have run.
  bool measured = true;
  script.Run({[&] { Press(dlg.m_hWnd, HeightDlg::kOk); }, // no control point chosen
              [&] { Pick(dlg.m_hWnd, HeightDlg::kControlPoint, 0); },
              [&] { Press(dlg.m_hWnd, HeightDlg::kOk); },
              [&] {
                measured = dlg.Measured();
                // Nothing has been committed, so the list is changed from outside to make the
                // restoring on Cancel visible.
                ScopedSite::Stations()[0].m_measuredHeight = 9.0;
                Press(dlg.m_hWnd, HeightDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(measured);
  // Only the press without a control point brings up a box; the rejected observation adds none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  // The mask 0xF0 keeps the icon bits of the box type and drops the button bits.
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONSTOP));
  // The press without a point took no observation, and the rejected one counts as one.
  EXPECT_EQ(receiver.observations, 1);
  EXPECT_DOUBLE_EQ(ScopedSite::Stations()[0].m_measuredHeight, 1.5) << "Cancel restores the list";
}
