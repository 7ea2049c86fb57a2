// TambrelOrientation: the control box's inertial orientation of a machine part (a trencher's
// body or boom): the attitude sensor on the control box's sensor hub at the bus node of the
// part's inclinometer record, its pitch and roll worked into main and cross slope as the hub
// inclinometer's source works them. Unlike that source it is made whatever the record holds: a
// record without a bus node gives a source that stays offline and delivers no slopes, so that the
// machine shows the part as untrustworthy instead of as having no sensor. A node the hub has not
// listed yet is offline until the hub lists it (the hub keeps its sensor object meanwhile).
#pragma once

#include "dovrel/implement/SarvinOrientation.h"

class TambrelOrientation : public SarvinOrientation {
public:
  // `sensor` is not owned and may be null; `body` tells the body's source from the boom's.
  TambrelOrientation(vendrak::CInclinometerSensor* sensor, bool body);

  // Switches the hub out of its two-dimensional mode and binds the record's bus node; never
  // null. The first form asks the process's hub, and makes an offline source without starting
  // one when the process has none.
  static OrientationSensor* CreateInstance(XMLInclinometer& record, bool body);
  static OrientationSensor* CreateInstance(vendrak::CSensorFactory& hub, XMLInclinometer& record, bool body);

  bool IsBody() const { return m_body; }

private:
  bool m_body;
};
