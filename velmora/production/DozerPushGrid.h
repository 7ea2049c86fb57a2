// CDozerPushGrid: an elevation grid that the dozer production lets the dozers' blades cut and
// fill, and that measures how much material moved: per period, since the start of the run, and
// on either side of a pivot line. The pivot line (a road's centre line) splits the cells into the
// pivot side (flag 0x8) and the other side; a grid without one puts everything on the other side.
// The same volume method compares a push grid with another grid of the same geometry.
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/GeoZGrid.h"
#include "velmora/production/CalcDataTable.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class CGeoRoad;

// The grid's cell flags the production uses (the blade model adds 0x1 and 0x2).
inline constexpr std::uint32_t kPushCellPivotLine = 0x4; // the grid carries a pivot line
inline constexpr std::uint32_t kPushCellPivotSide = 0x8; // the cell lies on the pivot side

// Writes a cell's elevation, and its flags when given, keeping its other stored values (an
// elevation grid's write takes every field of the record; the update time becomes the present).
void WritePushCell(CGeoZGrid& grid, int i, int j, float elevation, const std::uint32_t* flags = nullptr);

// An X x Y array of doubles: one flat run and a pointer to each of its X runs of Y values. A size
// with a zero dimension empties it.
class PushGridArray {
public:
  void Resize(int x, int y, double value = 0.0);
  int X() const { return m_x; }
  int Y() const { return m_y; }
  double* operator[](int i) { return m_runs[static_cast<std::size_t>(i)]; }
  const double* operator[](int i) const { return m_runs[static_cast<std::size_t>(i)]; }
  // The value at (i, j), 0 outside the array.
  double At(int i, int j) const
  {
    return i < 0 || j < 0 || i >= m_x || j >= m_y ? 0.0 : m_runs[static_cast<std::size_t>(i)][j];
  }
  void Fill(double value);

private:
  int m_x = 0;
  int m_y = 0;
  std::vector<double> m_values;
  std::vector<double*> m_runs;
};

// Cut and fill on the two sides of the pivot line (cubic metres).
struct PushVolumes {
  double cutPivotSide = 0.0;
  double fillPivotSide = 0.0;
  double cutOtherSide = 0.0;
  double fillOtherSide = 0.0;
};

class CDozerPushGrid : public CGeoZGrid {
public:
  // Fill (heights above 0) and cut (below 0) of one triangle's prism, both not negative.
  struct Prism {
    double fill = 0.0;
    double cut = 0.0;
  };

  // A copy of `source` with the volume terms set, the elevation arrays sized and no periods.
  explicit CDozerPushGrid(const CGeoZGrid& source);
  ~CDozerPushGrid() override;
  CDozerPushGrid(const CDozerPushGrid&) = delete;
  CDozerPushGrid& operator=(const CDozerPushGrid&) = delete;

  // A new push grid copied from `grid` with its outline stored; with a road, its pivot line set
  // from the road's centre line. A pivot line that cannot be set shows "Pivot line not imported"
  // and gives null.
  static CDozerPushGrid* CreateFromGrid(const CGeoZGrid& grid, CGeoRoad* road);
  // Flags every cell of `grid` 0x4, and 0x8 on the pivot side of the road's centre line; false
  // (grid unchanged, a message shown) when the line does not cross the grid's boundary twice.
  static bool SetPivotLine(CGeoZGrid& grid, CGeoRoad& road);
  // Equal origin, rotation, cell size and cell counts (compared exactly).
  static bool SameGeometry(const CGeoZGrid& a, const CGeoZGrid& b);
  // The volume of one triangle whose right-angle corner has height b, the other two a and c at
  // the ends of its legs of length w; `area` is its plan area (w² / 2).
  static Prism TrianglePrism(double a, double b, double c, double w, double area);

  // Whether the grid carries a pivot line (cell (0, 0) has 0x4).
  bool InPivotMode();

  // --- Comparison with another grid of the same geometry ---
  // The four sums of (other - this) over this grid's cells (no value where either has none); in
  // pivot mode all four are scaled by the volume factor, else only the other side's.
  PushVolumes ComparisonVolumes(CGeoZGrid& other);
  // Shows the grid comparison dialog with the sums above.
  void CompareWithGrid(CGeoZGrid& other, CWnd* parent = nullptr);

  // --- The cells changed since the views were last told (shared with the views) ---
  void AddChangedCell(int i, int j);
  std::vector<std::pair<int, int>> TakeChangedCells();

