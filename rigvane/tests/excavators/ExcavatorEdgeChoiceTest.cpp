// The excavator's guidance-point rules on their own: the spread order of an edge choice, the
// edge an elevation control offset names on a 1.2 m bucket and a bucket of no width, the signed
// cut/fill along an edge's line to the design, and the laser receiver's height by status.
#include "rigvane/excavators/ExcavatorEdgeChoice.h"

#include "dovrel/vendrak/HobriskSensor.h"
#include "rigvane/tests/excavators/ExcavatorGuidanceTestSupport.h"
#include "tessam/GeoLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace excavatoredgetest {

using namespace excavator;
using excavatorguidancetest::Receiver;

TEST(ExcavatorEdgeChoice, SpreadOrderPerType)
{
  using T = PointOfInterestType;
  const struct {
    T type;
    std::vector<T> order;
  } cases[] = {
      {POI_TYPE_CONTROL, {POI_TYPE_VIEW, POI_TYPE_DISPLAY, POI_TYPE_LOG, POI_TYPE_GUIDANCE}},
      {POI_TYPE_GUIDANCE, {POI_TYPE_CONTROL, POI_TYPE_VIEW, POI_TYPE_DISPLAY, POI_TYPE_LOG}},
      {POI_TYPE_DISPLAY, {}},
      {POI_TYPE_LOG, {POI_TYPE_VIEW, POI_TYPE_CONTROL, POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY}},
      {POI_TYPE_VIEW, {POI_TYPE_CONTROL, POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY, POI_TYPE_LOG}},
      {static_cast<T>(7), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdgeSpreadOrder(c.type), c.order) << static_cast<int>(c.type);
}

TEST(ExcavatorEdgeChoice, ControlOffsetNamesAnEdgeBeyondASixthOfTheWidth)
{
  const struct {
    double width, offset;
    int edge;
  } cases[] = {
      {1.2, 0.19, 0}, {1.2, 0.2, 1},   {1.2, -0.2, -1}, {1.2, -0.19, 0}, {1.2, 0.0, 0},
      {1.2, 0.6, 1},  {1.2, -0.6, -1}, {0.0, 0.0, -1},  {0.0, 0.01, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdgeForControlOffset(c.width, c.offset), c.edge) << c.width << " " << c.offset;
}

TEST(ExcavatorEdgeChoice, CutFillIsTheLinesLengthSignedByWhichEndIsLower)
{
  const CGeoPoint edge(1000, 500, 20);
  const struct {
    CGeoPoint surface;
    double cutFill;
  } cases[] = {
      {CGeoPoint(1000, 500, 19.7), -0.3},
      {CGeoPoint(1000, 500, 20.3), 0.3},
      {CGeoPoint(1000.3, 500.4, 20), 0.5},  // level: not lower, positive
      {CGeoPoint(1000.3, 500, 19.6), -0.5}, // along a normal to a sloped design
  };
  for (const auto& c : cases) {
    CGeoLine line(edge, c.surface);
    EXPECT_NEAR(EdgeCutFill(line), c.cutFill, 1e-9);
  }
  CGeoLine none;
  EXPECT_EQ(EdgeCutFill(none), 2e-308);
}

TEST(ExcavatorEdgeChoice, LaserHeightOnlyOnTheBeamWithAKnownStrike)
{
  const struct {
    const char* what;
    bool online;
    std::uint16_t heightWord, statusWord;
    bool usable;
    double height;
  } cases[] = {
      // The status word's top nibble decodes to the strike position: 0x0 centred (5), 0x3 the
      // third below (8), 0x8 no laser (11), 0x5 unknown (12).
      {"centred", true, 1234, 0x0000, true, 0.1234},
      {"below, negative height", true, 0x4000 - 250, 0x3000, true, -0.025},
      {"status 11: no laser", true, 1234, 0x8000, false, 0},
      {"status 12: unknown", true, 1234, 0x5000, false, 0},
      {"off the beam", true, 0x8000 | 1234, 0x0000, false, 0},
      {"offline", false, 1234, 0x0000, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Receiver receiver;
    receiver.online = c.online;
    receiver.Set(c.heightWord, c.statusWord);
    vendrak::HobriskData decoded;
    receiver.GetData(decoded);
    ASSERT_EQ(decoded.strikePosition, c.statusWord == 0x8000   ? 11
                                      : c.statusWord == 0x5000 ? 12
                                                               : decoded.strikePosition);
    double height = 99.0;
    EXPECT_EQ(UsableLaserHeight(&receiver, height), c.usable);
    EXPECT_NEAR(height, c.usable ? c.height : 99.0, 1e-12);
  }
  double height = 99.0;
  EXPECT_FALSE(UsableLaserHeight(nullptr, height));
  EXPECT_EQ(height, 99.0);
}

} // namespace excavatoredgetest
