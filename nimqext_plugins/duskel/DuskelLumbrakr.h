// gra_rpt::DuskelLumbrakr: the grid updater of the grading report. Fed the results of one
// machine (ProcessGradingResult), it sweeps the implement's left and right edge points over a
// guSparseGrid, marking each swept cell on grade when the edge was within the tolerance of the
// reference surface, and adds each result's time step to the report's time totals: idle, two
// speed ranges, automatic, within and outside the tolerance, reverse.
//
// A step of 22 s or more (or one back in time) adds no time and starts the sweep afresh from the
// result's own positions.
#pragma once

#include "nimbrel/Lumbrakr.h"
#include "nimqext_plugins/common/RecordFlags.h"
#include "nimqext_plugins/duskel/GradingReport.h"
#include "nimqext_plugins/duskel/SparseGrid.h"

#include <cstdint>
#include <vector>

namespace Nimbrel {
struct cQueryResult;
}

namespace gra_rpt {

// Status of an update whose result carries no usable implement points.
constexpr int kNoImplementPoints = 32;
// A step of this many milliseconds or more is no step.
constexpr std::uint64_t kMaximumStepMs = 22000;


// The updater's value of "no surface here".
constexpr double kNoSurfaceElevation = 2e-308;

class DuskelLumbrakr : public Nimbrel::guLumbrakr {
public:
  enum IdleState : int { kMoving = 0, kWaiting = 1, kIdle = 2 };

  // report is not owned and must outlive the updater.
  explicit DuskelLumbrakr(GradingReport* report);

  // The base's reset, and the report's four position counts set to 0.
  int Reset() override;
  // Chosen by the current result's positioning flags.
  double MinimumMovement() override;
  // Phase 0 and 1 checks: an invalid step keeps the edges without painting; phase 1 adds the step
  // to a speed range and decides whether the edge is on grade.
  void OnBeginEdgeUpdate(int phase, const Line& edge) override;
  // Elevation 0; the on-grade flags (1 or 0) travel in the cell's 64-bit field.
  bool ComputeCellElevation(CellProxy& cell, const Vector& centre, const Plane& plane) override;
  // A cell once on grade stays on grade: the new flags are ORed with the stored ones.
  void WriteCell(int column, int row, float elevation, std::uint32_t flags, std::uint32_t passCount,
                 std::uint64_t time, float elevationChange) override;
  void OnCellSkipped(int column, int row, int reason) override;
  std::wstring ExitCodeText(int code) override;

  GradingReport* Report() const { return m_report; }
  // The result being processed (null outside ProcessGradingResult).
  const Nimbrel::cQueryResult* CurrentResult() const { return m_result; }
  std::uint64_t Dt() const { return m_dt; }
  bool StepValid() const { return m_stepValid; }
  int Idle() const { return m_idleState; }
  std::uint64_t IdleStart() const { return m_idleStart; }
  bool OnGrade() const { return m_onGrade; }
  std::uint64_t PreviousTime() const { return m_previousTime; }

private:
  friend void ProcessGradingResult(const Nimbrel::cQueryResult& result, DuskelLumbrakr& updater);

  void AddSpeedRange(const Line& edge);
  void DecideOnGrade(const Line& edge);
  void AddTimes(std::uint32_t veskFlags, std::uint64_t time);

  GradingReport* m_report = nullptr;
  const Nimbrel::cQueryResult* m_result = nullptr;
  std::uint64_t m_dt = 0;
  bool m_stepValid = false;
  int m_idleState = kMoving;
  std::uint64_t m_idleStart = 0;
  bool m_onGrade = false;
  std::uint64_t m_previousTime = 0;
};

// Hands one result to the updater and adds its time step and position counts to the report.
void ProcessGradingResult(const Nimbrel::cQueryResult& result, DuskelLumbrakr& updater);

// Walks every cell of the grid: returns the number of cells on grade and adds 1 to
// histogram[k - 1] for each of them with a pass count k in 1 ... histogram.size().
std::uint64_t CountOnGradeCells(const guSparseGrid::Store& store, std::vector<std::uint64_t>& histogram);

} // namespace gra_rpt
