// The twin antenna's alignment dialog on a headless screen: Zero makes the present pitch the zero
// pitch, Match turns the antenna heading onto the estimated one the short way round, Cancel
// offers to undo both, and a heading the receiver cannot give shows as 0.
#include "dovrel/dialogs/LorquinAlignmentDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dialogtest;

namespace {

constexpr double kDegree = kPi / 180;

// A receiver whose antenna readings the test sets and which keeps its Ebrisk offsets itself.
class AlignedGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  double AntennaOrientation() override { return orientation; }
  double AntennaPitch() override { return pitch; }
  double EstimatedHeading() override { return estimated; }
  // The stored heading is written even when the result is false, so a caller that ignored the
  // result would still get a plausible number.
  bool GetHeading(double& heading) override
  {
    heading = antennaHeading;
    return hasHeading;
  }
  double EbriskPitchOffset() override { return pitchOffset; }
  double EbriskOrientationOffset() override { return orientationOffset; }
  void SetEbriskOffsets(double orientationValue, double pitchValue) override
  {
    orientationOffset = orientationValue;
    pitchOffset = pitchValue;
  }

  double orientation = 0.0, pitch = 0.0, estimated = 0.0, antennaHeading = 0.0;
  bool hasHeading = true;
  // Both offsets start nonzero and different, so an offset that a button should leave alone can be
  // told from one cleared to 0 or given the other's value.
  double pitchOffset = 0.005, orientationOffset = -0.01;
};

class LorquinAlignment : public DialogsFixture {
protected:
  using Dlg = CLorquinAlignmentDlg;
  CLorquinAlignmentDlg& Make()
  {
    // A second call in the same test destroys the earlier dialog first, so references from an
    // earlier Make are dead by then.
    dlg_.emplace(&gps, nullptr, 0);
    return *dlg_;
  }
  void Position(CLorquinAlignmentDlg& dlg)
  {
    ::SendMessageW(dlg.m_hWnd, Dlg::kPositionMessage, 0, 0);
    dlgtest::Pump();
  }
  void TearDown() override
  {
    // This also covers a test that a failed ASSERT ended with its dialog still open. Tests that
    // close their dialog themselves get a second Close here.
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }

  // The order of these members matters: gps is built from *file, and the dialog holds a pointer to
  // gps, so it has to be destroyed before it.
  std::unique_ptr<CXMLMachineFile> file = gnsstest::MachineFileWith(gnsstest::SerialRecord(7, {115200}));
  AlignedGPS gps{L"Body", *file, nullptr};
  std::optional<CLorquinAlignmentDlg> dlg_;
};

} // namespace

TEST_F(LorquinAlignment, ZeroMakesThePresentPitchTheZeroPitch)
{
  gps.pitch = 0.02;
  CLorquinAlignmentDlg& dlg = Make();
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Antenna Alignment");
  Position(dlg);
  // Shown pitch is the reading plus the offset: 0.02 + 0.005 = 0.025. Zero then stores the negated
  // reading, -0.02, and the sum becomes 0.
  EXPECT_NEAR(dlg.ShownPitch(), 0.025, 1e-12);
  ClickWindow(dlg.ZeroButton());
  EXPECT_NEAR(gps.pitchOffset, -0.02, 1e-12);
  EXPECT_EQ(gps.orientationOffset, -0.01); // unchanged
  Position(dlg);
  EXPECT_NEAR(dlg.ShownPitch(), 0.0, 1e-12);
}

TEST_F(LorquinAlignment, MatchTurnsTheAntennaHeadingTheShortWayRound)
{
  const struct {
    // The offset is estimated minus orientation, brought within half a turn: 10 - 350 = -340
    // becomes 20, and 350 - 10 = 340 becomes -20. An exact half turn, 0 - 180, is expected as
    // +180.
    double estimated, orientation, offset;
  } cases[] = {{10.0, 350.0, 20.0}, {350.0, 10.0, -20.0}, {90.0, 90.0, 0.0}, {0.0, 180.0, 180.0}};
  for (const auto& c : cases) {
    gps.estimated = c.estimated * kDegree;
    gps.orientation = c.orientation * kDegree;
    CLorquinAlignmentDlg& dlg = Make();
    Open(dlg);
    ClickWindow(dlg.MatchButton());
    EXPECT_NEAR(gps.orientationOffset, c.offset * kDegree, 1e-9) << c.estimated << " " << c.orientation;
    EXPECT_EQ(gps.pitchOffset, 0.005);
    Close(dlg);
  }
}

TEST_F(LorquinAlignment, CancelAnsweredNoPutsBothOffsetsBackAndYesKeepsThem)
{
  for (int reply : {IDNO, IDYES}) {
    // Each pass needs fresh offsets and an empty box list, because the dialog and the previous
    // reply change them.
    gps.pitchOffset = 0.005;
    gps.orientationOffset = -0.01;
    gps.pitch = 0.03;
    gps.estimated = 0.5;
    gps.orientation = 0.4;
    boxes.clear();
    answer = reply;
    CLorquinAlignmentDlg& dlg = Make();
    Open(dlg);
    ClickWindow(dlg.ZeroButton());
    ClickWindow(dlg.MatchButton());
    ClickWindow(dlg.CancelButton());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Save changes ?");
    if (reply == IDNO) {
      EXPECT_EQ(gps.pitchOffset, 0.005);
      EXPECT_EQ(gps.orientationOffset, -0.01);
    } else {
      // Yes keeps what the buttons stored: the negated pitch, -0.03, and the heading difference,
      // 0.5 - 0.4 = 0.1.
      EXPECT_NEAR(gps.pitchOffset, -0.03, 1e-12);
      EXPECT_NEAR(gps.orientationOffset, 0.1, 1e-12);
    }
    Close(dlg);
  }
  // Nothing changed: Cancel asks nothing.
  boxes.clear();
  CLorquinAlignmentDlg& dlg = Make();
  Open(dlg);
  ClickWindow(dlg.CancelButton());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LorquinAlignment, AHeadingTheReceiverCannotGiveShowsAsZero)
{
  gps.antennaHeading = 1.2;
  gps.estimated = 1.1;
  CLorquinAlignmentDlg& dlg = Make();
  Open(dlg);
  Position(dlg);
  EXPECT_NEAR(dlg.ShownAntennaHeading(), 1.2, 1e-12);
  EXPECT_NEAR(dlg.ShownEstimated(), 1.1, 1e-12);
  // antennaHeading stays 1.2 and is still handed out, so the 0 below can only come from the dialog
  // heeding the false result.
  gps.hasHeading = false;
  Position(dlg);
  EXPECT_EQ(dlg.ShownAntennaHeading(), 0.0);
}
