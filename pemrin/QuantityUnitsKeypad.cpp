// Typing a distance on the numeric keypad.
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"

// value changes only on IDOK; an emptied text then makes it GEO_UNSET, while any other way out
// leaves it alone.
bool CQuantityUnits::EditFloatQuantity(double& value, units_Type type)
{
  CNumericKeypad keypad(nullptr, 0.0, SW_HIDE, true, true, false);
  FormatFloatQuantity(value, keypad.m_text, QuantityPrecision(type), type, true);
  if (keypad.DoModal() != IDOK)
    return false;
  value = ParseFloatQuantity(keypad.m_text, type);
  return true;
}
