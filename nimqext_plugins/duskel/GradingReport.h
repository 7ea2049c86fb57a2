// The grading report's parameters and the totals a run adds up, as one plain record that the
// report's query object holds and the grid updater writes into during a run.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CGeoSurfaceIterator;

namespace gra_rpt {

// Bits of GradingTotals::dropReasons.
constexpr std::uint32_t kDropInvalidPoints = 0x1;    // the implement points are missing or unusable
constexpr std::uint32_t kDropDistanceTooLarge = 0x2; // an edge jumped farther than the maximum step

struct GradingParameters {
  CString surfaceName;           // reference surface, matched ignoring case
  double onGradeTolerance = 0.0; // metres
  double elevationOffset = 0.0;  // metres, added to the surface
  int passCounts = 0;            // rows of the pass-count histogram
  std::uint32_t idleTriggerMs = 0;
  float speedRangeDivide = 0.0f; // compared with the mean of squared speeds, (m/s)^2
  float cellSize = 1.0f;         // metres
};

struct GradingTotals {
  // Position counts of the current run (cleared whenever the updater resets).
  std::int32_t totalPositions = 0;
  std::int32_t validPositions = 0;
  std::int32_t droppedPositions = 0;
  std::uint32_t dropReasons = 0;
  // Times in milliseconds. Every run starts from none: a report shows its own run only.
  std::uint64_t totalTime = 0;
  std::uint64_t idleTime = 0;
  std::uint64_t speedRange1Time = 0;
  std::uint64_t speedRange2Time = 0;
  std::uint64_t automaticTime = 0;
  std::uint64_t withinToleranceTime = 0;
  std::uint64_t outsideToleranceTime = 0;
  std::uint64_t reverseTime = 0;
  double onGradeArea = 0.0;      // square metres
  double onGradeRate = 0.0;      // square metres per hour
  std::vector<double> passAreas; // entry i: area on grade with i + 1 passes
};

// What the grid updater reads and writes during a run: the parameters, the totals and the
// iterator over the reference surface (owned by whoever set up the run; may be null, when no
// position is ever on grade).
struct GradingReport {
  GradingParameters parameters;
  GradingTotals totals;
  CGeoSurfaceIterator* surface = nullptr;
};

} // namespace gra_rpt
