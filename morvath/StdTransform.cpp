/*
 * Converts positions between WGS84 and a site's local grid through a catalogue map projection and
 * an optional geoid, falling back on the base class's stereographic plane when no projection is in
 * use. Forward runs projection, horizontal adjustment, then vertical adjustment, and Reverse
 * undoes them in the opposite order. The transformation owns the projection and the geoid, while
 * the projection only refers to the geoid, so SyncGeoid has to follow a change of either. Files
 * are looked up in the geoid folder, which must therefore be set before a file name is. Angles are
 * radians at the interface and degrees inside the catalogue systems.
 */
#include "morvath/StdTransform.h"

#include "morvath/ProjectionFactory.h"
#include "morvath/geodetic/CsGeoid.h"
#include "morvath/geodetic/CsSettings.h"
#include "morvath/geodetic/CsText.h"
#include "platform/base/Path.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <cwchar>
#include <fstream>
#include <numbers>

namespace jp_Calvoro {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The process-wide WGS84 systems, made on first use. A system made before the catalogue was
// loaded is set up again when it is next needed.
template <class System> System& Wgs84System()
{
  // Each System type gets its own static object, and the language guarantees that its construction
  // runs once even when several threads arrive together.
  static System system{CString(L"WGS84")};
  if (!system.IsValid())
    system.SetDatum(CString(L"WGS84"));
  return system;
}

CDatumBLHSystem& Wgs84Geodetic()
{
  return Wgs84System<CDatumBLHSystem>();
}

CDatumXYZSystem& Wgs84Geocentric()
{
  return Wgs84System<CDatumXYZSystem>();
}

// The stream is opened only to test the path and closes again on return; SetGeoidFile uses this to
// avoid starting a load on a missing file.
bool FileReadable(const CString& path)
{
  std::ifstream in(qelv::csx::ToFilePath(path.GetString()), std::ios::binary);
  return static_cast<bool>(in);
}

// The path of a file named in a stored transformation inside its folder; empty when the name
// would leave the folder (a root, a drive or `..` above it), so a file read from elsewhere can
// never make the transformation open a file outside its data folder.
CString JoinFolder(const CString& folder, const CString& name)
{
  if (folder.IsEmpty() || name.IsEmpty())
    return CString();
  if (!platform::StaysInsideFolder(name.GetString())) {
    qelv::csx::Log(1, L"CStdTransform: file name leaves its folder: " + std::wstring(name.GetString()));
    return CString();
  }
  const wchar_t last = folder.GetString()[folder.GetLength() - 1];
  return folder + (last == L'\\' ? L"" : L"\\") + name;
}

morvath_CalibrationPoint ApproximationPoint(const wchar_t* name, const geo_nee& local)
{
  // The zeroed record supplies the terminator: at most 32 characters are copied into the 33 of the
  // name field. The WGS84 position stays zero until LocalApproximation fills it in with Reverse.
  morvath_CalibrationPoint p{};
  std::wcsncpy(p.name, name, 32);
  p.local = local;
  p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.hResidual = p.vResidual = GEO_UNSET;
  p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL;
  return p;
}

} // namespace

CStdTransform::CStdTransform()
{
  m_projectionUsed = 0;
  m_geoidUsed = 0;
}

// Takes over only what Copy transfers, so the calibration points of the other object do not come
// along, unlike with the copy constructor. A null pointer gives a default object.
CStdTransform::CStdTransform(CStdTransform* other) : CStdTransform()
{
  if (other)
    Copy(*other);
}

CStdTransform::CStdTransform(const CStdTransform& other) : CRedUruvoformation(other)
{
  m_geoidFileName.Empty();
  Copy(other);
}

CStdTransform::~CStdTransform()
{
  ResetAll();
}

// Assigning from the base type first drops this object's own projection and geoid through Reset,
// then copies the base part alone.
CStdTransform& CStdTransform::operator=(const CRedUruvoformation& other)
{
  if (this != &other) {
    Reset();
    CRedUruvoformation::Copy(other);
  }
  return *this;
}

CStdTransform& CStdTransform::operator=(const CStdTransform& other)
{
  if (this == &other)
    return *this;
  ResetBase();
  CopyPointsAndDefaults(other);
  Copy(other);
  // Recompute comes last, once points, projection and geoid are all in place. Its failure is not
  // reported, because an assignment has no result to carry it; IsCalibrated tells the state
  // afterwards.
  morvath_Error ignored = morvath_NoMemory;
  Recompute(&ignored);
  return *this;
}

