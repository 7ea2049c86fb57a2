/*
 * Shows the refusal message and tests for the unset marker, a positive number that a sign test
 * alone would let through.
 */
#include "velmora/dialogs/NullValueRefusal.h"

#include "velmora/StringManager.h"
#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

namespace velmora::dialogs {

void RefuseNullValue()
{
  AfxMessageBox(velmora::ResourceString(IDS_PD_NULL_VALUE), MB_OK | MB_ICONSTOP);
}

bool IsRefusedValue(double value, bool negativeAllowed)
{
  return value == GEO_UNSET || (!negativeAllowed && value < 0.0);
}

} // namespace velmora::dialogs
