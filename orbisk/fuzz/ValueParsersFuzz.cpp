// Fuzz target for the value parsers and number readers: any bytes, read as little-endian UTF-16
// code units (an odd last byte and lone surrogates included), go through every text-taking helper;
// each must give a defined result and never touch memory it does not own.
//
// Built with -DVELMORA_FUZZ=ON; run as `valueparsers_fuzz corpus/orbisk-valueparsers/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus orbisk_tests`.
#include "orbisk/ieObjects/IEAsciiFields.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/TStringA.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace IEUtils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  const std::uint8_t selector = data[0];
  std::wstring wide;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    wide.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  const Text text(wide.c_str(), static_cast<int>(wide.size()));
  const wchar_t delimiter = wide.empty() ? L',' : wide[0];

  TextList values;
  ParseValues(text, values, delimiter, Text(L"|"), (selector & 1) != 0);
  values.RemoveAll();
  ParseValuesInQuotes(text, values, (selector & 2) ? L' ' : delimiter, (selector & 4) != 0);
  for (Text& value : values)
    RemoveBorderQuotes(value);
  values.RemoveAll();
  ParseValuesForSIMAFormat(text, values, 0, Text());

  double value = 0;
  StringToDouble(text, value);
  StringToInt(text);
  bool ok = false;
  const ECOORDS_STYLE style = static_cast<ECOORDS_STYLE>(selector % 7);
  const double coords = StringByStyleToCoords(style, text, ok);
  CoordsByStyleToString(style, coords, (selector >> 3) % 14 - 1);
  StringByStyleToDist(static_cast<EDIST_UNITS>(selector % 8), text, ok);
  StringByStyleToAngle(static_cast<EANGLE_UNITS>(selector % 6), text);
  Text exp;
  DoubleToString_WithExp(value, exp);
  TRUNC(value);
  Deg2DDDMMSS(value, selector % 16);
  DDDMMSS2Deg(value);
  Meter2FFFII(value, selector & 1);
  FFFII2Meter(value, selector & 2);

  Text copy = text;
  RemoveUnnecessaryDelimiters(copy, delimiter);
  GetReportString(L' ', selector % 40, selector & 8, text);
  IsValidName(text);
  IsValidCodeName(text);
  IsValidFileName(text);
  ExtractFileNameWithoutExtFromPathName(text);
  CreateFileName(text, text, selector & 16);

  char buffer[16];
  String2char(text, buffer, selector, sizeof buffer);
  CString2ASCII(text, buffer, selector, sizeof buffer);
  int rest = 0;
  Text cut = text;
  StrExtractToFitMBCSBytes(cut, selector % 32, rest);
  TStringA bytes;
  bytes.Add(text);
  TStringA head;
  bytes.Extract(head, selector % 20);

  IEAsciiFields::TypeList kinds;
  IEAsciiFields::StringToFields(text, kinds, static_cast<IEAsciiFields::EOwner>(selector % 7));
  IEAsciiFields::StringToTypes(text, kinds);
  IEAsciiFields::FieldsToString(kinds);
  return 0;
}