void CStdTransform::Copy(const CStdTransform& other)
{
  const auto hold = Hold();
  if (this == &other)
    return;
  // The folder goes first, since the geoid and snake grid names set further down are resolved
  // against it.
  m_geoidFolder = other.m_geoidFolder;
  // The projection is cloned, so the two objects can change theirs independently. This method
  // itself only ever clears m_projectionUsed and does not take it from the other object.
  m_projection.reset();
  if (other.m_projection)
    m_projection.reset(static_cast<CProjectionSystem*>(other.m_projection->Clone()));
  else
    m_projectionUsed = 0;
  // Only other's geoid is taken: one of this transformation's own that other's file cannot
  // replace (other has none, or names one not found) would otherwise stay and be used.
  m_geoid.reset();
  SyncGeoid(); // the clone refers to other's geoid until this one's is attached
  SetGeoidFile(other.m_geoidFileName, other.m_geoidUsed);
  SetSnakeGridDataFileName(other.m_snakeGridFileName);
}

void CStdTransform::Reset()
{
  const auto hold = Hold();
  // The geoid is detached and freed while the projection still exists; the argument 0 makes this
  // step keep the file name.
  ResetGeoid(0);
  m_projection.reset();
  m_projectionUsed = 0;
  CRedUruvoformation::Reset();
}

// -----------------------------------------------------------------------------------------------
// State

bool CStdTransform::ProjectionInUse()
{
  return IsProjectionUsed() != 0 && m_projection;
}

int CStdTransform::IsCalibrated()
{
  const auto hold = Hold();
  // The projection alone is a localization, but points in use that give no solution leave the
  // site's adjustment out: positions would then be the projection's, off the site's grid.
  return IsProjectionUsed() && m_usedIndex.empty() ? 1 : m_calibrated;
}

int CStdTransform::IsProjectionUsed()
{
  const auto hold = Hold();
  // The flag is normalised where the projection goes (Copy, Reset); readers on other threads
  // (the position and correction threads share the site's localization) then never write it.
  if (!m_projection && m_projectionUsed != 0)
    m_projectionUsed = 0;
  return m_projection ? m_projectionUsed : 0;
}

// A projection has to be set before it can be switched on. Without one, a request to use it
// returns 0, whereas a request not to use it succeeds, as that is already the state.
int CStdTransform::SetUseProjection(int use)
{
  if (m_projection) {
    m_projectionUsed = use;
    SyncGeoid();
    return 1;
  }
  m_projectionUsed = 0;
  return use == 0 ? 1 : 0;
}

int CStdTransform::GetProjectionName(CString& projection, CString& datum)
{
  if (!m_projection)
    return 0;
  projection = m_projection->GetProjectionID();
  datum = m_projection->GetDatumName();
  return 1;
}

double CStdTransform::OriginEast()
{
  const auto hold = Hold();
  // ProjectionInUse takes the lock again through IsProjectionUsed, which works only because the
  // mutex is recursive. The other origin and scale accessors follow the same pattern.
  return ProjectionInUse() ? m_projection->OriginEast() : CRedUruvoformation::OriginEast();
}

double CStdTransform::OriginNorth()
{
  const auto hold = Hold();
  return ProjectionInUse() ? m_projection->OriginNorth() : CRedUruvoformation::OriginNorth();
}

double CStdTransform::OriginLat()
{
  const auto hold = Hold();
  return ProjectionInUse() ? m_projection->OriginLat() : CRedUruvoformation::OriginLat();
}

double CStdTransform::OriginLon()
{
  const auto hold = Hold();
  return ProjectionInUse() ? m_projection->OriginLon() : CRedUruvoformation::OriginLon();
}

double CStdTransform::HorizontalScale()
{
  const auto hold = Hold();
  return ProjectionInUse() ? m_projection->HorizontalScale() : CRedUruvoformation::HorizontalScale();
}

double CStdTransform::GetAvgGridScale(double a, double b, double c)
{
  const auto hold = Hold();
  return ProjectionInUse() ? m_projection->GetAvgGridScale(a, b, c)
                           : CRedUruvoformation::GetAvgGridScale(a, b, c);
}

double CStdTransform::GetAvgBLHScale(double a, double b, double c)
{
  const auto hold = Hold();
  // A geodetic position (radians, as the transformation takes positions), not a grid one.
  return ProjectionInUse() ? m_projection->GetAvgBLHScale(a * kRadToDeg, b * kRadToDeg, c)
                           : CRedUruvoformation::GetAvgBLHScale(a, b, c);
}

