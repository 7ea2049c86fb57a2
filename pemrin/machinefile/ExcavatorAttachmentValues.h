// The two values of an excavator attachment record that are derived from stored ones rather
// than stored: the distance from the tilt pivot to the sensor and the angle opposite the
// attachment's length, in the triangle that the length and the pivot offset enclose with the
// sensor's rotation offset. The attachment record's reader calls this after reading its values.
#pragma once

// Both results are set to 0.0 first; they stay 0.0 unless bit 0 of `flags` is set and the
// triangle exists (a² + b² strictly above 2ab·cos g). Angles in radians, lengths in the
// record's length unit.
void UpdateCalculatedValues(double sensorRotationOffset, double length, double tiltPivotOffset,
                            unsigned short flags, double& calculatedAngle, double& calculatedDistance);
