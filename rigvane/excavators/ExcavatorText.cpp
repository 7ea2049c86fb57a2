// The excavator's machine text: the attachment name, and the design cross slope at the bucket
// after the implement's own cross slope, both refreshed by the event thread after each position.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/excavators/ExcavatorTextRules.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kTextPi = 3.14159265358979323846;
// Bit 24 of a text area's flags shows the attachment name there.
constexpr DWORD kAttachmentNameTextBit = 1u << 24;
constexpr int kTextAreas = 9;

} // namespace

void CExcavator::DoMachineTextUpdate(bool failed)
{
  CMachine::DoMachineTextUpdate(failed);
  if (failed)
    return;

  std::lock_guard hold(m_machineTextLock);
  m_attachmentText = m_attachment ? m_attachment->Name() : CString();

  // The design cross slope across the bucket's heading at the primary point's design hit.
  double g = GEO_UNSET;
  CGeoSurfaceIterator* design = PrimaryElevationIterator();
  double heading = GEO_UNSET;
  if (design && m_implement->GetLastCalcDz() != GEO_UNSET && m_implement->GetHeading(heading) &&
      heading != GEO_UNSET) {
    CGeoPoint hit = m_implement->GetSurfaceIntersectAtPPOI().EndPt();
    if (hit.Ok3DGrid()) {
      // Along a steering alignment the slope is taken square to it, whichever way the bucket
      // faces along it.
      if (CGeoRoadIterator* steering = PrimarySteeringIterator()) {
        double station = GEO_UNSET, offset = GEO_UNSET, dz = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
        steering->CenterlineDeltas(hit, station, offset, dz, azimuth, grade, nullptr);
        if (station != GEO_UNSET && azimuth != GEO_UNSET) {
          double along = azimuth;
          if (geo_grid_divergence(heading, along) >= kTextPi / 2.0)
            along = geo_normalised_bearing(along + kTextPi);
          heading = along;
        }
      }
      CGeoPoint onDesign;
      double slopeAlong = GEO_UNSET;
      design->Intersection(hit, heading, onDesign, slopeAlong, g);
    }
  }
  if (g == GEO_UNSET || !std::isfinite(g))
    return;
  m_machineTexts[TEXT_CROSS_SLOPE] += ExcavatorCrossSlopeSuffix(g, CQuantityUnits::Instance());
}

void CExcavator::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  out.clear();
  CMachine::GetMachineText(out, source);
  const int area = static_cast<int>(source);
  if (area < 0 || area >= kTextAreas)
    return;
  if (m_contextMenuFlags[area] & kAttachmentNameTextBit)
    out.push_back(&m_attachmentText);
}
