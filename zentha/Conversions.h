// Small conversions used across the suite: angles to and from degrees, minutes and seconds,
// metres to and from US survey feet and inches, calendar dates to and from Modified Julian Day
// and GPS week and second, byte order, random numbers and the string-id replacement table.
// Epoch time (milliseconds since 1970-01-01 UTC) is in EpochTime.h, text between the ANSI code
// page and wide characters in TextConversions.h.
#pragma once

#include "platform/base/WinTypes.h"

// --- Angles ---

// deg * pi / 180.
double _degtorad(double deg);
// Splits an angle into unsigned degrees, minutes and seconds and a sign. Values just below a
// whole second round up to it rather than splitting into 59.999... seconds.
void _radtodms(double rad, int* deg, int* min, double* sec, bool* positive);
// (|deg| + min/60 + sec/3600) in radians, negated when deg < 0: the sign travels in the degrees
// only, so an angle under one degree cannot be negative.
void _dmstorad(int deg, int min, double sec, double* out);
// As geo_normalised_bearing but for every magnitude: GEO_UNSET and non-finite values come back
// unchanged, everything else is brought into [0, 2*pi).
double _normalisedbearing(double a);
// n!, 0! = 1; infinity once the result exceeds the range of a double.
double factorial(ULONG n);

// --- Lengths (US survey foot, 1200/3937 m) ---

// Metres to feet, whole inches and a fraction of an inch with the denominator (0 for whole
// inches); the fraction is reduced, and a rounding that carries into the next inch does so.
void _mtoftin(double metres, int denom, bool* positive, int* feet, int* inches, int* numer, int* denom_out);
// Feet, inches and a fraction (denom 0: none) to metres; the sign travels in the feet.
void _ftintom(int feet, double inches, int numer, int denom, double* out);

// --- Calendar and GPS time ---

// Modified Julian Day of a Gregorian date (month 1 to 12).
ULONG _greg2mjd(USHORT year, USHORT month, USHORT day);
// The date of a Modified Julian Day and its day of the week (0 = Sunday).
void _mjd2greg(ULONG mjd, USHORT& year, USHORT& month, USHORT& day, USHORT& weekday);
// GPS week and second of week of a day and a second of that day. Days before the GPS epoch
// (1980-01-06, MJD 44244) give week 0 and a negative second of week.
void _mjd2gps(ULONG mjd, double secOfDay, USHORT& week, double& secOfWeek);
// Modified Julian Day (with the fraction of the day) of a GPS week and second.
double _gps2mjd(USHORT week, double secOfWeek);

// --- Random numbers and bytes ---

// A pseudo-random number in [0, 65535), reseeding the generator whenever the tick count moved.
USHORT _random_uint16();
// Reverses the order of len bytes in place.
void _reversebytes(void* buf, ULONG len);

// --- String-id replacement ---

// Appends a pair to the table; pairs beyond 1000 are ignored.
void _REPLACE_LOAD(UINT from, UINT to);
// Switches replacement on or off (off at start).
void _REPLACE_FLAG(bool on);
// With replacement on, the `to` of the first pair whose `from` is id; otherwise id.
UINT _REPLACE(UINT id);
// Frees and empties the table.
void _REPLACE_CLEANUP();