  // --- A run ---
  void PrepareRun(int periods);
  void StartPeriod();
  // Scales the dozer's record of (period, this grid) by the volume factor in place and adds it
  // to the period's sum of the dozers' records.
  void AddDozerPeriod(int period, tCalcData& dozerRecord);
  void ClosePeriod(int period);
  void ComputeTotals();

  // --- Volumes ---
  // The four sums of a difference array over the grid's cells (0 outside the array).
  PushVolumes Volumes(const PushGridArray& differences);
  // The same over the inclusive cell window, on the grid's own differences.
  PushVolumes WindowVolumes(int firstI, int lastI, int firstJ, int lastJ);

  // --- State ---
  double VolumeFactor() const { return m_volumeFactor; }
  double SwellPercentage() const { return m_swellPercentage; }
  // The query's swell: the factor becomes 100 / (s + 100); a negative s changes nothing.
  void SetSwellPercentage(double s);
  double RotationAngle() const { return m_rotationAngle; }
  double RotationSine() const { return m_rotationSine; }
  double RotationCosine() const { return m_rotationCosine; }
  double InverseRotationAngle() const { return m_inverseAngle; }
  double InverseRotationSine() const { return m_inverseSine; }
  double InverseRotationCosine() const { return m_inverseCosine; }
  double ReciprocalCellSize() const { return m_reciprocalCellSize; }
  double HalfCellArea() const { return m_halfCellArea; }
  const PushVolumes& Totals() const { return m_totals; }
  const geo_nee* Outline() const { return m_outline; }
  void StoreOutline();
  const CalcDataTable& PeriodRecords() const { return m_periods; }
  PushGridArray& StartElevations() { return m_start; }
  PushGridArray& PeriodStartElevations() { return m_periodStart; }
  PushGridArray& ReferenceElevations() { return m_reference; }
  // (X + 1) x (Y + 1): the blade model's elevation differences, 0 at the extra index.
  const PushGridArray& Differences() const { return m_differences; }
  // Sets one difference; outside the noted window, the next clear clears them all.
  void SetDifference(int i, int j, double value);
  // Zeroes the differences written since the last clear: the window noted last, or every one
  // when none was noted. The rest are zero already, so this is a whole clear at the cost of a
  // footprint's window.
  void ClearWrittenDifferences();
  // The node window (inclusive) whose differences a push is about to write.
  void NoteDifferenceWindow(int firstI, int lastI, int firstJ, int lastJ);
  const CString& ResultName() const { return m_resultName; }
  void SetResultName(const CString& name) { m_resultName = name; }

private:
  void CopyElevations(PushGridArray& into);
  // Current minus `base` where both exist, else 0, as an (X + 1) x (Y + 1) array.
  PushGridArray DifferencesFrom(const PushGridArray& base);
  // Which of the cells, indexes clamped to the grid, lie on the pivot side (one flag per cell).
  void ReadPivotSides();
  int PivotCorners(int i0, int j0, int i1, int j1, int i2, int j2) const;
  void AddTriangle(PushVolumes& sums, double a, double b, double c, int corners) const;
  PushVolumes VolumesOver(const PushGridArray& d, int firstI, int lastI, int firstJ, int lastJ);

  double m_swellPercentage = 0.0;
  double m_volumeFactor = 1.0;
  double m_rotationAngle = 0.0;
  double m_rotationSine = 0.0;
  double m_rotationCosine = 1.0;
  double m_inverseAngle = 0.0;
  double m_inverseSine = 0.0;
  double m_inverseCosine = 1.0;
  double m_reciprocalCellSize = 0.0;
  double m_halfCellArea = 0.0;
  PushGridArray m_start;
  PushGridArray m_periodStart;
  PushGridArray m_reference;
  PushVolumes m_totals;
  geo_nee m_outline[4] = {};
  CalcDataTable m_periods;
  PushGridArray m_differences;
  struct Window {
    int firstI, lastI, firstJ, lastJ;
  };
  bool m_differencesWindowed = false; // false: any of the differences may be non-zero
  Window m_written{0, -1, 0, -1};
  std::mutex m_changedLock;
  std::vector<std::pair<int, int>> m_changedCells;
  CString m_resultName;
  // The pivot side of each cell, read once per volume pass (the grid's flags are read under its
  // own lock, which a pass over every triangle corner would take a million times).
  std::vector<std::uint8_t> m_pivotSide;
};
