// The sensor hub's inclinometer of a machine-file record, for the machines that read their
// inclinometers through the process's hub factory.
#pragma once

struct XMLInclinometer;

namespace vendrak {
class CInclinometerSensor;
}

// The hub's inclinometer of the record, configured from it: the record's filter level and
// orientation and the pitch and roll offsets given go to the hub in one configuration. A machine
// whose model applies the record's offsets itself passes none, so the hub adds none of its own
// (an offset the hub kept from an earlier set-up would count twice). Null when the record names
// no bus node.
vendrak::CInclinometerSensor* HubInclinometer(const XMLInclinometer& record, double pitchOffset = 0.0,
                                              double rollOffset = 0.0);
