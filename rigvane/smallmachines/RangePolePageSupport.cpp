#include "rigvane/smallmachines/RangePolePageSupport.h"

#include "pemrin/ComboBox.h"
#include "pemrin/QuantityUnits.h"

#include <array>

namespace rangepole_pages {

namespace {
struct Reflector {
  UINT text;
  DWORD type;
};
constexpr std::array<Reflector, 3> kReflectors{{{14391, 0}, {13340, 1}, {13341, 3}}};
} // namespace

void FillReflectorCombo(VU21ComboBox& combo)
{
  combo.ResetContent();
  for (const Reflector& r : kReflectors)
    combo.AddString(Text(r.text), 0, r.type);
}

void SelectReflector(VU21ComboBox& combo, int type)
{
  combo.SetCurSel(type == 0 || type == 1 ? type : 2);
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

CString OffsetRangeMessage(UINT textId, bool asLength)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t limit[64] = {};
  if (asLength)
    units->FormatLength(kMaxPrismConstant, units->LengthPrecision(), limit, 64);
  else
    units->FormatHDistance(kMaxPrismConstant, units->HDistPrecision(), limit, 64);
  CString message;
  message.Format(Text(textId), limit, limit);
  return message;
}

} // namespace rangepole_pages
