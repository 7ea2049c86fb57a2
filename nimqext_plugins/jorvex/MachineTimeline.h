// The machine status report's per-record work, apart from the host: how far a point may wander
// before the machine counts as moved, and one machine's timeline over its records (the logged
// time, the idle time behind the idle trigger, the time spent under each of three conditions)
// together with the run's position counts.
#pragma once

#include "nimbrel/Records.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/RecordFlags.h"

#include <cstdint>

namespace mst_rpt {

// Bits of RunStatistics::dropReasons.
constexpr std::uint32_t kDropInvalidPoints = 0x1; // neither both implement tips nor a primary point

// The half-width (metres) of the box within which a point of a record with these positioning
// flags counts as not moved: the better the position fix, the tighter the box.
double MovementTolerance(std::uint32_t positioningFlags);

// True when each coordinate of `point` differs from `previous` by at most `tolerance`.
bool WithinBox(const Nimbrel::cCoordinate& point, const Nimbrel::cCoordinate& previous, double tolerance);

// The position counts of a run.
struct RunStatistics {
  std::int32_t totalPositions = 0;
  std::int32_t validPositions = 0;
  std::int32_t droppedPositions = 0;
  std::uint32_t dropReasons = 0;
};

// Idle states of a machine.
enum class IdleState { Idle = 0, Candidate = 1, Moving = 2 };

// The conditions whose time the report adds up.
enum Condition {
  kConditionRtkFixed = 0,
  kConditionPrecisionEnhanced = 1,
  kConditionAutomatic = 2,
  kConditions = 3
};

// What one machine's records add up to (times in milliseconds).
struct MachineTotals {
  std::uint64_t totalTime = 0;
  std::int64_t firstTime = 0; // the first valid record's time; 0 before it
  std::int64_t lastTime = 0;  // the latest valid record's time; 0 before it
  std::uint64_t idleTime = 0;
  std::uint64_t conditionTime[kConditions] = {0, 0, 0};
};

// One machine's timeline at a time, record after record. The previous points carry over from
// one machine to the next (only the time line restarts); the statistics belong to the run.
class MachineTimeline {
public:
  MachineTimeline() = default;

  // The minimum standstill (milliseconds) before it counts as idle time.
  void SetIdleTrigger(std::uint32_t milliseconds) { m_idleTrigger = milliseconds; }

  // One record in time order. False when the record is dropped (no usable point) or only starts
  // the time line (the first valid record, and the first after a drop): the host hears only of
  // the records that add time.
  bool Process(const Nimbrel::cQueryResult& record, RunStatistics& statistics);

  const MachineTotals& Totals() const { return m_totals; }
  IdleState State() const { return m_state; }
  // After a machine's row: the next record starts a new time line.
  void ResetMachine();
  // A new run: the machine state and the previous points as at construction.
  void ResetRun();

private:
  // Whether the record's points left the boxes of the previous ones; the previous points become
  // the record's. False in `usable` when the record has no point to compare.
  bool Moved(const Nimbrel::cQueryResult& record, bool& usable);

  std::uint32_t m_idleTrigger = 0;
  MachineTotals m_totals;
  IdleState m_state = IdleState::Moving;
  std::int64_t m_candidateStart = 0;
  bool m_heldBefore[kConditions] = {false, false, false};
  bool m_restart = true;
  Nimbrel::cCoordinate m_previous[2] = {{0, 0, 0}, {1, 1, 1}};
};

} // namespace mst_rpt
