/*
 * Turns calibration points, station fields, almanac entries and 8-bit texts into packed file
 * fields and back. Each encoder writes its fields one after another without tags, so its decoder
 * must read the same types in the same order. A field added, dropped or moved on one side shifts
 * whatever follows it.
 */
#include "project/ControlRecords.h"

#include "morvath/RedUruvoformation.h"
#include "zentha/TextConversions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace designfile {

CString AnsiText(const std::uint8_t* bytes, std::size_t field)
{
  std::string text(reinterpret_cast<const char*>(bytes), field);
  // c_str() ends in a zero behind the copied bytes, so strlen stops even when the field holds
  // none: an 8-byte field full of letters gives 7 of them.
  text.resize(std::min(std::strlen(text.c_str()), field - 1));
  std::vector<wchar_t> wide(field + 1, 0);
  _char2tchar(text.c_str(), wide.data(), static_cast<int>(field + 1));
  return CString(wide.data());
}

void EncodeAnsi(Encoder& e, const CString& text, std::size_t field)
{
  const CString cut = text.GetLength() > int(field - 1) ? text.Left(int(field - 1)) : text;
  // Two bytes more than the limit passed to the conversion, all zero at first, so the text is
  // terminated when string_view looks for its end.
  std::vector<char> bytes(field + 1, 0);
  _tchar2char(cut.GetString(), bytes.data(), static_cast<int>(field - 1));
  e.Text8(std::string_view(bytes.data()), field);
}

void EncodeAlmanacEntry(Encoder& e, const gps_AlmanacData& a)
{
  e.I16(a.satellite);
  e.U16(a.health);
  e.F64(a.eccentricity);
  e.I32(a.timeOfAlmanac);
  e.F64(a.inclination);
  e.F64(a.rateOfRightAscension);
  e.F64(a.rootSemiMajorAxis);
  e.F64(a.longitudeOfNode);
  e.F64(a.argumentOfPerigee);
  e.F64(a.meanAnomaly);
  e.F64(a.clockBias);
  e.F64(a.clockDrift);
  e.I16(a.week);
}

gps_AlmanacData DecodeAlmanacEntry(Decoder& d)
{
  // One statement per field fixes the order of the reads; as arguments of a single call they could
  // run in any order.
  gps_AlmanacData a;
  a.satellite = d.I16();
  a.health = d.U16();
  a.eccentricity = d.F64();
  a.timeOfAlmanac = d.I32();
  a.inclination = d.F64();
  a.rateOfRightAscension = d.F64();
  a.rootSemiMajorAxis = d.F64();
  a.longitudeOfNode = d.F64();
  a.argumentOfPerigee = d.F64();
  a.meanAnomaly = d.F64();
  a.clockBias = d.F64();
  a.clockDrift = d.F64();
  a.week = d.I16();
  return a;
}

void EncodeStationSetUp(Encoder& e, const CSorvikTransmitterParams& s)
{
  e.I32(s.m_stationSetUp);
  e.I32(s.m_positionFromResection);
  e.I32(s.m_resectionQuality);
  e.F64(s.m_storedValue);
}

void DecodeStationSetUp(Decoder& d, CSorvikTransmitterParams& s)
{
  s.m_stationSetUp = d.I32();
  s.m_positionFromResection = d.I32();
  s.m_resectionQuality = d.I32();
  s.m_storedValue = d.F64();
}

void EncodeStationSurvey(Encoder& e, const CSorvikTransmitterParams& s)
{
  e.F64(s.m_latitude);
  e.F64(s.m_longitude);
  e.F64(s.m_height);
  e.F64(s.m_measuredHeight);
  for (const auto& row : s.m_calibrationTable)
    for (std::int16_t v : row)
      e.I16(v);
  e.U64(s.m_calibrationTime);
}

void DecodeStationSurvey(Decoder& d, CSorvikTransmitterParams& s)
{
  s.m_latitude = d.F64();
  s.m_longitude = d.F64();
  s.m_height = d.F64();
  s.m_measuredHeight = d.F64();
  for (auto& row : s.m_calibrationTable)
    for (std::int16_t& v : row)
      v = d.I16();
  s.m_calibrationTime = d.U64();
}

void EncodeCalibrationPoint(Encoder& e, const morvath_CalibrationPoint& p, const double (&triple)[3])
{
  e.Text16(CString(p.name), 33);
  e.Text16(CString(p.description), 65);
  for (double v : triple)
    e.F64(v);
  e.F64(p.local.north);
  e.F64(p.local.east);
  e.F64(p.local.elev);
  e.F64(p.hResidual);
  e.F64(p.vResidual);
  // The record's bytes add up to 66 + 130 for the texts, 24 + 24 for the triple and local
  // position, 16 for the residuals and 4 here: 264.
  e.U32(p.flags & ~CALPT_SELECTED);
}

void DecodeCalibrationValues(Decoder& d, morvath_CalibrationPoint& p, double (&triple)[3])
{
  // The caller must have read the two texts already, so that the decoder stands 196 bytes into the
  // point.
  for (double& v : triple)
    v = d.F64();
  p.local.north = d.F64();
  p.local.east = d.F64();
  p.local.elev = d.F64();
  p.hResidual = d.F64();
  p.vResidual = d.F64();
  p.flags = d.U32();
}

} // namespace designfile
