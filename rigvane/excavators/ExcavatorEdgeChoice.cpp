/*
 * Answers four small questions for the excavator's guidance without keeping state between calls: a
 * lookup table, a threshold test, a signed distance and a guarded sensor reading. The caller
 * passes in all inputs.
 */
#include "rigvane/excavators/ExcavatorEdgeChoice.h"

#include "dovrel/vendrak/HobriskSensor.h"
#include "tessam/GeoLine.h"

#include <cmath>

namespace excavator {

const std::vector<PointOfInterestType>& EdgeSpreadOrder(PointOfInterestType type)
{
  static const std::vector<PointOfInterestType> orders[5] = {
      {POI_TYPE_VIEW, POI_TYPE_DISPLAY, POI_TYPE_LOG, POI_TYPE_GUIDANCE},     // from the control type
      {POI_TYPE_CONTROL, POI_TYPE_VIEW, POI_TYPE_DISPLAY, POI_TYPE_LOG},      // from guidance
      {},                                                                     // display: not spread
      {POI_TYPE_VIEW, POI_TYPE_CONTROL, POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY}, // from the log type
      {POI_TYPE_CONTROL, POI_TYPE_GUIDANCE, POI_TYPE_DISPLAY, POI_TYPE_LOG},  // from the view type
  };
  // Shared empty list, so a type outside 0 to 4 still gets a reference that outlives the call.
  static const std::vector<PointOfInterestType> none;
  const int index = static_cast<int>(type);
  return index >= 0 && index < 5 ? orders[index] : none;
}

int EdgeForControlOffset(double width, double offset)
{
  // Strict test: with width 6 an offset of 0.9 gives 0, while exactly 1 already gives +1.
  if (width / 6 > std::fabs(offset))
    return 0;
  return offset > 0 ? 1 : -1;
}

double EdgeCutFill(CGeoLine& toSurface)
{
  const double distance = toSurface.GridSlopeDistance();
  // Returned before the sign is applied, since a negated marker would no longer equal 2e-308.
  if (distance == 2e-308)
    return distance;
  return toSurface.EndPt().Elevation() < toSurface.StartPt().Elevation() ? -distance : distance;
}

bool UsableLaserHeight(vendrak::CHobriskSensor* receiver, double& height)
{
  if (!receiver || !receiver->IsOnline())
    return false;
  vendrak::HobriskData data;
  receiver->GetData(data);
  if (!data.HasUsableHeight())
    return false;
  height = data.height;
  return true;
}

} // namespace excavator
