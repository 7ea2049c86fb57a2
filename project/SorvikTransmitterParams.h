// A laser transmitter station: which transmitter stands where on the site, how its position was
// found, and the calibration downloaded from it. Projects and design files keep an ordered
// sequence of stations; the transmitter and receiver drivers fill and read them, the project
// dialogs edit them.
//
// The class also knows the mechanical dimensions of the four transmitter types and the checksum
// of the transmitters' serial commands.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

// Transmitter type 0 to 3; other values have no dimensions.
enum sorvik_TransmitterType : std::int32_t {};

class CSorvikTransmitterParams {
public:
  CSorvikTransmitterParams();
  CSorvikTransmitterParams(const CSorvikTransmitterParams& other) = default;
  CSorvikTransmitterParams& operator=(const CSorvikTransmitterParams& other) = default;
  virtual ~CSorvikTransmitterParams() = default;

  sorvik_TransmitterType Type() const { return m_type; }
  void SetType(sorvik_TransmitterType type) { m_type = type; }

  // Dimensions of the station's type in metres (0 for a type outside 0 to 3).
  double OpticalCenterAboveMark() const;
  double MarkOffsetfromCenter() const;
  double MarkAboveBase() const;

  // The index of the first station that is set up and uses `channel`; -1 when none does.
  static int TransmitterOnChannel(const std::vector<CSorvikTransmitterParams>& stations, unsigned channel);
  // The checksum of the transmitters' serial commands: c = 0; for each byte c = rotl2(c) ^ b;
  // the result is rotl2(c) once more (rotations within 8 bits). 0 for no bytes.
  static std::uint8_t CheckSum(const std::uint8_t* bytes, std::int32_t length);

  // Fields, in declaration order. 2e-308 marks a real that has no value.
  std::int32_t m_stationSetUp = 0;          // the station's position is established
  std::int32_t m_positionFromResection = 0; // the position came from a resection
  std::int32_t m_resectionQuality = 0;      // upper 16 bits of the resected point's flags
  double m_storedValue = 0.0;               // kept and stored, not interpreted here
  std::int32_t m_channel = -1;              // 1 to 4 in use; -1 none
  CString m_name;                           // matched when stations are copied between projects
  double m_latitude;                        // WGS84, radians
  double m_longitude;
  double m_height;                          // ellipsoidal height
  double m_measuredHeight = 0.0;            // from the mark to the transmitter
  std::int32_t m_slantHeight = 1;           // 1 slant, 0 vertical
  std::int32_t m_baudRate = 115200;         // not stored in files
  CString m_identifier;                     // as the transmitter reports itself
  std::int16_t m_calibrationTable[4][10] = {};
  double m_factoryLevelAdjustment[2];       // radians; not stored in control-project files
  double m_currentLevelAdjustment[2];
  std::uint64_t m_calibrationTime = 0;      // ms since 1970 (UTC) of the last download; 0 never
  sorvik_TransmitterType m_type = sorvik_TransmitterType(0);
};
