/*
 * Turns quantity and unit numbers into names, symbols, converted values and formatted text. The
 * compile-time traits pass their quantity number to the functions in pemrin_compactor, which look
 * it up in two constant tables; display texts are fetched by string ID at each call, while XML
 * names are literals. Convert picks the arithmetic by quantity. Name lookups answer an unknown
 * number with an empty string.
 */
#include "pemrin/AsphaltCompactorQuantity.h"

#include "pemrin/PemrinStrings.h"

namespace {

struct UnitEntry {
  int quantity;
  int unit;
  UINT nameId;
  UINT symbolId; // 0: no symbol
};

// Searched by the pair of quantity and unit, so the order of the rows is free; if a pair stood
// twice, the first would win. Quantities 6 and 7 have no rows and so no unit texts.
const UnitEntry kUnits[] = {
    {1, 1, 10118, 10298}, {1, 2, 10279, 10299}, {1, 3, 10340, 0},     {1, 4, 10341, 10342},
    {2, 1, 10277, 10296}, {2, 2, 10278, 10297}, {3, 1, 10274, 10293}, {3, 2, 10276, 10295},
    {3, 3, 10275, 10294}, {3, 4, 10343, 10344}, {4, 1, 10280, 10300}, {4, 2, 10345, 10346},
    {5, 1, 10281, 10301},
};

struct QuantityEntry {
  const wchar_t* xmlName;
  UINT displayId;
};

// Indexed with quantity - 1, so the rows must keep the order of AsphaltCompactorQuantity, and the
// limit 7 in the functions below must follow the table's length.
const QuantityEntry kQuantities[] = {
    {L"Stiffness", 10302}, {L"Temperature", 10303}, {L"Speed", 10304},     {L"Frequency", 10305},
    {L"Amplitude", 10306}, {L"Direction", 10307},   {L"PassCount", 10312},
};

// First half of a speed conversion: 36 km/h gives 36 * 1000 / 3600 = 10 m/s. An unknown unit
// returns false and leaves out unwritten.
bool SpeedToMetresPerSecond(int unit, double value, double& out)
{
  switch (unit) {
  case 1:
    out = value * 1000.0 / 3600.0;
    return true;
  case 2:
    out = value;
    return true;
  case 3:
    out = value * 1609.0 / 3600.0;
    return true; // a mile taken as 1609 m
  case 4:
    out = value / 196.850394;
    return true;
  default:
    return false;
  }
}

// Inverts the factors of SpeedToMetresPerSecond; changing one side alone would make a value drift
// when converted there and back.
bool SpeedFromMetresPerSecond(int unit, double value, double& out)
{
  switch (unit) {
  case 1:
    out = value * 3600.0 / 1000.0;
    return true;
  case 2:
    out = value;
    return true;
  case 3:
    out = value * 3600.0 / 1609.0;
    return true;
  case 4:
    out = value * 196.850394;
    return true;
  default:
    return false;
  }
}

// An absolute 50 degrees Fahrenheit gives (50 - 32) * 5 / 9 = 10 Celsius; a difference of 18
// degrees also gives 10, because the offset of 32 cancels out in a difference.
bool ConvertTemperature(int from, int to, double value, double& out, bool relative)
{
  if (from == 2 && to == 1) {
    out = relative ? value * 5.0 / 9.0 : (value - 32.0) * 5.0 / 9.0;
    return true;
  }
  if (from == 1 && to == 2) {
    out = relative ? value * 9.0 / 5.0 : value * 9.0 / 5.0 + 32.0;
    return true;
  }
  return false;
}

bool ConvertFrequency(int from, int to, double value, double& out)
{
  if (from == 2 && to == 1) {
    out = value / 60.0;
    return true;
  }
  if (from == 1 && to == 2) {
    out = value * 60.0;
    return true;
  }
  return false;
}

} // namespace

namespace pemrin_compactor {

CString XmlName(int quantity)
{
  return quantity >= 1 && quantity <= 7 ? CString(kQuantities[quantity - 1].xmlName) : CString();
}

CString DisplayName(int quantity)
{
  if (quantity < 1 || quantity > 7)
    return CString();
  const QuantityEntry& entry = kQuantities[quantity - 1];
  return PemrinString(entry.displayId);
}

CString UnitText(int quantity, int unit, bool symbol)
{
  for (const UnitEntry& entry : kUnits) {
    if (entry.quantity != quantity || entry.unit != unit)
      continue;
    if (symbol)
      return entry.symbolId ? PemrinString(entry.symbolId) : CString();
    return PemrinString(entry.nameId);
  }
  return CString();
}

bool Convert(int quantity, int from, int to, double value, double& out, bool relative)
{
  // Tested before the equality below, so converting from no unit to no unit fails too.
  if (from == 0 || to == 0)
    return false;
  // Equal units succeed for every quantity, stiffness and amplitude included, and the value is
  // copied without rounding.
  if (from == to) {
    out = value;
    return true;
  }
  switch (quantity) {
  case 2:
    return ConvertTemperature(from, to, value, out, relative);
  case 3: {
    // Local results keep the caller's out untouched until both halves have succeeded.
    double metresPerSecond = 0.0, result = 0.0;
    if (!SpeedToMetresPerSecond(from, value, metresPerSecond) ||
        !SpeedFromMetresPerSecond(to, metresPerSecond, result))
      return false;
    out = result;
    return true;
  }
  case 4:
    return ConvertFrequency(from, to, value, out);
  default:
    return false; // stiffness and amplitude units do not convert into each other
  }
}

CString Format(int quantity, int unit, double value, int decimals)
{
  if (unit == 0)
    return CString();
  // Stiffness unit 3 has no symbol, so 12.34 with one decimal becomes plain 12.3 without a
  // trailing space.
  CString symbol = UnitText(quantity, unit, true);
  CString text;
  if (symbol.IsEmpty())
    text.Format(L"%.*f", decimals, value);
  else
    text.Format(L"%.*f %s", decimals, value, symbol.GetString());
  return text;
}

} // namespace pemrin_compactor

CString AsphaltCompactorQuantityTraits<ACQ_DIRECTION>::format(bool forward)
{
  return PemrinString(forward ? 10308 : 10309);
}

CString AsphaltCompactorQuantityTraits<ACQ_PASS_COUNT>::format(unsigned int count)
{
  CString text;
  text.Format(L"%u", count);
  return text;
}

AsphaltCompactorQuantity AsphaltCompactorQuantityFactory::XmlNameToEnum(const CString& name)
{
  for (int quantity = 1; quantity <= 7; ++quantity)
    if (name == kQuantities[quantity - 1].xmlName)
      return static_cast<AsphaltCompactorQuantity>(quantity);
  return ACQ_NONE;
}

AsphaltCompactorQuantity
AsphaltCompactorQuantityFactory::XmlEntryToEnum(const std::pair<CString, bool>& entry)
{
  return entry.second ? XmlNameToEnum(entry.first) : ACQ_NONE;
}
