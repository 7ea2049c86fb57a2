// The per-dozer state of a dozer production analysis: the dozer's dimensions, its previous and
// current position, the ground footprint derived from them, time accumulators and the statistics
// per report period and production grid. For every position the analysis hands over, the
// footprint is pushed into the production grids it touches: the blade's plane becomes the
// touched nodes' elevation, every touched node is classified as cut or fill against the
// rehandle tolerance, and times, distances and volumes are added to the statistics.
#pragma once

#include "velmora/SettingsRecords.h"
#include "velmora/production/CalcDataTable.h"

#include <cstdint>
#include <memory>

class CAppSettings;
class CDozerPushGrid;
class CMachine;

// Motion flags of a position (set by the analysis' classification; 0x40 and 0x2000 also here).
namespace dozerflag {
inline constexpr std::uint32_t kProduction = 0x1;    // movement counts as production movement
inline constexpr std::uint32_t kBladeRaised = 0x2;   // the footprint changes no grid node
inline constexpr std::uint32_t kRunStart = 0x8;      // the position starts a run
inline constexpr std::uint32_t kMoved = 0x20;        // moved since the previous position
inline constexpr std::uint32_t kProcessed = 0x40;    // its time was counted here
inline constexpr std::uint32_t kNoTime = 0x80;       // neither movement nor idle time is added
inline constexpr std::uint32_t kContinuous = 0x100;  // no gap since the previous position
inline constexpr std::uint32_t kPush = 0x200;        // the footprint is pushed into the grid
inline constexpr std::uint32_t kPushVolumes = 0x800; // pushed, and its volumes are added
inline constexpr std::uint32_t kSwept = 0x1000;      // the swept footprint is used
inline constexpr std::uint32_t kTouched = 0x2000;    // the footprint touched a grid
inline constexpr std::uint32_t kDelay = 0x4000;      // in a delay
} // namespace dozerflag

// One machine position of the analysis, a plain record copied by value; the footprints at its
// end are written by CDozerData.
struct tDozerData {
  std::int32_t machineId = 0;
  std::uint32_t flags = 0;       // motion flags
  std::int64_t time = 0;         // milliseconds since 1970, local time
  std::uint32_t statusBits = 0;  // 0x8000 when the position's state is true
  std::int32_t state = 0;
  std::int32_t activityId = 0;
  std::int32_t delayId = 0;      // non-zero: in a delay
  std::int32_t operatorId = 0;
  std::int32_t previousIndex = 0;
  std::int32_t nextIndex = 0;
  double easting = 0.0, northing = 0.0, elevation = 0.0;
  double loadedEasting = 0.0, loadedNorthing = 0.0, loadedElevation = 0.0;
  double pitch = 0.0;    // radians
  double heading = 0.0;  // radians, azimuth from grid north, clockwise
  double roll = 0.0;     // radians
  // Left front, right front, right rear, left rear (easting, northing, elevation), then the
  // reference point.
  double bodyFootprint[5][3] = {};
  // Left current, right current, right previous, left previous.
  double sweptFootprint[4][3] = {};
};

class CDozerData {
public:
  static constexpr double kDefaultHalfWidth = 2.5;
  static constexpr double kDefaultLength = 6.0;
  static constexpr double kMaxSpeed = 20.0; // metres a second; a faster step is not counted

  explicit CDozerData(int dozerId);
  virtual ~CDozerData();
  CDozerData(const CDozerData&) = delete;
  CDozerData& operator=(const CDozerData&) = delete;

  // Stores the tolerance and looks the dozer up in the settings' dozer list: found, the length
  // becomes d3 + d4 and the half width (d1 + d2) / 2; not found, the defaults stay (false).
  bool LoadDimensions(double rehandleTolerance, const CAppSettings& settings);
  // Sizes the statistics to `periods` rows and `grids` columns, all zero.
  void ResetCalcData(int grids, int periods);

  void UpdateBodyFootprint();
  void UpdateSweptFootprint();
  bool BodyFootprintTouches(const CDozerPushGrid& grid) const;
  bool SweptFootprintTouches(const CDozerPushGrid& grid) const;
  // Applies the current position to the grid (column `gridIndex` of the statistics).
  void ApplyToPushGrid(CDozerPushGrid& grid, int period, bool swept, int gridIndex);

  // The cut or fill class of a touched node from its region bits F, whole flags G, the blade's
  // height above the reference elevation Y and the tolerance t: whether its flags change (to
  // `flags`) and whether the reference elevation becomes the blade's.
  struct NodeClass {
    bool write = false;
    std::uint32_t flags = 0;
    bool resetReference = false;
  };
  static NodeClass ClassifyNode(std::uint32_t G, double Y, double t);

  // --- State ---
  tDozerData& Previous() { return m_previous; }
  tDozerData& Current() { return m_current; }
  const DozerDimensions& Dimensions() const { return m_dimensions; }
  double HalfWidth() const { return m_halfWidth; }
  double Length() const { return m_length; }
  double RehandleTolerance() const { return m_rehandleTolerance; }
  const CalcDataTable& CalcData() const { return m_calcData; }
  tCalcData& Cell(int period, int gridIndex) { return *GridCellAt(m_calcData, period, gridIndex); }
  CMachine* VirtualMachine() const { return m_virtualMachine.get(); }
  void SetVirtualMachine(std::unique_ptr<CMachine> machine);

  // The analysis' accumulators.
  double travelledDistance = 0.0;
  std::int64_t pushingMovingMs = 0;
  std::int64_t pushingStationaryMs = 0;
  std::int64_t movingAfterGapMs = 0;
  std::int64_t travellingMs = 0;
  std::int64_t stationaryMs = 0;

private:
  void PushCells(CDozerPushGrid& grid, const double (&corners)[4][3], int period, int gridIndex);
  void AddIdleTime(int period, int gridIndex);
  void AddMovement(int period, int gridIndex);
  bool FootprintTouches(const CDozerPushGrid& grid, const double (*corners)[3]) const;

  DozerDimensions m_dimensions;
  double m_halfWidth = kDefaultHalfWidth;
  double m_length = kDefaultLength;
  double m_rehandleTolerance = 0.0;
  tDozerData m_previous;
  tDozerData m_current;
  CalcDataTable m_calcData;
  std::unique_ptr<CMachine> m_virtualMachine;
};
