// The pitch of a hub tilt sensor's axis corrected for how the sensor is mounted, shared by the
// machine families whose arms carry such sensors (excavator, drill).
#pragma once

// p, r: the sensor's pitch and roll; mountPitch, mountRoll: its mounting offsets (radians). With
// no offsets atan2(sin p, cos r cos p); otherwise the gravity vector (sin p, -sin r cos p,
// cos r cos p) turned by Ry(mountPitch) Rx(mountRoll), and the pitch of the result. Not wrapped.
double MountCompensatedSensorPitch(double p, double r, double mountPitch, double mountRoll);