// -----------------------------------------------------------------------------------------------
// Conversions

int CStdTransform::Forward(const geo_llh& in, geo_nee& out)
{
  const auto hold = Hold();
  // The output is marked unset before anything can fail, so a caller that ignores the result does
  // not go on with an old position.
  out = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (in.lat == GEO_UNSET || in.lon == GEO_UNSET)
    return 0;
  if (IsProjectionUsed()) {
    if (!m_projection)
      return 0;
    // The catalogue systems take latitude, longitude and height with angles in degrees: a latitude
    // of 0.9 rad is passed as about 51.566.
    const double p[3] = {in.lat * kRadToDeg, in.lon * kRadToDeg, in.height};
    double grid[3];
    if (!Wgs84Geodetic().Convert(p, grid, *m_projection))
      return 0;
    // The third value already includes the geoid if one is attached to the projection, which is
    // why OrthoHt is called only in the other branch. HorzForward then moves the projection's grid
    // coordinates onto the site's grid.
    out = {grid[0], grid[1], grid[2]};
    HorzForward(out);
  } else {
    HorzForward(in, out);
    // OrthoHt sets h to the ellipsoidal height before it looks for a geoid, so its result can be
    // ignored: with no geoid in use the height passes through unchanged.
    double h = in.height;
    OrthoHt(in, h);
    out.elev = h;
  }
  // The inclined plane is evaluated at the site's grid position, so this must follow the
  // horizontal adjustment in both branches.
  out.elev = VertForward(out);
  return 1;
}

int CStdTransform::Reverse(const geo_nee& in, geo_llh& out)
{
  const auto hold = Hold();
  out = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (!IsProjectionUsed()) {
    HorzInverse(in, out);
    // VertInverse takes the local position, the same one at which Forward applied the plane. The
    // height has to be stored in out before EllipsoidHt, which reads it from there.
    out.height = VertInverse(in);
    double h = out.height;
    EllipsoidHt(out, h);
    out.height = h;
    return 1;
  }
  if (!m_projection || in.north == GEO_UNSET || in.east == GEO_UNSET || in.elev == GEO_UNSET)
    return 0;
  geo_nee copy = in;
  // The vertical part is undone first, while the coordinates are still local; after HorzInverse
  // they are projection coordinates and the plane would be evaluated in the wrong place.
  copy.elev = VertInverse(in);
  HorzInverse(copy);
  const double grid[3] = {copy.north, copy.east, copy.elev};
  double p[3];
  if (!m_projection->Convert(grid, p, Wgs84Geodetic()))
    return 0;
  out = {p[0] * kDegToRad, p[1] * kDegToRad, p[2]};
  return 1;
}

int CStdTransform::Forward(double lat, double lon, double& north, double& east)
{
  double elev = 0;
  return Forward(lat, lon, 0.0, north, east, elev);
}

int CStdTransform::Forward(double lat, double lon, double height, double& north, double& east, double& elev)
{
  geo_nee grid{};
  const int result = Forward(geo_llh{lat, lon, height}, grid);
  // The outputs are written whatever the result; after a failure they hold GEO_UNSET.
  north = grid.north;
  east = grid.east;
  elev = grid.elev;
  return result;
}

int CStdTransform::Reverse(double north, double east, double& lat, double& lon)
{
  double height = 0;
  return Reverse(north, east, 0.0, lat, lon, height);
}

int CStdTransform::Reverse(double north, double east, double elev, double& lat, double& lon, double& height)
{
  geo_llh p{};
  const int result = Reverse(geo_nee{north, east, elev}, p);
  lat = p.lat;
  lon = p.lon;
  height = p.height;
  return result;
}

int CStdTransform::OrthoHt(const geo_llh& p, double& h)
{
  const auto hold = Hold();
  h = p.height;
  if (!m_geoid || !m_geoidUsed || p.lat == GEO_UNSET || p.lon == GEO_UNSET)
    return 0;
  return m_geoid->OrthometricHeight(p.lat * kRadToDeg, p.lon * kRadToDeg, p.height, h) ? 1 : 0;
}

