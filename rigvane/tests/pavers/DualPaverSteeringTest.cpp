// The dual paver's reversing test and its dowel-bar inserter: the first step only finds its
// place, later steps send each bar once as its station is passed, in either paving direction,
// with each point's station corrected by its code's offset.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

namespace {

using namespace pavertest;
constexpr double kHalfTurn = std::numbers::pi;

TEST(DualPaverSteering, ReversingNeedsMoreThanAQuarterTurn)
{
  struct Case {
    double heading, travel;
    bool reversing;
  };
  const Case cases[] = {
      {0.0, 0.0, false},
      {0.0, kHalfTurn / 2.0, false}, // exactly a quarter turn
      {kHalfTurn / 2.0, 0.0, false},
      {0.0, kHalfTurn / 2.0 + 1e-9, true},
      {0.1, 0.1 + kHalfTurn, true},
      {0.1, 2.0 * kHalfTurn - 0.1, false}, // across north
      {1.0, 2e-308, false},         // no travel direction yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travel);
    EXPECT_EQ(CDualPaver::IsReversingTravel(c.heading, c.travel), c.reversing);
  }
}

TEST(DualPaverSteering, InsertStationsAreCorrectedByTheirCodesOffset)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  paver.SetInsertPoints({{10.0, 1}, {20.0, 2}, {30.0, 0}});
  paver.SetInsertOffset(1, 0.5);
  paver.SetInsertOffset(2, -0.25);
  EXPECT_DOUBLE_EQ(paver.InserterStationingFor(0, false), 9.5);
  EXPECT_DOUBLE_EQ(paver.InserterStationingFor(0, true), 10.5);
  EXPECT_DOUBLE_EQ(paver.InserterStationingFor(1, false), 20.25);
  // An unset offset counts as none.
  EXPECT_DOUBLE_EQ(paver.InserterStationingFor(2, true), 30.0);
  EXPECT_EQ(paver.InserterStationingFor(3, true), 2e-308);
  EXPECT_EQ(paver.InserterStationingFor(-1, true), 2e-308);
}

using Sent = std::vector<std::pair<double, int>>; // (station, code)

Sent Drive(TestPaver& paver, const std::vector<double>& stations, bool against)
{
  Sent sent;
  for (double station : stations)
    paver.InserterStep(station, against, [&](std::uint8_t code) { sent.emplace_back(station, code); });
  return sent;
}

// One step of the paver, at a station, in a paving direction.
struct Step {
  double station;
  bool against;
};

// A walk of the paver and the bars it should send.
struct StepsCase {
  const char* label;
  std::vector<Step> steps;
  Sent expected;
};

// Steps a new paver along `steps` over `points`, insert 2 carrying an offset of half a metre;
// the bars it sent.
Sent DriveOffsetInserts(const std::vector<InserterPoint>& points, const std::vector<Step>& steps)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  made.paver->SetInsertPoints(points);
  made.paver->SetInsertOffset(2, 0.5);
  Sent sent;
  for (const Step& step : steps)
    made.paver->InserterStep(step.station, step.against,
                             [&](std::uint8_t code) { sent.emplace_back(step.station, code); });
  return sent;
}

