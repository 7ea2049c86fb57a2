// Helpers shared by every reader and writer of outside formats: numbers to text and back
// (the same whatever the process locale), angles, distances and coordinates in the units and
// styles of field data, value lists cut from lines, names, report columns, file names, 8-bit
// text and a few plane-geometry formulas. The functions keep no state.
#pragma once

#include "orbisk/ieObjects/IEUnits.h"
#include "platform/base/WinTypes.h"
#include "platform/brastel/QelvArray.h"
#include "platform/brastel/QelvString.h"

#include <cstddef>

namespace IEUtils {

using Text = qelv_text::CQelvStringT<wchar_t>;
using TextList = qelv_templ::CQelvArray<Text>;

// Text forms of a latitude, longitude or plane value.
enum ECOORDS_STYLE : int {
  COORDS_DECIMAL = 0,      // decimal value, 12 digits by default
  COORDS_DDDMMSS_PACKED = 1, // DDD.MMSS..., 12 digits
  COORDS_DDDMMSS_S = 2,    // DDDMMSS.s..., 9 digits
  COORDS_DDD_MM_SS = 3,    // DDD MM SS.s..., 9 digits
  COORDS_DDDMMSS_WHOLE = 4, // DDDMMSS, whole seconds
  COORDS_DECIMAL_ZERO = 5, // decimal value, magnitudes below 0.0001 written as 0; 3 digits
};

// Kinds a folder listing returns (a bit set).
enum EFindFolder : int {
  FIND_FILES = 1,
  FIND_FOLDERS = 2,
};

// Numbers.
bool StringToDouble(const Text& text, double& value, bool unused = false);
double StringToDouble(const Text& text, bool unused = false);
int StringToInt(const Text& text);
Text IntToString(int value);
Text DoubleToString(double value, int digits);
bool DoubleToString_WithExp(double value, Text& out);
bool IsValidDecimalNumber(const Text& text);
bool IsValidInteger(const Text& text);
int TRUNC(double value);
double dNearInt(double value);
double CutValue(double value, int n);
bool IsOdd(int n);
bool IsInBorders(double value, double low, double high);
double getElevationOnLine(double x1, double z1, double x2, double z2, double x);
DWORD ConvertToFlag(DWORD n);

// Angles (degrees in and out unless named otherwise).
double ModDeg360(double degrees, bool positive);
double Deg2Rad(double degrees);
double Deg2Grad(double degrees);
double Deg2Mil(double degrees);
double Deg2DDDMMSS(double degrees, int digits);
double DDDMMSS2Deg(double packed);
double AngleToDecDeg(double value, EANGLE_UNITS unit);
Text AngleByStyleToString(EANGLE_UNITS unit, double degrees, int digits);
double StringByStyleToAngle(EANGLE_UNITS unit, const Text& text);

// Distances (metres inside the model).
double ToMetersFactor(double value, EDIST_UNITS unit);
double FromMetersFactor(double value, EDIST_UNITS unit);
double FFFII2Meter(double feetInchesEighths, bool usSurveyFoot);
double Meter2FFFII(double meters, bool usSurveyFoot);
double StringByStyleToDist(EDIST_UNITS unit, const Text& text);
double StringByStyleToDist(EDIST_UNITS unit, const Text& text, bool& ok);
Text DistByStyleToString(EDIST_UNITS unit, double meters, int digits);

// Coordinates; digits -1 takes the style's default.
Text CoordsByStyleToString(ECOORDS_STYLE style, double value, int digits);
double StringByStyleToCoords(ECOORDS_STYLE style, const Text& text, bool& ok);

// Weather.
double FromCelsius(double value, ETEMPERATURE_UNITS unit);
double FromHPA(double value, EPRESSURE_UNITS unit);

// Plane geometry; points are two doubles.
double DTT(const double* a, const double* b);
double CTT(const double* a, const double* b);
bool ArcBy3Points(const double* p1, const double* p2, const double* p3, double* centre, double& radius,
                  double& startDirection, double& endDirection);

// Text and value lists.
void RemoveBorderQuotes(Text& text);
void RemoveUnnecessaryDelimiters(Text& text, wchar_t delimiter);
Text GetStringOfSpaces(int count);
Text StringArrayToString(const TextList& values);
bool IsStringInStringArray(const TextList& values, const Text& text);
bool ParseValues(const Text& line, TextList& values, wchar_t delimiter, Text refused, bool skipEmpty);
void ParseValuesInQuotes(const Text& line, TextList& values, wchar_t delimiter, bool allowLeadingDelimiter);
bool ParseValuesForAPAFormat(const Text& line, TextList& values, char unused1, Text unused2);
bool ParseValuesForSIMAFormat(const Text& line, TextList& values, char unused1, Text unused2);
Text GetReportString(wchar_t fill, int width, bool rightAligned, const Text& text);

// Names.
bool CheckName(const Text& name);
bool IsValidName(const Text& name);
bool IsValidCodeName(const Text& name);
bool IsValidFileName(const Text& name);
bool IsAdmisiblePointNameCharacter(wchar_t c);
bool IsAdmisibleCodeNameCharacter(wchar_t c);

// File names (the separator is the backslash).
int GetFileExtStart(const Text& path);
Text ExtractPathNameWithoutExtFromPathName(const Text& path);
Text ExtractFileNameWithoutExtFromPathName(const Text& path);
Text CreateNameFromFile(const Text& path);
Text GetNameFromFileName(const Text& path);
int IsDots(const wchar_t* name);
Text CreateFileName(const Text& base, const Text& name, bool baseIsFolder);

// 8-bit text in the system's ANSI code page. The conversions into a caller's buffer take its
// size in bytes and never write past it; the text is cut to fit and always terminated (a
// size of 0 writes nothing).
Text MakeAfxString(const char* text);
void ts_wchar2tchar(const wchar_t* source, wchar_t* target, std::size_t targetSize);
void ts_tchar2wchar(const wchar_t* source, wchar_t* target, std::size_t targetSize);
void ts_tchar2char(const wchar_t* source, char* target, std::size_t targetSize);
void String2char(const Text& text, char* target, int count, std::size_t targetSize);
void CString2ASCII(const Text& text, char* target, int count, std::size_t targetSize);
int GetMBCSLength(const Text& text);
Text StrExtractToFitMBCSBytes(Text& text, int bytes, int& rest);
char* AllocateMBCString(const Text& text);
void DeAllocMBCString(char* text);

} // namespace IEUtils