// The inverse of OrthoHt, for Reverse: p.height is read here as an orthometric height. Where the
// geoid lies 40 m above the ellipsoid, OrthoHt turns 150 m into 110 m and this turns 110 m back
// into 150 m.
int CStdTransform::EllipsoidHt(const geo_llh& p, double& h)
{
  const auto hold = Hold();
  h = p.height;
  if (!m_geoid || !m_geoidUsed || p.lat == GEO_UNSET || p.lon == GEO_UNSET)
    return 0;
  return m_geoid->EllipsoidalHeight(p.lat * kRadToDeg, p.lon * kRadToDeg, p.height, h) ? 1 : 0;
}

// The flags describe what the systems need, not what the caller passes: degreesIn converts the
// caller's radians to degrees for a geodetic source, and radiansOut converts a geodetic result
// back. Geocentric and grid values are in length units and must go through with the flag off.
int CStdTransform::Through(const CCoordSystem& from, const CCoordSystem& to, const double in[3],
                           double out[3], bool degreesIn, bool radiansOut)
{
  if (!in || !out || !from.IsValid() || !to.IsValid())
    return 0;
  // Working on copies lets in and out be the same array, and out is left untouched when the
  // conversion fails.
  double p[3] = {in[0], in[1], in[2]};
  if (degreesIn) {
    p[0] *= kRadToDeg;
    p[1] *= kRadToDeg;
  }
  double r[3];
  if (!from.Convert(p, r, to))
    return 0;
  if (radiansOut) {
    r[0] *= kDegToRad;
    r[1] *= kDegToRad;
  }
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
  return 1;
}

int CStdTransform::ToWGSDatum(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  // The projection hands out a new system object that the caller owns, hence the unique_ptr here
  // and in the methods below.
  std::unique_ptr<CCoordSystem> local(m_projection->LocalDatumBLHCs());
  return Through(*local, Wgs84Geodetic(), in, out, true, true);
}

int CStdTransform::ToLocalDatum(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  std::unique_ptr<CCoordSystem> local(m_projection->LocalDatumBLHCs());
  return Through(Wgs84Geodetic(), *local, in, out, true, true);
}

int CStdTransform::LocalDatum_BLh_to_XYZ(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  std::unique_ptr<CCoordSystem> blh(m_projection->LocalDatumBLHCs());
  std::unique_ptr<CCoordSystem> xyz(m_projection->LocalDatumXYZCs());
  return Through(*blh, *xyz, in, out, true, false);
}

int CStdTransform::LocalDatum_XYZ_to_BLh(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  std::unique_ptr<CCoordSystem> blh(m_projection->LocalDatumBLHCs());
  std::unique_ptr<CCoordSystem> xyz(m_projection->LocalDatumXYZCs());
  return Through(*xyz, *blh, in, out, false, true);
}

int CStdTransform::WGS_BLh_to_XYZ(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  return Through(Wgs84Geodetic(), Wgs84Geocentric(), in, out, true, false);
}

// Works on a clone because detaching the geoid from the shared projection would change the heights
// of conversions going on elsewhere. The caller must have checked that a projection exists.
int CStdTransform::GridThroughClone(const double in[3], double out[3], bool toGrid)
{
  std::unique_ptr<CProjectionSystem> plain(static_cast<CProjectionSystem*>(m_projection->Clone()));
  if (!plain)
    return 0;
  plain->SetGeoid(nullptr); // heights stay ellipsoidal
  return toGrid ? Through(Wgs84Geodetic(), *plain, in, out, true, false)
                : Through(*plain, Wgs84Geodetic(), in, out, false, true);
}

int CStdTransform::WGS_BLh_to_Grid(const double in[3], double out[3])
{
  if (!ProjectionInUse())
    return 0;
  return GridThroughClone(in, out, true);
}

// Needs a projection to be set but not switched on. The grid meant here is the projection's own,
// without the site's horizontal and vertical adjustment.
int CStdTransform::Grid_to_WGS_BLH(const double in[3], double out[3])
{
  if (!m_projection)
    return 0;
  return GridThroughClone(in, out, false);
}

