// What the simulator, receiver-variant and built-in sensor tests share: machine files with one
// receiver record, site localizations for a test's scope, a simulator whose protected state the
// test reads, an observer that counts its reports, a clock whose waits return at once, and a
// design surface made of one sloped plane.
#pragma once

#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "morvath/StdTransform.h"
#include "platform/base/Sync.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

namespace simtest {

using gnsstest::MachineFileWith;

inline constexpr double kDegree = std::numbers::pi / 180.0;

// A receiver record named `name` with the given elevation mask.
inline XMLGPS Record(const CString& name = L"Body", int elevationMask = 13)
{
  XMLGPS gps;
  gps.Name = name;
  gps.ElevationMask = elevationMask;
  return gps;
}

// A site localization for one test; the previous one comes back after it.
class ScopedLocalization {
public:
  enum Kind { Uncalibrated, Calibrated };

  // `rotation`: the calibration's horizontal rotation, radians.
  explicit ScopedLocalization(Kind kind, double rotation = 0.0)
  {
    CSiteParameters* site = CSiteParameters::Instance();
    m_previous = site->Localization();
    if (kind == Calibrated) {
      morvath_CalibrationPoint point{};
      std::wcsncpy(point.name, L"Base", 32);
      point.wgs84 = {kLatitude, kLongitude, kHeight};
      point.local = {kNorth, kEast, kElevation};
      point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
      point.hResidual = point.vResidual = GEO_UNSET;
      point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
      morvath_Error error{};
      m_transform.AddPoint(&point, &error);
      m_transform.SetDefaultScaleAndRotation(1.0, rotation);
    }
    site->SetLocalization(m_transform);
  }
  ~ScopedLocalization()
  {
    if (m_previous)
      CSiteParameters::Instance()->SetLocalization(*m_previous);
  }
  ScopedLocalization(const ScopedLocalization&) = delete;
  ScopedLocalization& operator=(const ScopedLocalization&) = delete;
  jp_Calvoro::CStdTransform& Transform() { return m_transform; }

  // The calibration point: its WGS84 position and its grid coordinates.
  static constexpr double kLatitude = 47.37 * std::numbers::pi / 180.0;
  static constexpr double kLongitude = 8.54 * std::numbers::pi / 180.0;
  static constexpr double kHeight = 450.0;
  static constexpr double kNorth = 1000.0;
  static constexpr double kEast = 2000.0;
  static constexpr double kElevation = 30.0;

private:
  jp_Calvoro::CStdTransform m_transform;
  jp_Calvoro::CStdTransform* m_previous = nullptr;
};

// A simulator whose protected state a test reads and sets.
class TestSimulator : public CGPSSimulator {
public:
  TestSimulator(CString name, CXMLMachineFile& file, HANDLE event, CGeoPoint& start,
                std::vector<CPositionSensorSimulator*> simulators, bool playback, ButtonFactory buttons = {},
                AdjustmentDlgFactory adjust = {}, const GPSSimulatorSeams& seams = {})
      : CGPS(name, file, event, buttons, adjust),
        CGPSSimulator(DeferThread{}, name, file, event, start, std::move(simulators), playback, buttons, adjust,
                      seams)
  {
    // As every class derived from the simulator: the thread starts once the object is whole and
    // stops before any part of it goes.
    ReleaseSimulationThread();
    CGPSSimulator::OpenSensorComms(true);
  }
  ~TestSimulator() override { StopSimulationThread(); }
  using CGPSSimulator::m_bCORFollowsSurface;
  using CGPSSimulator::m_dSecondaryHeadingOffset;
  using CGPSSimulator::m_nDirectionState;
  using CGPSSimulator::m_nNotifyCounter;
  using CGPSSimulator::OpenSensorComms;
  void SetState(CommsState state) { SetGPSCommsState(state); }
  double Orientation() const { return StoredAntennaOrientation(); }
  void SetMask(int mask) { StoreElevationMask(mask); }
  void SetReceiverType(int type) { StoreReceiverType(type); }
};

// Counts what a receiver reports to its observer.
class CountingObserver : public CGPSObserver {
public:
  void OnCommsProgress(int) override {}
  void OnCommsOpened() override { opened.fetch_add(1); }
  void OnOpenAttemptFinished() override {}
  void OnCommsCancelled() override {}
  void OnCommsError(UINT id, DWORD code) override
  {
    errors.fetch_add(1);
    lastError.store(id);
    lastCode.store(code);
  }
  std::atomic<int> opened{0};
  std::atomic<int> errors{0};
  std::atomic<UINT> lastError{0};
  std::atomic<DWORD> lastCode{0xFFFFFFFF};
};

// A clock whose waits time out at once (unless the event is already signalled): a thread paced
// by it runs as fast as it can.
class RushingClock : public CSensorClock {
public:
  DWORD Wait(HANDLE event, DWORD) const override
  {
    waits.fetch_add(1);
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  mutable std::atomic<long> waits{0};
};

// A random source giving one value always.
inline std::function<int()> Constant(int value)
{
  return [value] { return value; };
}

// A triangulated plane z = z0 + gradeNorth * north + gradeEast * east over the square of
// half-width `half` about (0, 0).
inline std::unique_ptr<CGeoSurface> PlaneTIN(double z0, double gradeNorth, double gradeEast, double half = 200.0)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> corners;
  for (double n : {-half, half})
    for (double e : {-half, half})
      corners.push_back(geo_nee{n, e, z0 + gradeNorth * n + gradeEast * e});
  tin->AddPoints(static_cast<std::uint32_t>(corners.size()), corners.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A folder of its own for one test, removed with everything in it afterwards.
class TempFolder {
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-gnsssim-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      m_path = pattern;
  }
  ~TempFolder()
  {
    std::error_code error;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

inline CGeoPoint Grid(double north, double east, double elevation)
{
  CGeoPoint p;
  p.SetGrid(north, east, elevation);
  return p;
}

} // namespace simtest
