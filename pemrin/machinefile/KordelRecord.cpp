// Machine-file records of controllers that carry a communications link in their "ControlInterface"
// element: the Kordel control-box system (with its differential-gain table) and the ASCII output
// of machine positions.
#include "pemrin/machinefile/ControllerSupport.h"

namespace rm = machinefile_removal;
namespace mc = machinefile_controller;
using machinefile_fields::Read;

namespace {

constexpr auto kOffsetFields = [](auto& r, auto&& f) {
  f(L"CrossSlopeOffset", r.CrossSlopeOffset, Read::Required);
  f(L"MainSlopeOffset", r.MainSlopeOffset, Read::Required);
  f(L"BladeMainSlopeOffset", r.BladeMainSlopeOffset, Read::Optional);
  f(L"RotationOffset", r.RotationOffset, Read::Optional);
};

constexpr auto kValveFields = [](auto& r, auto&& f) {
  f(L"LeftRaiseElevationValveOffset", r.LeftRaiseElevationValveOffset, Read::Required);
  f(L"LeftLowerElevationValveOffset", r.LeftLowerElevationValveOffset, Read::Required);
  f(L"RightRaiseElevationValveOffset", r.RightRaiseElevationValveOffset, Read::Required);
  f(L"RightLowerElevationValveOffset", r.RightLowerElevationValveOffset, Read::Required);
  f(L"LeftSideShiftValveOffset", r.LeftSideShiftValveOffset, Read::Optional);
  f(L"RightSideShiftValveOffset", r.RightSideShiftValveOffset, Read::Optional);
  f(L"RaiseElevationValveGain", r.RaiseElevationValveGain, Read::Required);
  f(L"LowerElevationValveGain", r.LowerElevationValveGain, Read::Required);
  f(L"SlopeValveGain", r.SlopeValveGain, Read::Required);
  f(L"LeftSideShiftValveGain", r.LeftSideShiftValveGain, Read::Optional);
  f(L"RightSideShiftValveGain", r.RightSideShiftValveGain, Read::Optional);
};

constexpr auto kDriverFields = [](auto& r, auto&& f) {
  f(L"LeftValveType", r.LeftValveType, Read::Required);
  f(L"LeftValveDrive", r.LeftValveDrive, Read::Required);
  f(L"LeftValvePWMFrequency", r.LeftValvePWMFrequency, Read::Required);
  f(L"LeftDither", r.LeftDither, Read::Required);
  f(L"LeftValveDitherFrequency", r.LeftValveDitherFrequency, Read::Required);
  f(L"LeftValveMaxCurrent", r.LeftValveMaxCurrent, Read::Required);
  f(L"LeftValveHysteresis", r.LeftValveHysteresis, Read::Required);
  f(L"RightValveType", r.RightValveType, Read::Required);
  f(L"RightValveDrive", r.RightValveDrive, Read::Required);
  f(L"RightValvePWMFrequency", r.RightValvePWMFrequency, Read::Required);
  f(L"RightDither", r.RightDither, Read::Required);
  f(L"RightValveDitherFrequency", r.RightValveDitherFrequency, Read::Required);
  f(L"RightValveMaxCurrent", r.RightValveMaxCurrent, Read::Required);
  f(L"RightValveHysteresis", r.RightValveHysteresis, Read::Required);
};

constexpr auto kTuningFields = [](auto& r, auto&& f) {
  f(L"JoystickElevNull", r.JoystickElevNull, Read::Required);
  f(L"JoystickTiltNull", r.JoystickTiltNull, Read::Required);
  f(L"ElevationDeadband", r.ElevationDeadband, Read::Required);
  f(L"SmartLink", r.SmartLink, Read::Required);
  f(L"BladeTimeConstant", r.BladeTimeConstant, Read::Required);
  f(L"MainfallCutout", r.MainfallCutout, Read::Required);
  f(L"ValveBoostAmplitude", r.ValveBoostAmplitude, Read::Required);
  f(L"ValveBoostDuration", r.ValveBoostDuration, Read::Required);
  f(L"ValveBoostAmplitudeSlope", r.ValveBoostAmplitudeSlope, Read::Required);
  f(L"ValveBoostDurationSlope", r.ValveBoostDurationSlope, Read::Required);
  f(L"BoostRaiseOnly", r.BoostRaiseOnly, Read::Required);
};

constexpr auto kSwitchFields = [](auto& r, auto&& f) {
  f(L"SwitchConfiguration", r.SwitchConfiguration, Read::Required);
};

constexpr auto kAverageFields = [](auto& r, auto&& f) {
  f(L"LeftAverage", r.LeftAverage, Read::Required);
  f(L"RightAverage", r.RightAverage, Read::Required);
  f(L"WorkingWindow", r.WorkingWindow, Read::Optional);
  f(L"SideShiftAutoEnable", r.SideShiftAutoEnable, Read::Optional);
};

// Storage order.
constexpr auto kKordelFields = [](auto& r, auto&& f) {
  kOffsetFields(r, f);
  kValveFields(r, f);
  kDriverFields(r, f);
  kTuningFields(r, f);
  kSwitchFields(r, f);
  kAverageFields(r, f);
};

// Reading and rewriting order.
constexpr auto kKordelReadFields = [](auto& r, auto&& f) {
  kOffsetFields(r, f);
  kValveFields(r, f);
  kSwitchFields(r, f);
  kDriverFields(r, f);
  kTuningFields(r, f);
  kAverageFields(r, f);
};

constexpr auto kGainEntryFields = [](auto& r, auto&& f) {
  f(L"RangeStart", r.RangeStart, Read::Required);
  f(L"RangeEnd", r.RangeEnd, Read::Required);
  f(L"Gain", r.Gain, Read::Required);
};

// The table that a created record holds when the list is empty, and the older default table of
// two ranges that a modify writes then and a read turns back into it.
const std::vector<DifferentialGainEntry> kSingleRange{{0, 9999, 0}};
const std::vector<DifferentialGainEntry> kOlderDefault{{0, 100, 0}, {101, 9999, 1500}};

constexpr auto kAsciiIOFields = [](auto& r, auto&& f) {
  f(L"Format", r.Format, Read::Required);
  f(L"Rate", r.Rate, Read::Required);
  f(L"RateWithoutMovement", r.RateWithoutMovement, Read::Required);
  f(L"Movement", r.Movement, Read::Required);
  f(L"InvertRoll", r.InvertRoll, Read::Optional);
};

} // namespace

