#include "dovrel/implement/TambrelOrientation.h"

#include "dovrel/vendrak/SensorFactory.h"

TambrelOrientation::TambrelOrientation(vendrak::CInclinometerSensor* sensor, bool body)
    : SarvinOrientation(sensor, true), m_body(body)
{
}

OrientationSensor* TambrelOrientation::CreateInstance(XMLInclinometer& record, bool body)
{
  // A process that reaches no hub (a replayed machine in the office) does not start one here.
  if (!vendrak::CSensorFactory::HasInstance())
    return new TambrelOrientation(nullptr, body);
  return CreateInstance(vendrak::CSensorFactory::Instance(), record, body);
}

OrientationSensor* TambrelOrientation::CreateInstance(vendrak::CSensorFactory& hub, XMLInclinometer& record,
                                                      bool body)
{
  hub.Enable2DMode(false, true);
  return new TambrelOrientation(hub.GetInclinometerSensorByNodeID(record, true), body);
}
