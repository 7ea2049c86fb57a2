#include "dovrel/vendrak/HobriskSensor.h"

namespace vendrak {

namespace {

std::int32_t StrikePosition(unsigned nibble)
{
  switch (nibble) {
  case 0xA:
    return HobriskData::UpperOutOfRange;
  case 0xC:
    return HobriskData::Upper4;
  case 0xD:
    return HobriskData::Upper3;
  case 0xE:
    return HobriskData::Upper2;
  case 0xF:
    return HobriskData::Upper1;
  case 0x0:
    return HobriskData::Centred;
  case 0x1:
    return HobriskData::Lower1;
  case 0x2:
    return HobriskData::Lower2;
  case 0x3:
    return HobriskData::Lower3;
  case 0x4:
    return HobriskData::Lower4;
  case 0x6:
    return HobriskData::LowerOutOfRange;
  case 0x8:
    return HobriskData::NoLaser;
  default:
    return HobriskData::StrikeUnknown; // 0x5, 0x7, 0x9, 0xB
  }
}

bool Bit(std::uint16_t word, int bit)
{
  return (word >> bit) & 1;
}

} // namespace

void DecodeHobrisk(std::uint16_t heightWord, std::uint16_t statusWord, HobriskData& data)
{
  data.onLaser = !Bit(heightWord, 15);
  // 14 bits, bit 13 the sign; bit 14 is not part of the height.
  int tenths = heightWord & 0x3FFF;
  if (tenths & 0x2000)
    tenths -= 0x4000;
  data.height = tenths / 10000.0;
  data.strikePosition = StrikePosition((statusWord & 0xF000) >> 12);
  data.laserMode = (statusWord >> 8) & 0x3;
  data.buzzer = (statusWord >> 6) & 0x3;
  data.battery = statusWord & 0x3;
  data.lcdOn = Bit(statusWord, 5);
  data.ledOn = Bit(statusWord, 4);
  data.highAlert = Bit(statusWord, 3);
  data.batteryLow = Bit(statusWord, 2);
  data.backlightOn = Bit(statusWord, 11);
}

void CHobriskSensor::GetData(HobriskData& data)
{
  std::lock_guard hold(InterfaceLock());
  DecodeHobrisk(m_heightWord, m_statusWord, data);
  SetSensorInUse();
}

std::uint16_t CHobriskSensor::GetHeightWord() const
{
  std::lock_guard hold(InterfaceLock());
  return m_heightWord;
}

std::uint16_t CHobriskSensor::GetStatusWord() const
{
  std::lock_guard hold(InterfaceLock());
  return m_statusWord;
}

void CHobriskSensor::StoreWords(std::uint16_t heightWord, std::uint16_t statusWord)
{
  m_heightWord = heightWord;
  m_statusWord = statusWord;
}

} // namespace vendrak