int CStdTransform::GeoidSlopes(double lat, double lon, double height, double& slopeNorth, double& slopeEast)
{
  const auto hold = Hold();
  // With an unset latitude or longitude the slopes stay at this tiny non-zero value, so callers
  // should test the result and not compare with GEO_UNSET.
  slopeNorth = slopeEast = kSmallestNormal;
  if (lat == GEO_UNSET || lon == GEO_UNSET)
    return 0;
  if (!ProjectionInUse())
    return CRedUruvoformation::GeoidSlopes(lat, lon, height, slopeNorth, slopeEast);
  // Gives the height above the geoid for a fixed ellipsoidal height, or the height on the local
  // datum when no geoid applies. Since the ellipsoidal height is held constant, a geoid rising
  // eastward yields a negative east slope.
  auto orthometric = [this](const geo_llh& p) {
    double h = p.height;
    if (!OrthoHt(p, h)) {
      const double in[3] = {p.lat, p.lon, p.height};
      double local[3];
      if (ToLocalDatum(in, local))
        h = local[2];
    }
    return h;
  };
  auto geocentric = [](const geo_llh& p) {
    geo_vector v{0, 0, 0};
    _llh2xyz(&p, &v);
    return v;
  };
  const geo_llh p0{lat, lon, height};
  geo_llh p1 = p0;
  // The step of 0.0002 rad is about 1.3 km along a meridian. Longitude is wrapped at the date
  // line: 3.1415 becomes 3.1417, which exceeds pi, and is brought back to about -3.1415.
  p1.lon += 0.0002;
  if (p1.lon > std::numbers::pi)
    p1.lon -= 2 * std::numbers::pi;
  // Next to the north pole a step north would pass it, where neither the geoid nor the datum
  // gives a height: the slope is measured over the same step southward there.
  const double northStep = lat + 0.0002 > std::numbers::pi / 2 ? -0.0002 : 0.0002;
  geo_llh p2 = p0;
  p2.lat += northStep;
  const double h0 = orthometric(p0);
  const geo_vector x0 = geocentric(p0);
  // The distance is the straight line between geocentric positions, so the shrinking of a
  // longitude step towards the poles is accounted for. A height change of 0.05 m over 1276 m gives
  // about 0.000039 rad.
  slopeEast = std::atan((orthometric(p1) - h0) / geo_vector_length(geocentric(p1), x0));
  slopeNorth = std::atan((orthometric(p2) - h0) / geo_vector_length(geocentric(p2), x0));
  // The distance carries no sign, so a slope measured southward is negated to keep the northward
  // convention.
  if (northStep < 0)
    slopeNorth = -slopeNorth;
  return 1;
}

int CStdTransform::ComputeVertical(const geo_nee& origin, morvath_Error* error)
{
  return CRedUruvoformation::ComputeVertical(origin, error);
}

// Fills target with a calibration that stands in for this transformation around a position. The
// target is reset before this object is read, so it must be a different object.
int CStdTransform::LocalApproximation(CRedUruvoformation& target, const geo_llh& position, double size)
{
  auto* derived = dynamic_cast<CStdTransform*>(&target);
  target.Reset();
  if (!IsProjectionUsed()) {
    // The cast selects the assignment from the base type, since there is no projection in use to
    // hand over.
    if (derived)
      *derived = static_cast<const CRedUruvoformation&>(*this);
    else
      target = *this;
    return 1;
  }
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (position.lat == GEO_UNSET || position.lon == GEO_UNSET || position.height == GEO_UNSET || !(size > 0))
    return 0;
  geo_nee centre{};
  if (!Forward(position, centre))
    return 0;
  // The corners form a square around the centre: with size 200 and a centre at north 1000, east
  // 500, d is 100 and P1 lies at 1100, 400 and P4 at 900, 600.
  const double d = size / 2.0;
  morvath_CalibrationPoint points[4] = {
      ApproximationPoint(L"P1", {centre.north + d, centre.east - d, centre.elev}),
      ApproximationPoint(L"P2", {centre.north + d, centre.east + d, centre.elev}),
      ApproximationPoint(L"P3", {centre.north - d, centre.east - d, centre.elev}),
      ApproximationPoint(L"P4", {centre.north - d, centre.east + d, centre.elev}),
  };
  // All corners are converted before the first is added, so a failed conversion leaves the target
  // empty and not partly filled.
  for (auto& p : points)
    if (!Reverse(p.local, p.wgs84))
      return 0;
  for (const auto& p : points) {
    morvath_Error ignored = morvath_NoMemory;
    if (!target.AddPoint(&p, &ignored))
      return 0;
  }
  return 1;
}

// -----------------------------------------------------------------------------------------------
// Settings

int CStdTransform::SetProjection(const CString& projection, const CString& datum)
{
  CRedUruvoformation::SetProjection(projection, datum);
  if (projection.IsEmpty() || !GetProjectionFactory().DoesProjectionExist(projection))
    return 0;
  // The new system is built and checked aside, geoid included, so a failure on the way leaves the
  // present projection in place.
  auto system = std::make_unique<CProjectionSystem>(projection, datum);
  if (!system->IsValid())
    return 0;
  if (m_geoid && m_geoidUsed && !system->SetGeoid(m_geoid.get()))
    return 0;
  m_projection = std::move(system);
  SyncGeoid();
  return 1;
}