bool CXMLMachineFile::AppendDifferentialGains(const IXMLDOMNodePtr& n,
                                              const std::vector<DifferentialGainEntry>& entries)
{
  for (const DifferentialGainEntry& entry : entries) {
    IXMLDOMNodePtr g;
    if (!AppendXMLElement(n, L"DifferentialGain", g, L"CreateRecord (DifferentialGain)") ||
        !AppendFields(g, entry, kGainEntryFields))
      return false;
  }
  return true;
}

// ---- XMLKordel ----

bool CXMLMachineFile::CreateRecord(const XMLKordel& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginController(parent, L"CreateRecord (Kordel)", L"CreateRecord (Kordel)", L"Kordel", n) &&
         CreateRecord(r.Comms, n) && AppendFields(n, r, kKordelFields) &&
         AppendDifferentialGains(n, r.DifferentialGain.empty() ? kSingleRange : r.DifferentialGain);
}

bool CXMLMachineFile::ExtractRecord(XMLKordel& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"Kordel", rm::Kordel, L"Extract Record", index, n))
    return false;
  bool result = ExtractRecord(r.Comms, 0, n);
  result = ExtractFields(n, r, kKordelReadFields) && result;
  // Ranges with a missing or unreadable value are skipped; the table does not affect the result.
  r.DifferentialGain.clear();
  IXMLDOMNodePtr g;
  for (int position = 0; ExtractXMLElement(n, L"DifferentialGain", g, L"Extract Record", position);
       ++position) {
    DifferentialGainEntry entry;
    if (ExtractFields(g, entry, kGainEntryFields))
      r.DifferentialGain.push_back(entry);
  }
  if (r.DifferentialGain == kOlderDefault)
    r.DifferentialGain = kSingleRange;
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLKordel& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  const bool found = FindControllerRecord(parent, L"Kordel", rm::Kordel, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    written = ModifyRecord(r.Comms, 0, n);
    written = ModifyCounted(n, r, kKordelReadFields) && written;
    RemoveAllChildren(n, L"DifferentialGain");
    if (!AppendDifferentialGains(n, r.DifferentialGain.empty() ? kOlderDefault : r.DifferentialGain))
      return false;
  }
  return EndControllerModify(mc::CreateAtZero, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLKordel&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Kordel, index, parent);
}

// ---- XMLAsciiIO ----

bool CXMLMachineFile::CreateRecord(const XMLAsciiIO& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginController(parent, L"CreateRecord (AsciiIO)", L"CreateRecord (AsciiIO)", L"AsciiIO", n) ||
      !CreateRecord(r.Comms, n) || !AppendXMLStringElement(n, L"Format", r.Format))
    return false;
  for (const CString& identifier : r.Identifier)
    if (!AppendXMLStringElement(n, L"Identifier", identifier))
      return false;
  return AppendXMLDWORDElement(n, L"Rate", r.Rate) &&
         AppendXMLDWORDElement(n, L"RateWithoutMovement", r.RateWithoutMovement) &&
         AppendXMLDoubleElement(n, L"Movement", r.Movement) &&
         AppendXMLboolElement(n, L"InvertRoll", r.InvertRoll);
}

bool CXMLMachineFile::ExtractRecord(XMLAsciiIO& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"AsciiIO", rm::AsciiIO, L"Extract Record", index, n))
    return false;
  bool result = ExtractRecord(r.Comms, 0, n);
  result = ExtractFields(n, r, kAsciiIOFields) && result;
  r.Identifier.clear();
  CString identifier;
  for (int i = 0; ExtractXMLStringElement(n, L"Identifier", identifier, i); ++i)
    r.Identifier.push_back(identifier);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLAsciiIO& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"AsciiIO", rm::AsciiIO, L"Modify Record", index, n))
    return false;
  bool result = ModifyRecord(r.Comms, 0, n);
  result = ModifyCounted(n, r, kAsciiIOFields) && result;
  RemoveAllChildren(n, L"Identifier");
  for (const CString& identifier : r.Identifier)
    if (!AppendXMLStringElement(n, L"Identifier", identifier))
      return false;
  return result;
}

bool CXMLMachineFile::RemoveRecord(const XMLAsciiIO&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::AsciiIO, index, parent);
}
