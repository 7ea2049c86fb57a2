// Site calibration (localization): relates WGS84 positions measured by GNSS to a site's local grid.
//
// The object keeps the calibration points (control points known in both systems), computes from
// them a horizontal similarity (CGeoHorizontalAdjustment) and a vertical shift with an inclined
// plane (CGeoVerticalAdjustment), and converts both ways. This class maps WGS84 positions to a plane
// with an ellipsoidal stereographic projection centred on the points; jp_Calvoro::CStdTransform
// replaces that plane by a catalogue map projection and adds a geoid through the virtual operations.
//
// Every change of the point list recomputes the calibration. Operations return 1 on success and 0 on
// failure; the error code is written through the out parameter only on failure, so callers
// initialise it.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "morvath/GeoAdjustment.h"
#include "morvath/GeoStereographic.h"
#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

enum morvath_Error {
  morvath_NoMemory = 1,   // an auxiliary object cannot be created
  morvath_NoSolution = 2, // the horizontal iteration did not converge, a normal matrix is singular,
                          // or the points give no geometry (coincident positions)
};

inline constexpr std::uint32_t CALPT_HORIZONTAL = 0x001;
inline constexpr std::uint32_t CALPT_VERTICAL = 0x002;
inline constexpr std::uint32_t CALPT_ENTERED = 0x004;
inline constexpr std::uint32_t CALPT_SELECTED = 0x008;
inline constexpr std::uint32_t CALPT_EXCLUDED = 0x020;
inline constexpr std::uint32_t CALPT_HAS_WGS84 = 0x040;
inline constexpr std::uint32_t CALPT_ALTERNATE = 0x080;
inline constexpr std::uint32_t CALPT_HAS_PROJECTED = 0x100;

// A calibration point: a plain record copied by value in and out of the transformation.
struct morvath_CalibrationPoint {
  wchar_t name[33]; // the seed point is found by exact comparison of this field
  wchar_t description[67];
  geo_llh wgs84;       // radians, radians, ellipsoidal height (m)
  geo_nee local;       // the target of the calibration
  geo_nee alternate;   // carried for other subsystems, never read here
  geo_nee projected;   // projection grid coordinates typed in (used with a map projection)
  double hResidual;    // GEO_UNSET when not computed
  double vResidual;    // signed; GEO_UNSET when not computed
  std::uint32_t flags; // CALPT_*
};

class CRedUruvoformation {
public:
  CRedUruvoformation();
  CRedUruvoformation(const CRedUruvoformation& other);
  CRedUruvoformation& operator=(const CRedUruvoformation& other);
  virtual ~CRedUruvoformation();

  // Virtual operations, in the order derived classes override them.
  virtual int IsCalibrated()
  {
    const auto hold = Hold();
    return m_calibrated;
  }
  virtual void Reset();
  virtual int Forward(const geo_llh& in, geo_nee& out);
  virtual int Reverse(const geo_nee& in, geo_llh& out);
  virtual double OriginEast();
  virtual double OriginNorth();
  virtual double OriginLat();
  virtual double OriginLon();
  virtual double GetAvgGridScale(double a, double b, double c);
  virtual double GetAvgBLHScale(double a, double b, double c);
  virtual double HorizontalScale();
  virtual int GeoidSlopes(double lat, double lon, double height, double& slopeNorth, double& slopeEast);
  virtual int OrthoHt(const geo_llh& p, double& h);
  virtual void SetReferenceFrameRotation(double radians);
  virtual int IsWGS84SystemUsed() { return m_wgs84SystemUsed ? 1 : 0; }
  virtual void SetUseWGS84System(bool use) { m_wgs84SystemUsed = use; }
  virtual int IsProjectionUsed() { return m_projectionUsed; }
  virtual int SetUseProjection(int use);
  virtual int SetGeoidFile(const CString& name, int use);
  virtual int IsGeoidSet() { return m_geoidFileName.IsEmpty() ? 0 : 1; }
  virtual int IsGeoidUsed() { return m_geoidUsed; }
  virtual int SetProjection(const CString& projection, const CString& datum);
  virtual int GetProjectionName(CString& projection, CString& datum);
  virtual void ResetGeoid(int) {}
  virtual int IsProjectionSet() { return m_projectionName.IsEmpty() ? 0 : 1; }
  virtual CString GetGeoidFileName() { return m_geoidFileName; }
  virtual CString GetGeoidFilePath() { return CString(); }
  virtual CString GetGeoidFolder() { return CString(); }
  virtual CString GetSnakeGridDataFileName() { return m_snakeGridFileName; }
  virtual void SetSnakeGridDataFileName(const CString& name) { m_snakeGridFileName = name; }

  // Points: every change recomputes and returns Recompute's result.
  int AddPoint(const morvath_CalibrationPoint* point, morvath_Error* error);
  int AddPoints(CRedUruvoformation* other);
  int SetNthPoint(int i, const morvath_CalibrationPoint* point, morvath_Error* error);
  int DeleteNthPoint(int i, morvath_Error* error);
  int NumberOfPoints() const { return static_cast<int>(m_points.size()); }
  int NumberOfCalibratedPoints() const { return static_cast<int>(m_usedIndex.size()); }
  int GetNthPoint(int i, morvath_CalibrationPoint* out) const;
  const morvath_CalibrationPoint* NthPoint(int i) const;
  void RemoveLocalizationflagsOnPoints();

