/*
 * Stores and returns the parts of a photo orientation job, from single parameters up to sessions
 * and stereo pairs. Setters given an index outside the range drop the value, but getters differ:
 * some read 0, some fall back to the first entry, some throw and some go through a lookup for
 * null. Sessions, points and the job own what is set or added by pointer and release it in their
 * destructors.
 */
#include "orbisk/ieObjects/IEOrientation.h"

#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IETSRawData.h"

namespace {
// Values kept in a fixed array indexed by an enumeration: a write outside changes nothing and
// a read gives 0.
template <std::size_t N> void SetIndexed(double (&values)[N], int index, double value)
{
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. N comes from the array itself, so the limit follows the member's declaration: with six
  // values, -1 and 6 are both ignored.
  if (index >= 0 && static_cast<std::size_t>(index) < N)
    values[index] = value;
}
template <std::size_t N> double GetIndexed(const double (&values)[N], int index)
{
  return index >= 0 && static_cast<std::size_t>(index) < N ? values[index] : 0.0;
}
bool IsPairIndex(int index)
{
  return index == 0 || index == 1;
}
} // namespace

void CIEExternalOrientation::SetExtOriParam(EExtOriValueType type, double value)
{
  SetIndexed(m_dValues, type, value);
}

double CIEExternalOrientation::GetExtOriParam(EExtOriValueType type) const
{
  return GetIndexed(m_dValues, type);
}

// ---- CIECameraCalibration ----

void CIECameraCalibration::SetCoords(ECCPositionType type, const CIEPosition2D& position)
{
  if (IsPairIndex(type))
    m_Coords[type] = position;
}

const CIEPosition2D& CIECameraCalibration::GetCoords(ECCPositionType type) const
{
  // A reference needs an element to refer to, so an index outside the pair reads entry 0. Setting
  // index 2 is dropped, yet reading index 2 gives what was stored at 0.
  return m_Coords[IsPairIndex(type) ? type : 0];
}

double CIECameraCalibration::GetDistortionParamAt(int index) const
{
  // The two ends differ: with three parameters, index 3 reads 0.0 as a parameter not given, while
  // -1 throws.
  if (index < 0)
    throw std::out_of_range("negative index");
  return index < m_DistortionParams.GetSize() ? m_DistortionParams[index] : 0.0;
}

const CIENamedPosition2D& CIECameraCalibration::GetFiducialMarkAt(int index) const
{
  // The reference return leaves no null answer for a bad index, unlike the pointer lookups of
  // sessions and points.
  return IEElementChecked(m_FiducialMarks, index);
}

const CIEPosition2D& CIECameraCalibration::GetRadialDistortionValueAt(int index) const
{
  return IEElementChecked(m_RadialDistortion, index);
}

void CIETSCameraCalibration::SetTSCameraParam(ECCValueType type, double value)
{
  SetIndexed(m_dValues, type, value);
}

double CIETSCameraCalibration::GetTSCameraParam(ECCValueType type) const
{
  return GetIndexed(m_dValues, type);
}

// ---- CIEImageOrientation ----

void CIEImageOrientation::SetImageSize(int width, int height)
{
  m_nWidth = width;
  m_nHeight = height;
}

void CIEImageOrientation::GetImageSize(int& width, int& height) const
{
  width = m_nWidth;
  height = m_nHeight;
}

const CIENamedPosition2D& CIEImageOrientation::GetImageCoordAt(int index) const
{
  return IEElementChecked(m_ImageCoords, index);
}

// ---- CIEOrientationCalculationResults ----

void CIEOrientationCalculationResults::SetParams(EOCRPositionType type, const CIEPosition2D& position)
{
  if (IsPairIndex(type))
    m_Params[type] = position;
}

const CIEPosition2D& CIEOrientationCalculationResults::GetParams(EOCRPositionType type) const
{
  return m_Params[IsPairIndex(type) ? type : 0];
}

const CIENamedPosition2D& CIEOrientationCalculationResults::GetPointAt(int index) const
{
  return IEElementChecked(m_Points, index);
}

// ---- CIEOrientationPoint ----

CIEOrientationPoint::~CIEOrientationPoint()
{
  // Deleting null does nothing, so a point without an external orientation needs no test.
  delete m_pExternal;
}

void CIEOrientationPoint::SetExternalOrientation(CIEExternalOrientation* orientation)
{
  // The destructor deletes what is held here, so the orientation must come from new and the caller
  // must not delete it.
  IEReplaceOwned(m_pExternal, orientation);
}

void CIEOrientationPoint::SetMeas(EOPMeasType type, double value)
{
  SetIndexed(m_dMeas, type, value);
}

double CIEOrientationPoint::GetMeas(EOPMeasType type) const
{
  return GetIndexed(m_dMeas, type);
}

// ---- CIEStereoPair ----

void CIEStereoPair::SetDataName(ESPNameType type, const Text& name)
{
  // A write outside the four names is ignored, whereas reading one throws, so a wrong index shows
  // up on the read.
  if (type >= SP_NAME_0 && type <= SP_NAME_3)
    m_sNames[type] = name;
}

const CIEStereoPair::Text& CIEStereoPair::GetDataName(ESPNameType type) const
{
  if (type < SP_NAME_0 || type > SP_NAME_3)
    throw std::out_of_range("stereo pair name index");
  return m_sNames[type];
}

// ---- CIEOrientationSession ----

CIEOrientationSession::~CIEOrientationSession()
{
  // The calibration and the setting may be null; the points are held by pointer and go one by one.
  delete m_pCalibration;
  delete m_pSetting;
  IEDeleteAll(m_Points);
}

void CIEOrientationSession::SetCameraCalibration(CIETSCameraCalibration* calibration)
{
  IEReplaceOwned(m_pCalibration, calibration);
}

void CIEOrientationSession::SetTSSettingInformation(CIETSSettingInformation* setting)
{
  // Same ownership as the calibration: the session's destructor deletes it.
  IEReplaceOwned(m_pSetting, setting);
}

const CIEOrientationPoint* CIEOrientationSession::GetOrientationPointAt(int index) const
{
  // Callers have to test for null before using the point.
  return IEElementOrNull(m_Points, index);
}

// ---- CIEOrientationJob ----

CIEOrientationJob::~CIEOrientationJob()
{
  // Each session's own destructor takes its calibration, setting and points along, so the job
  // releases the whole tree.
  IEDeleteAll(m_Sessions);
  IEDeleteAll(m_StereoPairs);
}

const CIEOrientationSession* CIEOrientationJob::GetOrientationSessionAt(int index) const
{
  return IEElementOrNull(m_Sessions, index);
}

const CIEStereoPair* CIEOrientationJob::GetStereoPairAt(int index) const
{
  return IEElementOrNull(m_StereoPairs, index);
}
