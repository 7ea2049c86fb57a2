/*
 * Splits a unit code into bit fields and uses them as indexes into constant word tables, joining
 * the chosen words into one text.
 */
#include "vesk/data/UnitText.h"

namespace qelv_vesk {

namespace {

struct Word {
  const wchar_t* full;
  const wchar_t* abbreviated;
};

constexpr Word kMetricUnits[] = {
    {L"millimeter", L"mm"}, {L"centimeter", L"cm"}, {L"meter", L"m"}, {L"kilometer", L"km"}};
constexpr Word kImperialUnits[] = {
    {L"thousandths", L"th"}, {L"inches", L"in"}, {L"feet", L"ft"}, {L"yards", L"yd"}, {L"miles", L"mi"}};
constexpr Word kHectare = {L"hectare", L"ha"};
constexpr Word kAcres = {L"acres", L"ac"};
// Indexed by the power field; the trailing spaces separate the word from the unit that follows it.
constexpr Word kPowerWords[] = {{L"", L""}, {L"square ", L"sq "}, {L"cubic ", L"cu "}};
constexpr const wchar_t* kSuperscripts[] = {L"", L"\u00B2", L"\u00B3"};
constexpr Word kRates[] = {{L" per millisecond", L"/ms"}, {L" per second", L"/sec"}, {L" per min", L"/min"},
                           {L" per hr", L"/hr"},          {L" per day", L"/day"},    {L" per week", L"/week"},
                           {L" per month", L"/month"},    {L" per year", L"/year"}};

} // namespace

std::wstring UnitToString(std::uint16_t unitCode, std::uint32_t flags)
{
  const unsigned length = unitCode & 0x0F;
  const bool area = (unitCode & 0x10) != 0;
  const unsigned power = (unitCode >> 5) & 0x03;
  const bool imperial = (unitCode & 0x80) != 0;
  const unsigned rate = (unitCode >> 8) & 0x07;
  // Guards the table lookups below: power 3 or a length past its table would read out of bounds.
  // An area code is held to the same limits, so 0x14 gives n/a but 0x94 gives acres.
  if (unitCode >= 2048 || power == 3 || length >= (imperial ? 5u : 4u))
    return L"n/a";

  const bool abbreviated = (flags & UnitText_Abbreviated) != 0;
  auto pick = [abbreviated](const Word& w) { return abbreviated ? w.abbreviated : w.full; };
  const Word& unit =
      area ? (imperial ? kAcres : kHectare) : (imperial ? kImperialUnits : kMetricUnits)[length];
  // Hectare and acres are already areas, so they take no power word.
  const unsigned shownPower = area ? 0 : power;

  std::wstring text;
  if (flags & UnitText_Superscript) {
    text = pick(unit);
    text += kSuperscripts[shownPower];
  } else {
    text = pick(kPowerWords[shownPower]);
    text += pick(unit);
  }
  // Every valid code gets a rate, even with zero rate bits: 0x342 gives "cubic meter per hr", 0x42
  // "cubic meter per millisecond".
  text += pick(kRates[rate]);
  if ((flags & UnitText_UpperCase) && !abbreviated)
    for (wchar_t& c : text)
      if (c >= L'a' && c <= L'z')
        c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

} // namespace qelv_vesk