  // Calibration results.
  int Recompute(morvath_Error* error);
  void GetMaxHResidual(int* index, double* value);
  void GetMaxVResidual(int* index, double* value);
  double MaxHResidual();
  double MaxVResidual();
  double NthHResidual(int i) const;
  double NthVResidual(int i) const;
  double MinEasting() const { return m_minEast; }
  double MaxEasting() const { return m_maxEast; }
  double MinNorthing() const { return m_minNorth; }
  double MaxNorthing() const { return m_maxNorth; }
  double HorizontalRotation();
  double VerticalHeightAdjustment();
  double VerticalSlopeNorth();
  double VerticalSlopeEast();
  stereo_Region ProjectionType();
  CGeoStereographic* GetGeoStereographic() { return m_stereo.get(); }
  CGeoHorizontalAdjustment* GetGeoHorizontalAdjustment() { return m_hAdjust.get(); }
  CGeoVerticalAdjustment* GetGeoVerticalAdjustment() { return m_vAdjust.get(); }
  CGeo7PTrans* GetGeo7PTrans() { return &m_refFrame; }

  // Conversions of the horizontal and vertical parts alone.
  void HorzForward(const geo_llh& in, geo_nee& out);
  void HorzForward(geo_nee& p);
  void HorzInverse(const geo_nee& in, geo_llh& out);
  void HorzInverse(geo_nee& p);
  double VertForward(const geo_nee& p) const;
  double VertInverse(const geo_nee& p) const;

  // Parameters.
  void SetDefaultScaleAndRotation(double scale, double rotation);
  double DefaultScale() const { return m_defaultScale; }
  double DefaultRotation() const { return m_defaultRotation; }
  void SetDefaultGridGroundValues(double scaleFactor, double elevation);
  double DefaultGridGroundScaleFactor() const { return m_gridGroundScale; }
  double DefaultGridGroundElevation() const { return m_gridGroundElevation; }
  double GridGroundScaleFactor(const geo_nee*) const { return m_gridGroundScale; }
  double ReferenceFrameRotation() const { return m_refFrameRotation; }
  CString ProjectionName() const { return m_projectionName; }
  CString DatumName() const { return m_datumName; }

  // Seed point.
  void SetSeedPoint(int i, const geo_llh& position);
  int GetSeedPoint(morvath_CalibrationPoint* out);
  // The seed point's name as recorded, without looking it up among the points; setting it
  // changes no point (a project file restores it this way).
  const CString& SeedPointName() const { return m_seedName; }
  void SetSeedPointName(const CString& name) { m_seedName = name; }

  // Selection.
  void SelectPoint(int i);
  void DeselectPoint(int i);
  void ClearSelection();
  int NumberOfSelectedPoints() const { return static_cast<int>(m_selection.size()); }
  const morvath_CalibrationPoint* Selection(int k) const;
  int GetSelectedPointIndex(int k) const;
  void SelectVisiblePoint(geo_nee&, double) {}
  void SelectVisiblePointsWithinPoly(const geo_nee*, int, int) {}

  void Copy(const CRedUruvoformation& other);

protected:
  // Held while the calibration changes and while it converts: the site's calibration is shared
  // by the sensors' threads, which convert every position, and edited by dialogs while they run
  // (a station resection adds or drops a point). Recursive, because conversions and changes are
  // built of one another's parts.
  std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock(m_lock.mutex); }

  virtual int ComputeVertical(const geo_nee& origin, morvath_Error* error);
  int ComputeHorizontal(const geo_nee& origin, morvath_Error* error);
  void CalculateCentroid(geo_llh& llh, geo_nee& nee) const;
  void UpdateSelection();
  void ReleaseMemory();
  // The base part of Reset, callable without the virtual dispatch.
  void ResetBase();

  // Copies the members that a derived assignment copies directly.
  void CopyPointsAndDefaults(const CRedUruvoformation& other);

  CString m_seedName;
  bool m_wgs84SystemUsed = true;
  int m_calibrated = 0;
  std::vector<morvath_CalibrationPoint> m_points;
  std::unique_ptr<CGeoStereographic> m_stereo;
  std::unique_ptr<CGeoEllipsoid> m_ellipsoid;
  std::unique_ptr<CGeoHorizontalAdjustment> m_hAdjust;
  std::unique_ptr<CGeoVerticalAdjustment> m_vAdjust;
  std::vector<geo_nee> m_source; // relative to the centroid
  std::vector<geo_nee> m_target;
  std::vector<int> m_horizontalIndex;
  std::vector<int> m_verticalIndex;
  std::vector<int> m_usedIndex;
  double m_minEast = 0.0;
  double m_maxEast = 0.0;
  double m_minNorth = 0.0;
  double m_maxNorth = 0.0;
  double m_defaultScale = 1.0;
  double m_defaultRotation = 0.0;
  double m_gridGroundScale = 1.0;
  double m_gridGroundElevation = 0.0;
  int m_projectionUsed = 0;
  CString m_projectionName;
  CString m_datumName;
  CString m_geoidFileName;
  CString m_snakeGridFileName;
  int m_geoidUsed = 0;
  double m_refFrameRotation = 0.0;
  CGeo7PTrans m_refFrame;
  std::vector<int> m_selection; // indices into m_points, in selection order
  // A copy of a calibration has a lock of its own.
  struct Lock {
    Lock() = default;
    Lock(const Lock&) {}
    Lock& operator=(const Lock&) { return *this; }
    mutable std::recursive_mutex mutex;
  } m_lock;

private:
  void ScanPoints();
  void BuildSourcesAndTargets(const geo_nee& centroid);
  int SolveSimilarity(double& tE, double& tN, double& theta, double& s, morvath_Error* error) const;
  int SolveTwoPoints(double& theta, double& s, morvath_Error* error) const;
  void MoveSources(const geo_nee& centroid, bool vertical);
  void ComputeResiduals();
};
