// The restriction word each radio type gives for a fitted antenna: the base rules and the
// types' own rules, with the antenna groups they name kept as data.
#include "dovrel/radio/RadioTypes.h"

#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "zentha/PlatformInfo.h"

#include <initializer_list>

namespace {

using namespace radio_restriction;
using Group = std::initializer_list<const wchar_t*>;

const Group kGroupA = {L"Halvex Wanbrel", L"Halvex Gantrell", L"Mirelo Vimbrel"};
const Group kGroupB = {L"Halvex Lunvast", L"Halvex Drosvel+", L"Halvex Wanbrel", L"Halvex Gantrell",
                       L"Mirelo Vimbrel", L"Mirelo Norbisk",  L"Halvex Brevolt"};
const Group kGroupC = {L"Halvex Dremo",         L"Halvex Brenvask",  L"Halvex Brenvask Sorvik",
                       L"Halvex Tulmira",       L"Halvex Tulmira Sorvik", L"Halvex Oskvelt",
                       L"Halvex Esvoran",       L"Halvex Esvoran Sorvik", L"Halvex Mornavik",
                       L"Halvex Mornavik Sorvik", L"Halvex Quibrel", L"Halvex Quibrel Sorvik",
                       L"Halvex Ulvesk",        L"Halvex Ulvesk Sorvik"};
const Group kGroupD = {L"Halvex Cimbrel",   L"Halvex Narvost",     L"Halvex Lembrisk",  L"Halvex Cimbrel Sorvik",
                       L"Halvex Tornavel",  L"Halvex Isvandro",    L"Halvex Rambrel",   L"Halvex Obvenko",
                       L"Halvex Sivrano A", L"Halvex Sivrano B",   L"Halvex Pallix",    L"Halvex Pallix3 UHF",
                       L"Halvex Geodetic 3", L"Halvex Subrel",     L"Halvex Wemvart",   L"Halvex Wemvart Dome",
                       L"Halvex Yostrel",   L"Halvex Yostrel Dome", L"Halvex Brundel",  L"Halvex Esmarel",
                       L"Halvex Gelvorn",   L"Halvex Yeltrask",    L"Halvex Yeltrask Dome"};
const Group kGroupE = {L"Halvex Ivrosk", L"Halvex Zandrel", L"Halvex Zandrel Bemrold", L"Halvex Ustovin",
                       L"Halvex Ustovin Bemrold"};
// The receiver family the internal UHF radio fits.
const Group kInternalUHFFamily = {L"Halvex Dremo",    L"Halvex Oskvelt",         L"Halvex Esvoran",
                                  L"Halvex Esvoran Sorvik", L"Halvex Mornavik",   L"Halvex Mornavik Sorvik",
                                  L"Halvex Ulvesk",   L"Halvex Ulvesk Sorvik",   L"Halvex Quibrel",
                                  L"Halvex Quibrel Sorvik", L"Halvex Brenvask",   L"Halvex Brenvask Sorvik",
                                  L"Halvex Tulmira",  L"Halvex Tulmira Sorvik"};
const Group kTervascAntennas = {L"Halvex Lunvast", L"Halvex Wanbrel", L"Mirelo Vimbrel", L"Halvex Gantrell",
                                L"Mirelo Norbisk", L"Halvex Hesnorv", L"Halvex Brevolt"};

bool In(const CString& id, const Group& group)
{
  for (const wchar_t* name : group)
    if (id == name)
      return true;
  return false;
}

WORD DirectNetwork(WORD base, const CString& id, XMLGNSSRadio& prefs)
{
  prefs.BaudRate = 115200;
  WORD word = base | kBaudFixed;
  if (id == L"Halvex Ivrosk") {
    prefs.ComPortNum = 3;
    return word | kPortFixed;
  }
  if (id == L"Halvex Zandrel" || id == L"Halvex Zandrel Bemrold") {
    prefs.ComPortNum = 2;
    return word | kPortFixed;
  }
  if (In(id, kGroupC)) {
    prefs.ComPortNum = 2;
    return word;
  }
  if (In(id, kGroupB)) {
    prefs.ComPortNum = In(id, kGroupA) ? 11 : 3;
    prefs.CorrectionType = L"RTCM30";
    return static_cast<WORD>((word & ~kNotUsable) | kPortFixed | kFormatFixed);
  }
  if (id == L"Halvex Pomvera" || id == L"Halvex PomveraF")
    return static_cast<WORD>((word & ~kNotUsable) | kPortFixed);
  // Model code 11 never has the built-in RTK today (that is code 7 alone); the rule is kept.
  if (_handheldVersion() == 11 && _handheldCanHaveInBuildHalvexRTK() &&
      (id == L"Halvex Cimbrel" || id == L"Halvex Narvost" || id == L"Halvex Gelvorn"))
    return static_cast<WORD>(word & ~kNotUsable);
  if (word & kPortFixed)
    return word;
  prefs.ComPortNum = 11;
  return word | kPortFixed;
}

} // namespace

WORD CTabledRadio::Restrictions(const CString& id, XMLGNSSRadio& prefs)
{
  using radio_types::Restriction;
  const WORD base = BaseRestrictions(id, prefs);
  switch (m_type.restriction) {
  case Restriction::Base:
    return base;
  case Restriction::Without8:
    return static_cast<WORD>(base & ~kNotUsable);
  case Restriction::With8:
    return base | kNotUsable;
  case Restriction::InternalUHF:
    return In(id, kInternalUHFFamily) ? base : static_cast<WORD>(base | kNotUsable);
  case Restriction::DigitalProfile:
    if (!In(id, kGroupA))
      return base;
    prefs.ComPortNum = 2;
    prefs.BaudRate = 115200;
    return static_cast<WORD>((base & ~kNotUsable) | kPortFixed | kBaudFixed);
  case Restriction::Drelvin: {
    WORD word = base | kNotUsable;
    if (In(id, kGroupA)) {
      word = static_cast<WORD>((word & ~kNotUsable) | kPortFixed | kBaudFixed);
      prefs.ComPortNum = 4;
      prefs.BaudRate = 115200;
    }
    if (In(id, kGroupD))
      word = static_cast<WORD>(word & ~kNotUsable);
    return word;
  }
  case Restriction::TarvelloDirect: {
    prefs.BaudRate = 115200;
    WORD word = base | kBaudFixed;
    if (In(id, kGroupE)) {
      prefs.ComPortNum = 1;
      word |= kPortFixed;
    }
    return word;
  }
  case Restriction::DirectNetwork:
    return DirectNetwork(base, id, prefs);
  case Restriction::Cinterion:
    if (id != L"Halvex Lunvast" && !In(id, kGroupA))
      return base;
    prefs.BaudRate = 115200;
    prefs.ComPortNum = (id == L"Halvex Wanbrel" || id == L"Halvex Gantrell") ? 2 : 3;
    return static_cast<WORD>((base & ~kNotUsable) | kPortFixed | kBaudFixed);
  case Restriction::Alinco2:
    return In(id, kGroupA) ? static_cast<WORD>(base & ~kNotUsable) : base;
  case Restriction::BTTervasc:
    if (!In(id, kTervascAntennas))
      return base | kNotUsable;
    prefs.ComPortNum = 1;
    prefs.BaudRate = 115200;
    prefs.CorrectionType = L"RTCM30";
    return static_cast<WORD>((base & ~kNotUsable) | kPortFixed | kBaudFixed | kFormatFixed);
  }
  return base;
}
