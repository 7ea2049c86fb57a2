// The connection state shared by position sensors, control interfaces and slope sensors.
#pragma once

enum CommsState : int {
  COMMS_DISCONNECTED = 0,
  COMMS_CONNECTING = 1,
  COMMS_CONNECTED = 2,
  // A slope sensor's own state before a producer reported one: the control interface's counts.
  COMMS_NOT_SET = 4,
};
