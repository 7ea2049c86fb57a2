// The fixed vocabulary of columns that a user-defined ASCII point, stakeout, template or code
// format may hold: each column kind has a number, a display name and the kinds of format that
// offer it, with conversions between lists of kinds and their comma-separated names or numbers.
#pragma once

#include "platform/brastel/QelvArray.h"
#include "platform/brastel/QelvString.h"

namespace IEAsciiFields {

// A column kind, 0 to 59.
enum EType : int {
  NAME = 0,
  LAT_NORTH = 1,
  LON_EAST = 2,
  HEIGHT = 3,
  HEIGHT_GEOID = 4,
  NOTES = 5,
  CODES = 6,
  CODES_AND_STRINGS = 7,
  CODES_AND_ATTRIBUTES = 8,
  FULL_CODES = 9,
  HRMS = 10,
  VRMS = 11,
  DATE = 12,
  TIME = 13,
  PDOP = 14,
  HDOP = 15,
  VDOP = 16,
  SOLUTION_TYPE = 17,
  GPS_SATELLITES = 18,
  GLONASS_SATELLITES = 19,
  STAKE_FIRST = 20,       // 20 to 40: stakeout report columns
  TEMPLATE_FIRST = 41,    // 41 to 51: road template segment columns
  CODE = 52,
  CODE_SEPARATOR = 53,
  CONTROL_CODE = 54,
  CONTROL_CODE_SEPARATOR = 55,
  CODE_STRING = 56,
  STRING_SEPARATOR = 57,
  NOTE = 58,
  NOTE_SEPARATOR = 59,
};

// A kind of format that offers columns.
enum EOwner : int {
  OWNER_POINTS_NOTES_CODES = 0,
  OWNER_POINTS = 1,
  OWNER_GNSS_POINTS = 2,
  OWNER_STAKEOUT = 3,
  OWNER_TEMPLATE = 4,
  OWNER_CODE_LIST = 5,
};

using TypeList = qelv_templ::CQelvArray<EType>;
using Text = qelv_text::CQelvStringT<wchar_t>;

Text FieldsToString(const TypeList& types);
Text TypesToString(const TypeList& types);
void StringToFields(const Text& text, TypeList& types, EOwner owner);
void StringToTypes(const Text& text, TypeList& types);
int FindTypeInArray(EType type, const TypeList& types);
bool IsArraysEqual(const TypeList& a, const TypeList& b);
void GetSupportedFieldsByOwner(TypeList& types, EOwner owner);

} // namespace IEAsciiFields
