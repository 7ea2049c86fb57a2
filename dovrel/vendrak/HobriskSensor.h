// The laser receiver: it keeps the receiver's two raw 16-bit words (height and status) and
// decodes them into a reading when asked. Fed by the hub, or by a component of the control box's
// runtime that fills the same words.
#pragma once

#include "dovrel/vendrak/SensorInterface.h"

#include <cstdint>

namespace vendrak {

// One decoded reading. Callers start from the defaults below (strike position and the three
// codes unknown, height 0, flags false) before GetData fills it.
struct HobriskData {
  enum Strike : std::int32_t {
    UpperOutOfRange = 0,
    Upper4 = 1,
    Upper3 = 2,
    Upper2 = 3,
    Upper1 = 4,
    Centred = 5,
    Lower1 = 6,
    Lower2 = 7,
    Lower3 = 8,
    Lower4 = 9,
    LowerOutOfRange = 10,
    NoLaser = 11,
    StrikeUnknown = 12,
  };

  std::int32_t reserved = 0; // not written by GetData
  std::int32_t strikePosition = StrikeUnknown;
  std::int32_t laserMode = 4; // 0 to 3: mode 1 to mode 4; 4 unknown
  std::int32_t buzzer = 3;    // 0 off, 1 low, 2 loud, 3 unknown
  std::int32_t battery = 3;   // 0 low, 1 less, 2 normal, 3 unknown
  double height = 0;          // metres
  bool onLaser = false;       // the receiver sees the beam
  bool lcdOn = false;
  bool ledOn = false;
  bool highAlert = false;
  bool batteryLow = false;
  bool backlightOn = false;

  // A height a consumer may use: on the beam and a known strike position.
  bool HasUsableHeight() const
  {
    return onLaser && strikePosition != NoLaser && strikePosition != StrikeUnknown;
  }
};

// Decodes the height word (bit 15 set: no beam; the low 14 bits two's complement, tenths of a
// millimetre) and the status word into `data`.
void DecodeHobrisk(std::uint16_t heightWord, std::uint16_t statusWord, HobriskData& data);

class CHobriskSensor : public CSensorInterface {
public:
  // Decodes the words of the latest record under the interface lock; a use note.
  void GetData(HobriskData& data);

  std::uint16_t GetHeightWord() const;
  std::uint16_t GetStatusWord() const;

protected:
  // The caller holds the interface lock.
  void StoreWords(std::uint16_t heightWord, std::uint16_t statusWord);

private:
  std::uint16_t m_heightWord = 0;
  std::uint16_t m_statusWord = 0;
};

} // namespace vendrak
