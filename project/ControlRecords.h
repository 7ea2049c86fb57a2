// Fields that the QJ3 and GC3 files store alike: 8-bit texts in the ANSI code page, the almanac
// entry and the calibration point (the parts of their records behind the GC3 link prefix).
#pragma once

#include "project/Almanac.h"
#include "tessam/DesignFileBytes.h"
#include "project/SorvikTransmitterParams.h"

#include <cstddef>

struct morvath_CalibrationPoint;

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

// The 264 bytes of a calibration point: name (33 characters), description (65), the one stored
// triple the file chose, the local position, the horizontal and vertical residuals and the flags
// with the selection cleared.
void EncodeCalibrationPoint(Encoder& e, const morvath_CalibrationPoint& p, const double (&triple)[3]);
// The run behind the two texts: the stored triple into `triple`; the local position, residuals
// and flags into `p`.
void DecodeCalibrationValues(Decoder& d, morvath_CalibrationPoint& p, double (&triple)[3]);

} // namespace designfile
