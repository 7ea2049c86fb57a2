// grd_upd::TarvelloLumbrakr: the grid updater of the grid update plug-in. Fed the recorded states
// of the selected machines (ProcessGridRecord), it paints the cells under each machine's implement
// (or under its primary point when the record has no implement tips) into the project's grid,
// under the elevation rule of the mode flags, and counts what happened: positions taken and
// dropped, cells written and skipped, and why.
//
// A record may also be refused by the run's filter flags (RTK fixed, as-built recording,
// reversing): the refusal is the begin hook's status, which ends that update and makes the next
// accepted position a new reference.
#pragma once

#include "nimbrel/Lumbrakr.h"

#include <cstdint>

namespace Nimbrel {
struct cQueryResult;
}

namespace grd_upd {

// Status of an update whose record has no usable point of interest.
constexpr int kInvalidPoints = 32;
// Statuses of a record refused by the filter flags.
constexpr int kFailedRtkFixed = 33;
constexpr int kFailedAsBuilt = 34;
constexpr int kFailedReversing = 35;

// The flag bits the filter looks at: of the first (status) word and of the second (positioning)
// word.
constexpr std::uint32_t kAsBuiltRecording = 0x4000;
constexpr std::uint32_t kReversing = 0x8000;
constexpr std::uint32_t kRtkFixed = 0x80000;

// Mode flag 1: a cell takes every elevation (the base's kKeepLowest and kKeepHighest are the
// elevation page's other two rules).
constexpr std::uint32_t kAcceptAnyElevation = 0x1;
// The mode flags of a new updater: every elevation, but only from records newer than the cell.
constexpr std::uint32_t kInitialElevationFlags = kAcceptAnyElevation | Nimbrel::guLumbrakr::kNewerOnly;

// Bits of the drop reasons.
enum DropReason : std::uint32_t {
  kDropElevationHigher = 0x1,
  kDropElevationLower = 0x2,
  kDropOutdated = 0x4,
  kDropRtkFixed = 0x10,
  kDropAsBuilt = 0x20,
  kDropReversing = 0x40,
  kDropInvalidPoints = 0x100,
  kDropDistanceTooLarge = 0x200,
  kDropOutsidePerimeter = 0x400,
};

// What one run did.
struct UpdateStatistics {
  int totalPositions = 0;
  int validPositions = 0;
  int droppedPositions = 0;
  int updatedCells = 0;
  int droppedCells = 0;
  std::uint32_t dropReasons = 0;
};

// The run's filter flags, per word: bits a record must have, bits it must not have.
struct FlagFilter {
  std::uint32_t required[2] = {0, 0};
  std::uint32_t excluded[2] = {0, 0};
};

class TarvelloLumbrakr : public Nimbrel::guLumbrakr {
public:
  TarvelloLumbrakr();

  // The base's reset (no reference, no held cells), and the statistics back to zero.
  int Reset() override;
  // Phase 0: the filter flags on the record being processed; phase 1 always passes.
  void OnBeginEdgeUpdate(int phase, const Line& edge) override;
  void OnBeginPointUpdate(int phase, const Vector& position) override;
  // The base's write, counted.
  void WriteCell(int column, int row, float elevation, std::uint32_t flags, std::uint32_t passCount,
                 std::uint64_t time, float elevationChange) override;
  // Counted, with the reason's bit.
  void OnCellSkipped(int column, int row, int reason) override;

  // 0 when the record being processed (none: every record) passes the filter flags, else the
  // status of the first test it fails: RTK fixed, as-built recording, reversing.
  int PassesFlagFilter() const;

  std::uint32_t ElevationFlags() const { return m_modeFlags; }
  void SetElevationFlags(std::uint32_t flags) { m_modeFlags = flags; }
  const FlagFilter& Filter() const { return m_filter; }
  void SetFilter(const FlagFilter& filter) { m_filter = filter; }
  const UpdateStatistics& Statistics() const { return m_statistics; }
  // The record being processed (null outside ProcessGridRecord).
  const Nimbrel::cQueryResult* CurrentRecord() const { return m_record; }

private:
  friend int ProcessGridRecord(const Nimbrel::cQueryResult& record, TarvelloLumbrakr& updater);

  void StageCheck(int phase);

  const Nimbrel::cQueryResult* m_record = nullptr;
  UpdateStatistics m_statistics;
  FlagFilter m_filter;
};

// Hands one record to the updater (its implement tips, else its primary point) and counts it by
// the update's status; returns the status.
int ProcessGridRecord(const Nimbrel::cQueryResult& record, TarvelloLumbrakr& updater);

} // namespace grd_upd
