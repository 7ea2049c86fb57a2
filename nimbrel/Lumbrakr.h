// guLumbrakr: the grid updater. Fed the successive positions of one machine, either its
// reference point or the two ends of its implement's cutting edge, with roll, pitch, heading
// (radians) and a time stamp, it finds the cells of a guIGrid the machine passed over since the
// previous position, gives each the elevation of the machine's plane at the cell centre, averages
// the samples of a cell while the machine stays in it and writes the cell once the machine has
// left it, under the mode rules (keep the lowest, keep the highest, newer data only).
//
// Positions are vectors with x = easting, y = elevation, z = northing. The virtual operations are
// where a derived class changes the rules: veto an update from a begin hook (a non-zero status),
// compute a cell's elevation differently, or take over the writing. A derived class sets the mode
// flags and the maximum step through the protected members. One thread uses an updater and its
// grid; the updater does not own the grid.
//
// Status of an update (returned and kept): 0 swept and committed, 1 no grid, 2 edge ends coincide,
// 3 no movement, 4 first position after a reset (kept as the reference), 5 step longer than the
// maximum step (kept as the reference), 6 the swept area lies outside the grid, any other value
// set by a begin hook. 2, 6 and a veto make the next position a new reference.
#pragma once

#include <irrAllocator.h>
#include <irrArray.h>
#include <line3d.h>
#include <plane3d.h>
#include <triangle3d.h>
#include <vector3d.h>

#include <cstdint>
#include <string>

namespace Nimbrel {

class guIGrid;

class guLumbrakr {
public:
  using Vector = irr::core::vector3d<double>;
  using Line = irr::core::line3d<double>;
  using Plane = irr::core::plane3d<double>;
  using Triangle = irr::core::triangle3d<double>;

  // One sampled cell.
  struct CellProxy {
    std::int32_t column;
    std::int32_t row;
    std::uint32_t sampleCount; // samples averaged into the elevation
    std::uint64_t time;        // of the update that produced it (ms since 1970 UTC)
    double elevation;
  };
  using CellArray = irr::core::array<CellProxy, irr::core::irrAllocator<CellProxy>>;

  // Mode flag bits.
  static constexpr std::uint32_t kKeepLowest = 0x2;
  static constexpr std::uint32_t kKeepHighest = 0x4; // takes precedence over kKeepLowest
  static constexpr std::uint32_t kNewerOnly = 0x8;

  // Status values.
  enum Status : int {
    kSwept = 0,
    kNoGrid = 1,
    kEdgeEndsCoincide = 2,
    kNoMovement = 3,
    kFirstPosition = 4,
    kStepTooLong = 5,
    kOutsideGrid = 6,
  };

  // Reasons given to OnCellSkipped.
  enum SkipReason : int {
    kNotLower = 0,
    kNotHigher = 1,
    kNotNewer = 2,
  };

  guLumbrakr();
  virtual ~guLumbrakr();
  guLumbrakr(const guLumbrakr&) = delete;
  guLumbrakr& operator=(const guLumbrakr&) = delete;

  // Attaches the grid (not owned); a grid other than the attached one resets the updater first.
  virtual void SetGrid(guIGrid* grid);
  // Sweeps the cutting edge from its previous position to left-right; returns the status.
  virtual int UpdateEdge(const Vector& left, const Vector& right, double roll, double pitch, double heading,
                         std::uint64_t time);
  // Sweeps the reference point from its previous position to position; returns the status.
  virtual int UpdatePoint(const Vector& position, double roll, double pitch, double heading,
                          std::uint64_t time);
  // Forgets the reference and every sampled cell (held cells are dropped unwritten); returns 0.
  virtual int Reset();
  // A position within this of the previous one in every coordinate is no movement.
  virtual double MinimumMovement();
  // Called with phase 0 after the movement test and phase 1 just before the sweep; leaving a
  // non-zero status vetoes the update. The base sets the status to 0.
  virtual void OnBeginEdgeUpdate(int phase, const Line& edge);
  virtual void OnBeginPointUpdate(int phase, const Vector& position);
  // The elevation of the plane above the cell centre into cell.elevation; false (cell dropped)
  // when the plane contains the vertical.
  virtual bool ComputeCellElevation(CellProxy& cell, const Vector& centre, const Plane& plane);
  // Writes a cell through the grid's SetCellData; the flags are not passed on (the grid's
  // default applies).
  virtual void WriteCell(int column, int row, float elevation, std::uint32_t flags, std::uint32_t passCount,
                         std::uint64_t time, float elevationChange);
  // A cell the mode rules did not write (reason a SkipReason). The base does nothing.
  virtual void OnCellSkipped(int column, int row, int reason);
  virtual std::wstring ExitCodeText(int code);

  guIGrid* Grid() const { return m_grid; }
  int LastStatus() const { return m_status; }
  bool IsResetPending() const { return m_resetPending; }
  std::uint32_t ModeFlags() const { return m_modeFlags; }
  double MaximumStep() const { return m_maximumStep; }
  const Vector& PreviousPosition() const { return m_previousPosition; }
  const Line& PreviousEdge() const { return m_previousEdge; }
  // The two triangles of the last swept edge update (in the grid's rotated frame).
  const Triangle& SweepTriangle(int index) const { return m_sweep[index == 0 ? 0 : 1]; }
  // The cells under the machine at the last update, averaged and not yet written.
  const CellArray& HeldCells() const { return *m_held; }

protected:
  guIGrid* m_grid = nullptr;
  std::uint32_t m_modeFlags = 1;
  double m_maximumStep = 10.0;
  bool m_resetPending = true;
  int m_status = -1;
  Vector m_previousPosition{0.0, 0.0, 0.0};
  Line m_previousEdge;
  Triangle m_sweep[2];
  CellArray m_pending;
  CellArray* m_held;
  CellArray* m_current;

private:
  // The clamped column and row range of a plan rectangle in the rotated frame; false when none
  // of its corners lies in the grid.
  struct IndexBox {
    int firstColumn, lastColumn, firstRow, lastRow;
  };
  bool FindIndexBox(const Vector& origin, double left, double bottom, double right, double top,
                    IndexBox& box);
  void MachineAxes(double roll, double pitch, double heading, Vector* sideways, Vector* forward);
  enum SweepTarget { kNowhere, kCurrent, kPending };
  template <class Where>
  void SweepBox(const IndexBox& box, const Vector& origin, std::uint64_t time, const Plane& plane,
                Where where);
  // A non-zero status left by a begin hook: reset pending, true.
  bool Vetoed();
  int Outside();
  void MergeAndCommit();
};

} // namespace Nimbrel