TEST(DualPaverSteering, InserterSendsEachBarOnceInEitherDirection)
{
  const std::vector<InserterPoint> points = {{10.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}};
  struct Case {
    const char* label;
    bool against;
    std::vector<double> stations;
    Sent expected;
  };
  const Case cases[] = {
      // The first step at 25 passes two points but only finds its place.
      {"with the stationing", false, {25.0, 26.0, 31.0, 32.0, 39.0, 41.0, 45.0}, {{31.0, 3}, {41.0, 4}}},
      {"from before the first", false, {5.0, 11.0, 12.0, 21.0}, {{11.0, 1}, {21.0, 2}}},
      {"against the stationing", true, {45.0, 39.0, 38.0, 29.0, 28.0, 11.0}, {{39.0, 4}, {29.0, 3}, {11.0, 2}}},
      {"against, from the middle", true, {25.0, 24.0, 19.0, 9.0}, {{19.0, 2}, {9.0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakePaverFromFile(PaverFileSpec{});
    made.paver->SetInsertPoints(points);
    EXPECT_EQ(Drive(*made.paver, c.stations, c.against), c.expected);
  }
}

// A turn between steps: each insert's bar goes out on every step that passes it in the paving
// direction, and none for an insert the turn leaves behind. Insert 2 carries an offset, so that
// its station moves with the paving direction (19.5 with the stationing, 20.5 against it).
TEST(DualPaverSteering, InserterAfterATurnSendsOnlyForInsertsPassedInThePavingDirection)
{
  const std::vector<InserterPoint> points = {{10.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}};
  const StepsCase cases[] = {
      {"with, beyond the last, then back",
       {{38.0, false}, {41.0, false}, {45.0, false}, {44.0, true}, {39.0, true}, {29.0, true}},
       {{41.0, 4}, {39.0, 4}, {29.0, 3}}},
      {"against from beyond the last, turned with and back",
       {{45.0, true}, {44.0, true}, {45.0, false}, {47.0, false}, {46.0, true}, {39.0, true}},
       {{39.0, 4}}},
      {"against before the first, turned with",
       {{15.0, true}, {9.0, true}, {5.0, true}, {6.0, false}, {11.0, false}},
       {{9.0, 1}, {11.0, 1}}},
      {"with before the first, turned against and back",
       {{5.0, false}, {4.0, true}, {3.0, true}, {6.0, false}, {11.0, false}},
       {{11.0, 1}}},
      {"turned between two inserts",
       {{12.0, false}, {21.0, false}, {22.0, true}, {19.0, true}, {18.0, false}, {21.0, false}},
       {{21.0, 2}, {19.0, 2}, {21.0, 2}}},
      {"turned beside an offset insert",
       {{18.0, false}, {19.8, false}, {20.2, true}, {19.9, true}},
       {{19.8, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DriveOffsetInserts(points, c.steps), c.expected);
  }
}

// Position noise without a turn: the station steps back across an insert just passed (by more
// than a step: a slow paver's jitter, or a creep back) and forward over it again, in the same
// paving direction. The insert's bar went out once and goes out no second time; the inserts
// still ahead get theirs. Insert 2 carries an offset as above (19.5 with the stationing, 20.5
// against it). The last two cases turn after the noise: the new pass sends as a turn does.
TEST(DualPaverSteering, InserterSendsNoSecondBarForPositionNoiseAcrossAnInsert)
{
  const std::vector<InserterPoint> points = {{10.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}};
  const StepsCase cases[] = {
      {"against, across the last",
       {{45.0, true}, {39.90, true}, {40.05, true}, {39.95, true}, {35.0, true}, {29.9, true}},
       {{39.90, 4}, {29.9, 3}}},
      {"against, across an inner insert",
       {{45.0, true}, {35.0, true}, {29.9, true}, {30.05, true}, {29.95, true}, {25.0, true}, {19.0, true}},
       {{35.0, 4}, {29.9, 3}, {19.0, 2}}},
      {"against, across an offset insert",
       {{25.0, true}, {20.4, true}, {20.6, true}, {20.45, true}, {9.0, true}},
       {{20.4, 2}, {9.0, 1}}},
      {"against, a creep back over two inserts",
       {{35.0, true}, {29.0, true}, {19.0, true}, {31.0, true}, {18.0, true}, {9.0, true}},
       {{29.0, 3}, {19.0, 2}, {9.0, 1}}},
      {"with, across the first",
       {{5.0, false}, {10.05, false}, {9.95, false}, {10.1, false}, {15.0, false}, {19.6, false}},
       {{10.05, 1}, {19.6, 2}}},
      {"with, across an inner and the last",
       {{25.0, false}, {30.05, false}, {29.95, false}, {30.02, false}, {35.0, false}, {40.1, false},
        {39.9, false}, {40.2, false}},
       {{30.05, 3}, {40.1, 4}}},
      {"with, across an offset insert",
       {{18.0, false}, {19.6, false}, {19.4, false}, {19.7, false}},
       {{19.6, 2}}},
      {"with, a creep back over two inserts",
       {{5.0, false}, {11.0, false}, {21.0, false}, {9.0, false}, {22.0, false}, {31.0, false}},
       {{11.0, 1}, {21.0, 2}, {31.0, 3}}},
      {"with, noise, then turned against",
       {{25.0, false}, {30.05, false}, {29.95, false}, {29.9, true}, {19.0, true}},
       {{30.05, 3}, {19.0, 2}}},
      {"against, noise, then turned with",
       {{25.0, true}, {19.9, true}, {20.6, true}, {20.55, false}, {21.0, false}, {30.5, false}},
       {{19.9, 2}, {30.5, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DriveOffsetInserts(points, c.steps), c.expected);
  }
}

TEST(DualPaverSteering, DistanceToTheNextInsert)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  paver.SetInsertPoints({{10.0, 1}, {20.0, 2}});
  Drive(paver, {12.0}, false);
  EXPECT_DOUBLE_EQ(paver.DistanceToNextInsert(), 8.0);
  // Past the last point there is no next one.
  Drive(paver, {25.0}, false);
  EXPECT_EQ(paver.DistanceToNextInsert(), 2e-308);

  auto back = MakePaverFromFile(PaverFileSpec{});
  back.paver->SetInsertPoints({{10.0, 1}, {20.0, 2}});
  Drive(*back.paver, {15.0}, true);
  EXPECT_DOUBLE_EQ(back.paver->DistanceToNextInsert(), 5.0);
}

} // namespace
