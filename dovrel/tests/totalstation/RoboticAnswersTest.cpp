// The small answers of the maker's conventional and robotic stations (line classification,
// capabilities, tracking and search state) and the robotic station's copy assignment.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"

#include <gtest/gtest.h>

using namespace tstest;

namespace {

// Opens the state flags the answers are made of.
class Flagged : public CHalvexRoboticTS {
public:
  using CHalvexRoboticTS::CHalvexRoboticTS;
  // The parameter names differ from the flags they set: `lock` goes to the tracking-active flag
  // and `threeD` to the target-locked flag, so read the case rows below in that order.
  void Set(bool lock, bool threeD, bool search)
  {
    m_bTrackingActive.store(lock);
    m_bTargetLocked.store(threeD);
    m_bSearchRequested.store(search);
  }
  void SetFast(bool on) { m_bFastPositioning.store(on); }
};

} // namespace

TEST(RoboticAnswers, LinesAreClassifiedByTheirStart)
{
  StationRig<CHalvexRoboticTS> rig;
  CHalvexRoboticTS& s = *rig.station;
  // The classifiers look at the start of the line: a bare "TMS" already counts as a rotation
  // answer, while "TMX0" shares its first two letters and belongs to none of the three kinds.
  struct Case {
    const char* line;
    bool angle, tracking, rotation;
  } cases[] = {
      {"<0123", true, false, false}, {"Q123", false, true, false}, {"D123", false, true, false},
      {"TMX0", false, false, false}, {"TMS", false, false, true},   {"TMS0000", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.IsAngleResponse(c.line), c.angle) << c.line;
    EXPECT_EQ(s.IsTrackingResponse(c.line), c.tracking) << c.line;
    EXPECT_EQ(s.IsRotationResponse(c.line), c.rotation) << c.line;
  }
  EXPECT_EQ(s.Identifier(), CString(L"Halvex Robot"));
  EXPECT_EQ(CHalvexTS::StaticIdentifier(), CString(L"Halvex Generic TotalStation"));
  EXPECT_TRUE(s.IsRobotic());
  EXPECT_TRUE(s.CanOnlyTrackFast());
  EXPECT_FALSE(s.IsConnected());
  // The rig has not been connected at this point, and StartTracking must answer false rather than
  // claim a start.
  EXPECT_FALSE(s.StartTracking());
  EXPECT_FALSE(s.CanChooseSearchRC());
  EXPECT_TRUE(s.CanSetSearchWaitTime());
  EXPECT_FALSE(s.IsFervoConnection());
}

TEST(RoboticAnswers, SearchingAndTrackingFollowTheFlags)
{
  StationRig<Flagged> rig;
  Flagged& s = *rig.station;
  // Searching holds when a search is requested or tracking is active without a locked target;
  // tracking needs both active and locked. The two can hold together, as in the third row.
  struct Case {
    bool lock, threeD, search, searching, tracking;
  } cases[] = {
      {true, false, false, true, false},
      {true, true, false, false, true},
      {true, true, true, true, true},
      {false, false, true, true, false},
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    s.Set(c.lock, c.threeD, c.search);
    EXPECT_EQ(s.IsSearching(), c.searching);
    EXPECT_EQ(s.IsTracking(), c.tracking);
  }
  // The last row left the three flags clear, so fast positioning alone makes the difference
  // between the two answers.
  EXPECT_TRUE(s.CanRotate());
  s.SetFast(true);
  EXPECT_FALSE(s.CanRotate());
  s.SetFast(false);
}

TEST(RoboticAnswers, AssignmentCopiesSettingsAndTransition)
{
  StationRig<Flagged> a;
  a.station->SetQuickTopo(false);
  a.station->SetAutoLockOnMeasure(false);
  a.station->setHorizontalSmoothing(3);
  a.station->setVerticalSmoothing(4);
  a.station->SetTransitionNorthingCorrection(0.25);
  a.station->SetTransitionEastingCorrection(-0.5);
  CXMLMachineFile file;
  file.NewDocument();
  // The target of the assignment is built from a record of its own. The two smoothing values
  // differ and the corrections have opposite signs, so a swapped pair would show.
  file.CreateRecord(Record(L"TS2", L"Serial Cable"));
  Flagged b(CString(L"TS2"), file, nullptr);
  b = *a.station;
  EXPECT_FALSE(b.IsQuickTopo());
  EXPECT_FALSE(b.AutoLockOnMeasure());
  EXPECT_EQ(b.getHorizontalSmoothing(), 3);
  EXPECT_EQ(b.getVerticalSmoothing(), 4);
  EXPECT_DOUBLE_EQ(b.GetTransitionNorthingCorrection(), 0.25);
  EXPECT_DOUBLE_EQ(b.GetTransitionEastingCorrection(), -0.5);
  EXPECT_FALSE(b.CommsConnected());
}
