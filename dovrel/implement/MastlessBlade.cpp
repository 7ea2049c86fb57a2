/*
 * The blade's pose comes from its two corner points: SetLeftRightEdge derives width, middle,
 * heading and cross slope from them and writes the frame m_trans. SetupPOIs lays the three points
 * out in blade coordinates and ties them to that frame, so a new pose alone does not require
 * rebuilding them.
 */
#include "dovrel/implement/MastlessBlade.h"

#include "pemrin/XMLMachineFile.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

CMastlessBlade::CMastlessBlade(CString name, CXMLMachineFile& file) : CDozerBlade(name, file)
{
  m_primaryAntennaName = kBody;
  m_useVirtualAntenna = true;
  m_rightSidePrimary = true;
}

CMastlessBlade::~CMastlessBlade() = default;

void CMastlessBlade::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  m_primaryAntennaName = kBody;
  if (offsets.empty()) {
    m_sensorAbove = 3.0;
    m_sensorAhead = 3.0;
    m_sensorRight = -1.0;
    return;
  }
  if (offsets.size() == 1) {
    const XMLOffset3D& only = offsets.front();
    if (only.Name == kBody) {
      SetPrimaryOffset(only);
    } else if (only.Name == kBodyRear) {
      // A lone rear antenna sets just the auxiliary offset; the primary one keeps its values.
      SetAuxiliaryOffset(only);
    } else {
      SetPrimaryOffset(only);
      // Unset values here also make GetAntennaOffsets leave out the rear antenna.
      m_auxAbove = m_auxAhead = m_auxRight = GEO_UNSET;
    }
    return;
  }
  SetNamedAntennaOffsets(offsets, kBody, kBodyRear);
}

void CMastlessBlade::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  m_primaryAntennaName = kBody;
  const auto make = [](const wchar_t* name, double above, double ahead, double right) {
    XMLOffset3D offset;
    offset.Name = name;
    offset.StringID = 0;
    offset.Above = above;
    offset.Ahead = ahead;
    offset.Right = right;
    return offset;
  };
  offsets.push_back(make(kBody, m_sensorAbove, m_sensorAhead, m_sensorRight));
  if (m_auxAbove != GEO_UNSET && m_auxAhead != GEO_UNSET && m_auxRight != GEO_UNSET)
    offsets.push_back(make(kBodyRear, m_auxAbove, m_auxAhead, m_auxRight));
}

void CMastlessBlade::SetLeftRightEdge(CGeoPoint& left, CGeoPoint& right)
{
  CGeoLine edge(left, right);
  // The width is measured along the sloping edge, the middle by horizontal distance. Corners 4
  // apart horizontally and 3 in height give a width of 5 and a middle 2 horizontally from the left
  // corner.
  const double width = edge.GridSlopeDistance();
  m_width = width;
  CGeoPoint middle;
  edge.GridHorzPoint(edge.GridHDistance() * 0.5, middle);
  // The edge runs left to right, so the heading is a quarter turn less: an edge running due east
  // means heading north. Azimuths below a quarter turn would go negative, hence the normalisation.
  const double heading = geo_normalised_bearing(edge.GridAzimuth() - std::numbers::pi / 2);
  m_trans.Set(m_origin, 0.0, edge.GeoidGrade(), heading, middle.Easting(), middle.Northing(), middle.Elevation(), 1.0,
              0.0, 0.0);
  // m_lastWidth starts at 0.0, so the first real edge builds the points.
  if (std::fabs(m_lastWidth - width) >= kWidthChange)
    SetupPOIs();
  m_lastWidth = width;
}

void CMastlessBlade::SetupPOIs()
{
  const double w = Width();
  CGeoPoint left, right;
  left.SetGrid(BladeWearLeftN(), -w / 2, BladeWearLeftZ());
  right.SetGrid(BladeWearRightN(), w / 2, BladeWearRightZ());
  // The mean of the ends, so uneven wear is shared: -0.02 left and 0.00 right put the middle at
  // -0.01.
  const CGeoPoint middle((left.Northing() + right.Northing()) / 2, (left.Easting() + right.Easting()) / 2,
                         (left.Elevation() + right.Elevation()) / 2);
  const bool rightPrimary = m_rightSidePrimary;
  m_pois.Set(kLeft, kLeftStringId, left, &m_trans, !rightPrimary, true);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, false, true);
  m_pois.Set(kRight, kRightStringId, right, &m_trans, rightPrimary, true);
}