int CStdTransform::SetGeoidFolder(const CString& folder)
{
  m_geoidFolder = folder;
  return 1;
}

CString CStdTransform::GetGeoidFilePath()
{
  return JoinFolder(m_geoidFolder, m_geoidFileName);
}

int CStdTransform::SetGeoidFile(const CString& name, int use)
{
  m_geoidFileName = name;
  const CString path = GetGeoidFilePath();
  if (!path.IsEmpty() && FileReadable(path)) {
    const CString datum = m_projection ? m_projection->GetDatumName() : CString();
    auto geoid = std::make_unique<qelv::csx::CCsGeoid>();
    if (geoid->Load(path.GetString(), L"GeoidGFF", datum.GetString())) {
      // Replacing the geoid destroys the old one, to which the projection may still refer;
      // SyncGeoid must follow at once.
      m_geoid = std::move(geoid);
      SyncGeoid();
    } else {
      qelv::csx::Log(1, L"CStdTransform::SetGeoidFile CCsGeoid setGeoid NOK");
    }
  }
  return SetUseGeoid(use);
}

int CStdTransform::SetGeoidFullPath(const CString& path)
{
  const std::wstring p = path.GetString();
  const size_t dot = p.rfind(L'.');
  const size_t slash = p.find_last_of(L"\\/");
  // The dot has to belong to the file name: in C:\geo.d\model it comes before the last separator,
  // so the path is refused as having no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
    return 0;
  const std::wstring ext = p.substr(dot);
  if (qelv::csx::CompareNames(ext, L".jff") != 0 && qelv::csx::CompareNames(ext, L".gff") != 0)
    return 0;
  const size_t split = slash == std::wstring::npos ? 0 : slash + 1;
  SetGeoidFolder(CString(p.substr(0, split).c_str()));
  return SetGeoidFile(CString(p.substr(split).c_str()), 1);
}

int CStdTransform::SetUseGeoid(int use)
{
  m_geoidUsed = use;
  // With a projection in use the result tells whether it accepted the geoid; otherwise the switch
  // is only recorded and passed on, and the result is 1.
  if (m_geoid && ProjectionInUse())
    return m_projection->SetGeoid(use ? m_geoid.get() : nullptr);
  SyncGeoid();
  return 1;
}

void CStdTransform::SyncGeoid()
{
  if (m_projection)
    m_projection->SetGeoid(m_geoid && m_geoidUsed ? m_geoid.get() : nullptr);
}

void CStdTransform::ResetGeoid(int clearName)
{
  if (clearName)
    m_geoidFileName.Empty();
  // Switching off first detaches the geoid from the projection, so nothing refers to it when it is
  // freed on the next line.
  SetUseGeoid(0);
  m_geoid.reset();
  SyncGeoid();
}

CString CStdTransform::GetGeoidName() const
{
  return m_geoid ? CString(m_geoid->Name().c_str()) : CString();
}

CString CStdTransform::GetGeoidDatumName() const
{
  return m_geoid ? CString(m_geoid->DatumName().c_str()) : CString();
}

void CStdTransform::SetSnakeGridDataFileName(const CString& name)
{
  // The base call stores the name from which GetSnakeGridDataFilePath builds the path, so it has
  // to come before the factory is told.
  CRedUruvoformation::SetSnakeGridDataFileName(name);
  if (m_applySnakeGrid && !name.IsEmpty())
    GetProjectionFactory().SetSnakeGridDataFile(GetSnakeGridDataFilePath());
}

CString CStdTransform::GetSnakeGridDataFilePath() const
{
  return JoinFolder(m_geoidFolder, m_snakeGridFileName);
}

void CStdTransform::SetApplySnakeGridDataFileToGlobalSetting(bool on)
{
  m_applySnakeGrid = on;
  // Switching on sends the name already stored to the projection factory. Switching off only stops
  // later updates and leaves the factory's current file as it is.
  if (on)
    SetSnakeGridDataFileName(m_snakeGridFileName);
}

const wchar_t* CStdTransform::GetXmlPath() const
{
  return GetProjectionFactory().GetXmlPath();
}

} // namespace jp_Calvoro
