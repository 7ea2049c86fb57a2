/*
 * Reads a component's online flag, taking a missing or null one as offline.
 */
#include "dovrel/mc/RuntimeStatus.h"

#include <json/value.h>

namespace mc {

bool StatusReportsOnline(const Json::Value& status)
{
  if (!status.isObject())
    return false;
  const Json::Value& online = status["online"];
  return online.isConvertibleTo(Json::booleanValue) && online.asBool();
}

} // namespace mc
