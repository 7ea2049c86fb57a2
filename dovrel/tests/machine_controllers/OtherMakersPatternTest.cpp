// The positioning supervision of the other makers' paver controllers: which side is held and when
// the stop frame is due, for the pzGPS and 3D-sensor checks, across the tick counter's wrap.
#include "dovrel/machine_controllers/OtherMakersPattern.h"

#include <gtest/gtest.h>

namespace other_makers_pattern_test {

using other_makers::PositioningCheck;
using other_makers::PositioningSupervision;

TEST(OtherMakersPattern, HoldsThenStopsAcrossTheTickCountersWrap)
{
  struct Case {
    const char* what;
    bool usingpz[2];
    bool pzOn[2];
    DWORD timeout;
    bool good3D[2];
    DWORD after; // ms after the good cycle
    bool hold0, hold1, stop;
  };
  const Case cases[] = {
      {"all good", {true, true}, {true, true}, 2000, {true, true}, 5000, false, false, false},
      {"pz lost 0, in time-out", {true, false}, {false, true}, 2000, {true, true}, 1999, true, false, false},
      {"pz lost 0, run out", {true, false}, {false, true}, 2000, {true, true}, 2000, false, false, true},
      {"pz lost, not used", {false, false}, {false, false}, 2000, {true, true}, 9000, false, false, false},
      {"time-out 0: no pz check", {true, true}, {false, false}, 0, {true, true}, 9000, false, false, false},
      {"3D bad 1, in grace", {false, false}, {true, true}, 2000, {true, false}, 1999, false, true, false},
      {"3D bad 1, run out", {false, false}, {true, true}, 2000, {true, false}, 2000, false, false, true},
      {"pz held 1, 3D run out", {false, true}, {true, false}, 5000, {true, false}, 3000, false, true, true},
  };
  // The good cycle just before the counter wraps, the checked one after it.
  for (DWORD start : {DWORD{1000}, DWORD{0xFFFFFF00}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " from " << start);
      PositioningSupervision s;
      const bool allOn[2] = {true, true};
      const PositioningCheck good = s.Check(start, c.usingpz, allOn, c.timeout, allOn);
      EXPECT_FALSE(good.stop || good.hold[0] || good.hold[1]);
      const PositioningCheck check = s.Check(start + c.after, c.usingpz, c.pzOn, c.timeout, c.good3D);
      EXPECT_EQ(check.hold[0], c.hold0);
      EXPECT_EQ(check.hold[1], c.hold1);
      EXPECT_EQ(check.stop, c.stop);
      EXPECT_EQ(s.Both3DWithinGrace(start + c.after), c.good3D[0] && c.good3D[1] ? true : c.after < 2000);
    }
  }
}

TEST(OtherMakersPattern, ResetCountsEveryCheckAsRunOut)
{
  PositioningSupervision s;
  const bool yes[2] = {true, true};
  const bool no[2] = {false, false};
  EXPECT_TRUE(s.Check(100000, yes, yes, 2000, yes).hold[0] == false);
  s.Reset();
  // Nothing good since the reset: a bad sensor stops at once.
  EXPECT_TRUE(s.Check(100001, yes, yes, 2000, no).stop);
  EXPECT_FALSE(s.Both3DWithinGrace(100001));
}

} // namespace other_makers_pattern_test
