/*
 * Fills and labels the position fields of a total-station status dialog. Exchange binds the edits
 * and labels to the page; SetLabels and InitialiseCoordinate then need those controls in place.
 * Coordinates reach the screen through the coordinate edit, angles and slope distance through
 * ShowHVD, and ImplementTarget works out the point to show.
 */
#include "dovrel/totalstation/TSPositionFields.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"

#include <utility>

namespace {

// Each pair is a label's control id, then the id of the string resource loaded into it.
constexpr std::pair<UINT, UINT> kLabels[] = {
    {TSPositionFields::kNorthingLabel, 15348},   {TSPositionFields::kEastingLabel, 15337},
    {TSPositionFields::kElevationLabel, 15338},  {TSPositionFields::kHorizontalLabel, 15381},
    {TSPositionFields::kVerticalLabel, 16015},   {TSPositionFields::kSlopeLabel, 15743},
};

} // namespace

TSPositionFields::TSPositionFields()
{
  m_northing.m_value = m_easting.m_value = m_slope.m_value = GEO_UNSET;
  m_elevation.m_value = GEO_UNSET;
  m_horizontal.m_value = m_vertical.m_value = GEO_UNSET;
}

void TSPositionFields::Exchange(CDataExchange* pDX)
{
  DDX_Control(pDX, kNorthingLabel, m_northingLabel);
  DDX_Control(pDX, kEastingLabel, m_eastingLabel);
  DDX_Control(pDX, kElevationLabel, m_elevationLabel);
  DDX_HorizontalDistanceControl(pDX, kNorthing, m_northing);
  DDX_HorizontalDistanceControl(pDX, kEasting, m_easting);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_BearingControl(pDX, kHorizontalAngle, m_horizontal);
  DDX_VerticalAngleControl(pDX, kVerticalAngle, m_vertical);
  DDX_HorizontalDistanceControl(pDX, kSlopeDistance, m_slope);
}

void TSPositionFields::SetLabels(CWnd& page)
{
  for (const auto& [control, text] : kLabels) {
    CString label;
    label.LoadString(text);
    page.SetDlgItemText(static_cast<int>(control), label);
  }
}

void TSPositionFields::InitialiseCoordinate(CCoordinateEdit& coordinate, CGeoPoint* target)
{
  // The edit is handed pointers to this struct's members, so the struct must live as long as the
  // edit uses them.
  coordinate.Initialise(target, &m_northing, &m_easting, &m_elevation, &m_northingLabel, &m_eastingLabel,
                        &m_elevationLabel, CQuantityUnits::Instance(), false, 0, coordedit_Words);
}

void TSPositionFields::ShowHVD(const geo_hvd& hvd)
{
  m_horizontal.m_value = hvd.h;
  m_vertical.m_value = hvd.v;
  m_slope.m_value = hvd.d;
  m_horizontal.Refresh();
  m_vertical.Refresh();
  m_slope.Refresh();
}

// With a prism at 102.50 and a sensor offset of 2.00 the elevation becomes 100.50; without an
// implement it stays 102.50.
geo_nee TSPositionFields::ImplementTarget(CTotalStation& station, CImplement* implement)
{
  geo_nee target{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  station.GetTargetNEZ(&target);
  if (implement && !station.ReflectorlessMode() && target.elev != GEO_UNSET)
    target.elev -= implement->SensorOffsetAbove();
  // GetTargetNEZ's answer is not looked at: it copies the last grid position even when that is not
  // flagged valid.
  return target;
}
