// Fields that the QJ3 and GC3 files store alike: 8-bit texts in the ANSI code page and the
// almanac entry (the part of its record behind the GC3 link prefix).
#pragma once

#include "project/Almanac.h"
#include "tessam/DesignFileBytes.h"
#include "project/SorvikTransmitterParams.h"

#include <cstddef>

namespace designfile {

// The text of an 8-bit field of `field` bytes: at most field - 1 bytes, up to the first zero.
CString AnsiText(const std::uint8_t* bytes, std::size_t field);
// Wide text to the ANSI code page in a field of `field` bytes (at most field - 1 of text). The
// text is cut to the field first, so a long name is kept cut rather than lost.
void EncodeAnsi(Encoder& e, const CString& text, std::size_t field);

// The 82 bytes of an almanac entry: satellite, health, orbit, clock and week.
void EncodeAlmanacEntry(Encoder& e, const gps_AlmanacData& a);
gps_AlmanacData DecodeAlmanacEntry(Decoder& d);

// Runs of a transmitter station's fields that both files keep in this order: the set-up run (set
// up, position from resection, resection quality, stored value; 20 bytes) and the survey run
// (latitude, longitude, height, measured height, calibration table, calibration time; 120 bytes).
void EncodeStationSetUp(Encoder& e, const CSorvikTransmitterParams& s);
void DecodeStationSetUp(Decoder& d, CSorvikTransmitterParams& s);
void EncodeStationSurvey(Encoder& e, const CSorvikTransmitterParams& s);
void DecodeStationSurvey(Decoder& d, CSorvikTransmitterParams& s);

} // namespace designfile
