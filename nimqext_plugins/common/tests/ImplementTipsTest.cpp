#include "nimqext_plugins/common/ImplementTips.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nimq_frame_test {
namespace {

TEST(ImplementTips, AnOrdinateWithinTheZeroBandIsNoPosition)
{
  struct Case {
    Nimbrel::cCoordinate c;
    bool usable;
  };
  const Case cases[] = {
      {{1.0, 2.0, 3.0}, true},      {{-1.0, -2.0, -3.0}, true},
      {{1e-8, 1e-8, 1e-8}, true},   {{0.99e-8, 2.0, 3.0}, false},
      {{1.0, -0.5e-8, 3.0}, false}, {{1.0, 2.0, 0.0}, false},
      {{0.0, 0.0, 0.0}, false},     {{1.0, 2.0, std::numeric_limits<double>::quiet_NaN()}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUsablePosition(c.c), c.usable) << c.c.easting << " " << c.c.northing << " " << c.c.elevation;
}

// A record with these points (group "Blade") and the first `positions` of them with a coordinate
// whose easting is the point's index + 1.
Nimbrel::cQueryResult Record(const std::vector<std::wstring>& names, std::size_t positions)
{
  Nimbrel::cQueryResult record;
  for (const std::wstring& name : names)
    record.pointsOfInterest.push_back({L"Blade", name});
  for (std::size_t i = 0; i < positions; ++i)
    record.coordinates.emplace_back(static_cast<double>(i + 1), 10.0, 100.0);
  return record;
}

// The easting of a tip (its point's index + 1), 0 for none.
double Easting(const Nimbrel::cCoordinate* tip)
{
  return tip ? tip->easting : 0.0;
}

TEST(ImplementTips, TheLastPointOfEachNameWinsAndNamesBeyondTheCoordinatesFollowTheScope)
{
  const std::wstring L_ = L"Implement Left";
  const std::wstring R_ = L"Implement Right";
  struct Case {
    const char* what;
    std::vector<std::wstring> names;
    std::size_t positions;
    double everyLeft, everyRight;     // TipNames::Every
    double withPosLeft, withPosRight; // TipNames::WithPosition
  };
  const std::vector<Case> cases = {
      {"both named", {L"GPS", L_, R_}, 3, 2, 3, 2, 3},
      {"right before left", {R_, L_}, 2, 2, 1, 2, 1},
      {"last of each name", {L_, R_, L_, R_}, 4, 3, 4, 3, 4},
      {"one missing", {L_, L"GPS"}, 2, 1, 0, 1, 0},
      {"none", {}, 0, 0, 0, 0, 0},
      {"names are exact", {L"implement left", L"Implement Right "}, 2, 0, 0, 0, 0},
      // The last left has no coordinate: every name counting, the left has no position; only
      // the named positions counting, the earlier left is taken.
      {"last tip beyond the coordinates", {L_, R_, L_}, 2, 0, 2, 1, 2},
      {"the only tip beyond the coordinates", {R_, L_}, 1, 0, 1, 0, 1},
      {"no coordinates at all", {L_, R_}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Nimbrel::cQueryResult record = Record(c.names, c.positions);
    const ImplementTips every = FindImplementTips(record, TipNames::Every);
    EXPECT_EQ(Easting(every.left), c.everyLeft);
    EXPECT_EQ(Easting(every.right), c.everyRight);
    EXPECT_EQ(every.Found(), c.everyLeft != 0 && c.everyRight != 0);
    const ImplementTips withPosition = FindImplementTips(record, TipNames::WithPosition);
    EXPECT_EQ(Easting(withPosition.left), c.withPosLeft);
    EXPECT_EQ(Easting(withPosition.right), c.withPosRight);
    EXPECT_EQ(withPosition.Found(), c.withPosLeft != 0 && c.withPosRight != 0);
  }
}

} // namespace
} // namespace nimq_frame_test
