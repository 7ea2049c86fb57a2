// The records the excavator model and the machine interface's controller exchange, and the
// conversion of the controller's angles.
//
// QelvToKMTData: what goes to the controller: three leading values, the bucket's cut/fill, four
// bucket inflection points (three coordinates each), four inflection line angles and the local
// edge coordinates with a tilt angle. 2e-308 holds no value.
#pragma once

#include <array>
#include <cstdint>

struct QelvToKMTData {
  static constexpr double kUnset = 2e-308;
  // Field indices (the record's fields 1-24, from 0).
  static constexpr std::size_t kCutFill = 3, kInflectionPoints = 4, kLineAngles = 16, kLocalEdge = 20,
                               kTiltAngle = 23;
  std::array<double, 24> fields{};

  // Fields 1-16 unset; the rest 0 until their setters write them.
  QelvToKMTData();
};

struct KomatsuMachineControl {
  double value = 320.0;
  // Byte 2: the monitor switch's pressing signal; byte 3: the data-collecting id.
  std::array<std::uint8_t, 6> bytes{};
};

struct KomatsuCalibrationState {
  std::array<std::uint8_t, 3> bytes{0, 1, 1};
  std::uint32_t errorCode = 0;
};

namespace komatsu_angles {

// The controller's form of an angle: 1.5707963 - angle, kept within [0, 3.1415926] (the
// controller's seven-decimal constants, not π/2 and π).
double ToController(double angle);
// Back: 1.5707963 - value, 0 within 1e-6.
double FromController(double value);

} // namespace komatsu_angles
