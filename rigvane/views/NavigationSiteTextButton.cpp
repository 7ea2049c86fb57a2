/*
 * Fills the text panel's values from a navigation data object each time the panel's hook asks for
 * them. The hook takes the pointer under the panel's lock, fetches the details into a local
 * without it, then locks again to copy them into m_values. On the way, the new precision and
 * quality values are compared with the stored ones, and a layout refresh is requested when the
 * comparison calls for it.
 */
#include "rigvane/views/NavigationSiteTextButton.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NavigationDetails.h"

namespace {

// The point labels by point-kind code (the string ids of the texts in brackets).
constexpr const wchar_t* kPointLabels[] = {
    L"POB %s", // 13762
    L"PC %s",  // 13748
    L"PT %s",  // 13824
    L"TS %s",  // 14252
    L"TT %s",  // 14257
    L"ST %s",  // 14015
    L"SS %s",  // 14014
    L"CC %s",  // 13242
    L"SC %s",  // 13883
    L"CS %s",  // 13305
    L"END %s", // 13396
    L"PVI %s", // 13826
    L"PVC %s", // 13825
    L"PVT %s", // 13827
};

} // namespace

CNavigationSiteTextButton::CNavigationSiteTextButton(CWnd* parent, UINT id, DWORD textColor, ButtonPosition position)
    : CSiteTextButton(parent, id, static_cast<COLORREF>(textColor), position),
      m_qualityCount(CNavigationDetails::kNoCount)
{
}

// The lock covers only the pointer swap. A fetch that has already read the old pointer may still
// be using it when this returns, so the old object has to outlive that fetch.
void CNavigationSiteTextButton::SetNavigationData(CNavigationData* data)
{
  m_navigationLock.Lock();
  m_navigationData = data;
  m_navigationLock.Unlock();
}

// The code is the index into the table, so the order of the entries matters. Code 1 gives "PC %s";
// -1 and 14 give null. CopyDetails formats with an empty argument, so code 1 shows as "PC " with
// its trailing space.
const wchar_t* CNavigationSiteTextButton::PointLabelFormat(int pointKind)
{
  constexpr int count = static_cast<int>(sizeof(kPointLabels) / sizeof(kPointLabels[0]));
  return pointKind >= 0 && pointKind < count ? kPointLabels[pointKind] : nullptr;
}

void CNavigationSiteTextButton::GetNavigationValuesFromMachine()
{
  // The pointer is read and the details fetched before the lock: the data guards its details
  // with a lock of its own.
  m_navigationLock.Lock();
  CNavigationData* data = m_navigationData;
  m_navigationLock.Unlock();
  // Without data these details stay as constructed and are still copied, so the panel does not
  // keep the values of a detached source.
  CNavigationDetails details;
  if (data)
    data->GetNavigationDetails(details);
  m_navigationLock.Lock();
  CopyDetails(details);
  m_navigationLock.Unlock();
}

// Runs with m_navigationLock held by the caller.
void CNavigationSiteTextButton::CopyDetails(const CNavigationDetails& d)
{
  SiteTextValues& v = m_values;
  v.surfaceElevation = d.SurfaceElevation;
  v.surfaceCutFill = d.SurfaceCutFill;
  v.surfaceGrade = d.Grade;
  v.targetGrade = d.TargetGrade;
  v.verticalOffset = d.SurfaceAdditionalOffset;
  v.station = d.Station;
  v.offset = d.Offset;
  v.unshownValue = d.TargetStation;
  v.alongLineDistance = d.StationToGo;
  v.crossDistance = d.OffsetToGo;
  v.cutFill = d.VerticalDelta;
  v.distance = d.HorizontalDistance;
  v.azimuth = d.Bearing;
  v.deltaNorth = d.DeltaNorth;
  v.deltaEast = d.DeltaEast;
  // The reference and total station values pair the same way: offset goes to the sideways
  // distance, station to the in/out distance.
  v.sidewaysDistance = d.ReferenceOffset;
  v.inOutDistance = d.ReferenceStation;
  v.requiredBearing = d.TotalStationBearing;
  v.tsSidewaysDistance = d.TotalStationOffset;
  v.tsInOutDistance = d.TotalStationStation;
  v.targetNorth = d.TargetGrid.north;
  v.targetEast = d.TargetGrid.east;
  v.targetElevation = d.TargetGrid.elev;
  v.north = d.PositionGrid.north;
  v.east = d.PositionGrid.east;
  v.elevation = d.PositionGrid.elev;
  v.furtherText1 = d.TargetText1;
  v.furtherText2 = d.TargetText2;
  v.targetDescription = d.TargetText3;
  // The maximum comes from the panel's own values; the details supply only the measured figure.
  CopyPrecision(d.HorizontalRMS, v.maxHorizontalRMS, v.horizontalRMS, v.previousHorizontalRMS);
  CopyPrecision(d.VerticalRMS, v.maxVerticalRMS, v.verticalRMS, v.previousVerticalRMS);
  CopyQuality(d);
  v.guidanceMode = d.TargetNavigationMode;
  // A point kind without a label clears the last one's.
  if (const wchar_t* format = PointLabelFormat(d.TransitionPointType))
    v.pointName.Format(format, L"");
  else
    v.pointName.Empty();
}

// A value equal to the maximum counts as below it: the low-precision warning comes and goes only
// when a value passes the maximum.
void CNavigationSiteTextButton::CopyPrecision(double value, double maximum, double& current, double& previous)
{
  // With a maximum of 0.05, going from 0.04 to 0.06 asks for a refresh, while 0.06 to 0.08 does
  // not.
  if ((value > maximum) != (previous > maximum))
    RequestLayoutRefresh();
  current = value;
  previous = value;
}

void CNavigationSiteTextButton::CopyQuality(const CNavigationDetails& d)
{
  SiteTextValues& v = m_values;
  // The comparison must come before the assignments below, or the values would always match and no
  // refresh would be requested.
  if (d.QualityText != v.positionSensorText || d.QualityCount != m_qualityCount ||
      d.AcceptablePositionQuality != v.positionQualityGood)
    RequestLayoutRefresh();
  v.positionSensorText = d.QualityText;
  m_qualityCount = d.QualityCount;
  v.positionQualityGood = d.AcceptablePositionQuality;
}
