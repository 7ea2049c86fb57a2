#include "pemrin/AsphaltCompactorQuantity.h"

namespace {

// A text of the library's string table, with its English text when no table provides it.
CString LibraryString(UINT id, const wchar_t* english)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = english;
  return text;
}

struct UnitEntry {
  int quantity;
  int unit;
  UINT nameId;
  const wchar_t* name;
  UINT symbolId; // 0: no symbol
  const wchar_t* symbol;
};

const UnitEntry kUnits[] = {
    {1, 1, 10118, L"Percent (%)", 10298, L"%"},
    {1, 2, 10279, L"MN/m", 10299, L"MN/m"},
    {1, 3, 10340, L"Unitless", 0, L""},
    {1, 4, 10341, L"MN/m^2", 10342, L"MN/m2"},
    {2, 1, 10277, L"Celsius (\u00b0C)", 10296, L"\u00b0C"},
    {2, 2, 10278, L"Fahrenheit (\u00b0F)", 10297, L"\u00b0F"},
    {3, 1, 10274, L"Kilometers/Hour (km/h)", 10293, L"km/h"},
    {3, 2, 10276, L"Metres/Second (m/s)", 10295, L"m/s"},
    {3, 3, 10275, L"Miles/Hour (mph)", 10294, L"mph"},
    {3, 4, 10343, L"Feet/Minute (ft/min)", 10344, L"ft/min"},
    {4, 1, 10280, L"Hertz (Hz)", 10300, L"Hz"},
    {4, 2, 10345, L"Vibration/Minute (VPM)", 10346, L"VPM"},
    {5, 1, 10281, L"Millimeters (mm)", 10301, L"mm"},
};

struct QuantityEntry {
  const wchar_t* xmlName;
  UINT displayId;
  const wchar_t* display;
};

const QuantityEntry kQuantities[] = {
    {L"Stiffness", 10302, L"ICMV"},      {L"Temperature", 10303, L"Temperature"},
    {L"Speed", 10304, L"Speed"},         {L"Frequency", 10305, L"Frequency"},
    {L"Amplitude", 10306, L"Amplitude"}, {L"Direction", 10307, L"Direction"},
    {L"PassCount", 10312, L"PassCount"},
};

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
  return LibraryString(entry.displayId, entry.display);
}

CString UnitText(int quantity, int unit, bool symbol)
{
  for (const UnitEntry& entry : kUnits) {
    if (entry.quantity != quantity || entry.unit != unit)
      continue;
    if (symbol)
      return entry.symbolId ? LibraryString(entry.symbolId, entry.symbol) : CString();
    return LibraryString(entry.nameId, entry.name);
  }
  return CString();
}

bool Convert(int quantity, int from, int to, double value, double& out, bool relative)
{
  if (from == 0 || to == 0)
    return false;
  if (from == to) {
    out = value;
    return true;
  }
  switch (quantity) {
  case 2:
    return ConvertTemperature(from, to, value, out, relative);
  case 3: {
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
  return forward ? LibraryString(10308, L"Forward") : LibraryString(10309, L"Reverse");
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
