// Machine-file records of controller settings under element names of their own: multipliers, the
// reverse switch, the control box's PID settings, valve outputs and long-range link, the sensor
// hub, an outside maker's machine model and an outside dozer controller's undercarriage.
#include "pemrin/machinefile/ControllerSupport.h"
#include "platform/base/Registry.h"

#include <arpa/inet.h>

#include <string>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// The six multipliers, then the gains that later files added.
constexpr auto kMultiplierFields = [](auto& r, auto&& f) {
  f(L"SteeringFront", r.SteeringFront, Read::Required);
  f(L"SteeringRear", r.SteeringRear, Read::Required);
  f(L"CrossTrackFront", r.CrossTrackFront, Read::Required);
  f(L"CrossTrackRear", r.CrossTrackRear, Read::Required);
  f(L"ElevationFront", r.ElevationFront, Read::Required);
  f(L"ElevationRear", r.ElevationRear, Read::Required);
};

constexpr auto kMultiplierGainFields = [](auto& r, auto&& f) {
  f(L"SteeringGainFront", r.SteeringGainFront, Read::Optional);
  f(L"SteeringGainRear", r.SteeringGainRear, Read::Optional);
  f(L"CrossTrackGainFront", r.CrossTrackGainFront, Read::Optional);
  f(L"CrossTrackGainRear", r.CrossTrackGainRear, Read::Optional);
  f(L"InRadiusCrossTrackGainFront", r.InRadiusCrossTrackGainFront, Read::Optional);
  f(L"InRadiusCrossTrackGainRear", r.InRadiusCrossTrackGainRear, Read::Optional);
  f(L"ElevationGainFront", r.ElevationGainFront, Read::Optional);
  f(L"ElevationGainRear", r.ElevationGainRear, Read::Optional);
};

constexpr auto kAllMultiplierFields = [](auto& r, auto&& f) {
  kMultiplierFields(r, f);
  kMultiplierGainFields(r, f);
};

constexpr auto kPIDFields = [](auto& r, auto&& f) {
  f(L"kP", r.kP, Read::Required);
  f(L"kI", r.kI, Read::Required);
  f(L"kD", r.kD, Read::Required);
  f(L"hysteresis", r.hysteresis, Read::Required);
};

constexpr auto kValveFields = [](auto& r, auto&& f) {
  f(L"Mode", r.Mode, Read::Required);
  f(L"PwmFreq", r.PwmFreq, Read::Required);
  f(L"DitherFreq", r.DitherFreq, Read::Required);
  f(L"DitherAmp", r.DitherAmp, Read::Required);
  f(L"MaxCurrent", r.MaxCurrent, Read::Required);
  f(L"ValveOffset", r.ValveOffset, Read::Required);
};

constexpr auto kLinkFields = [](auto& r, auto&& f) {
  f(L"MacAddress", r.MacAddress, Read::Required);
  f(L"Pin", r.Pin, Read::Required);
};

constexpr auto kVendrakFields = [](auto& r, auto&& f) {
  f(L"IpAddr", r.IpAddr, Read::Required);
  f(L"TcpPort", r.TcpPort, Read::Required);
  f(L"UdpPort", r.UdpPort, Read::Required);
};

constexpr auto kJDIDFields = [](auto& r, auto&& f) { f(L"Model", r.Model, Read::Required); };

constexpr auto kVodozoriFields = [](auto& r, auto&& f) {
  f(L"IdlerLeftXPos", r.IdlerLeftXPos, Read::Required);
  f(L"IdlerLeftYPos", r.IdlerLeftYPos, Read::Required);
  f(L"IdlerLeftZPos", r.IdlerLeftZPos, Read::Required);
  f(L"IdlerRightXPos", r.IdlerRightXPos, Read::Required);
  f(L"IdlerRightYPos", r.IdlerRightYPos, Read::Required);
  f(L"IdlerRightZPos", r.IdlerRightZPos, Read::Required);
  f(L"SprocketLeftXPos", r.SprocketLeftXPos, Read::Required);
  f(L"SprocketLeftYPos", r.SprocketLeftYPos, Read::Required);
  f(L"SprocketLeftZPos", r.SprocketLeftZPos, Read::Required);
  f(L"SprocketRightXPos", r.SprocketRightXPos, Read::Required);
  f(L"SprocketRightYPos", r.SprocketRightYPos, Read::Required);
  f(L"SprocketRightZPos", r.SprocketRightZPos, Read::Required);
  f(L"IdlerToGroundLeftZ", r.IdlerToGroundLeftZ, Read::Required);
  f(L"IdlerToGroundRightZ", r.IdlerToGroundRightZ, Read::Required);
  f(L"SprocketToGroundLeftZ", r.SprocketToGroundLeftZ, Read::Required);
  f(L"SprocketToGroundRightZ", r.SprocketToGroundRightZ, Read::Required);
  f(L"CuttingEdgeLengthDefault", r.CuttingEdgeLengthDefault, Read::Required);
  f(L"CuttingEdgeLength", r.CuttingEdgeLength, Read::Required);
  f(L"TrackRollerLinkageHeightDefault", r.TrackRollerLinkageHeightDefault, Read::Required);
  f(L"TrackRollerLinkageHeight", r.TrackRollerLinkageHeight, Read::Required);
  f(L"PitchingRodLengthDefault", r.PitchingRodLengthDefault, Read::Required);
  f(L"PitchingRodLength", r.PitchingRodLength, Read::Required);
  f(L"TrackShoeWidth", r.TrackShoeWidth, Read::Required);
  f(L"BladeType", r.BladeType, Read::Required);
  f(L"BladeLoad", r.BladeLoad, Read::Required);
  f(L"CuttingMode", r.CuttingMode, Read::Required);
  f(L"DiggingMode", r.DiggingMode, Read::Required);
};

} // namespace

// ---- XMLMultipliers ----

bool CXMLMachineFile::CreateRecord(const XMLMultipliers& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::Multipliers, L"CreateRecord (Multipliers)", r, kAllMultiplierFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLMultipliers& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::Multipliers, r, kAllMultiplierFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLMultipliers& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Multipliers", L"Multipliers", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // Files written before the gains existed get them appended at the end of the record.
  bool written = ModifyFields(n, r, kMultiplierFields);
  written = ModifyOrReplaceFields(n, r, kMultiplierGainFields) && written;
  return RebuildIfNeeded(written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLMultipliers&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Multipliers, index, parent);
}

// ---- XMLReverseSwitch ----

bool CXMLMachineFile::CreateRecord(const XMLReverseSwitch& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"ReverseSwitch", L"CreateRecord (ReverseSwitch)", n) ||
      !AppendXMLStringElement(n, L"Type", r.Type))
    return false;
  return r.ComPort <= 0 || AppendXMLIntElement(n, L"ComPort", r.ComPort);
}

bool CXMLMachineFile::ExtractRecord(XMLReverseSwitch& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"ReverseSwitch", L"ReverseSwitch", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Type", r.Type);
  ExtractXMLIntElement(n, L"ComPort", r.ComPort); // absent when the switch has no port
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLReverseSwitch& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"ReverseSwitch", L"ReverseSwitch", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool written = ModifyXMLStringElement(n, L"Type", r.Type);
  // A switch without a port has no "ComPort", as its creation writes it.
  if (r.ComPort > 0)
    written = ModifyXMLIntElement(n, L"ComPort", r.ComPort) && written;
  else
    RemoveAllChildren(n, L"ComPort");
  return RebuildIfNeeded(written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLReverseSwitch&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::ReverseSwitch, index, parent);
}

// ---- XMLDostrelPID ----

bool CXMLMachineFile::CreateRecord(const XMLDostrelPID& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DostrelPID, L"CreateRecord (Dostrel-PID)", r, kPIDFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDostrelPID& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return FindRecord(parent, L"Dostrel-PID", L"ExtractRecord (Dostrel-PID)", L"Extract Record (Dostrel-PID)",
                    index, n) &&
         ExtractFields(n, r, kPIDFields);
}

bool CXMLMachineFile::ModifyRecord(const XMLDostrelPID& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Dostrel-PID", L"ModifyRecord (Dostrel-PID)", L"Modify Record (Dostrel-PID)",
                  index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  return RebuildIfNeeded(ModifyFields(n, r, kPIDFields), create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLDostrelPID&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DostrelPID, index, parent);
}

// ---- XMLDostrelPlus1 and its valves ----

bool CXMLMachineFile::CreateRecord(const XMLDostrelPlus1& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"Dostrel-PLUS1", L"CreateRecord (Dostrel-PLUS1)", n))
    return false;
  // A valve that cannot be written does not fail the record: the box keeps its other outputs.
  for (const XMLDostrelPlus1::ValveParameters& valve : r.Valves)
    CreateRecord(valve, n);
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLDostrelPlus1& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Dostrel-PLUS1", L"ExtractRecord (Dostrel-PLUS1)",
                  L"Extract Record (Dostrel-PLUS1)", index, n))
    return false;
  // The caller sizes the list: as many valves are read as it holds.
  bool result = true;
  for (std::size_t k = 0; k < r.Valves.size(); ++k)
    result = ExtractRecord(r.Valves[k], static_cast<int>(k), n) && result;
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLDostrelPlus1& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Dostrel-PLUS1", L"ModifyRecord (Dostrel-PLUS1)", L"Modify Record (Dostrel-PLUS1)",
                  index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool written = true;
  for (std::size_t k = 0; k < r.Valves.size(); ++k)
    written = ModifyRecord(r.Valves[k], create, static_cast<int>(k), n) && written;
  return RebuildIfNeeded(written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLDostrelPlus1&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DostrelPlus1, index, parent);
}

bool CXMLMachineFile::CreateRecord(const XMLDostrelPlus1::ValveParameters& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DostrelValve, L"CreateRecord (VALVE)", r, kValveFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDostrelPlus1::ValveParameters& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return FindRecord(parent, L"VALVE", L"ExtractRecord (VALVE)", L"Extract Record (VALVE)", index, n) &&
         ExtractFields(n, r, kValveFields);
}

bool CXMLMachineFile::ModifyRecord(const XMLDostrelPlus1::ValveParameters& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"VALVE", L"ModifyRecord (VALVE)", L"Modify Record (VALVE)", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  if (ModifyFields(n, r, kValveFields))
    return true;
  if (!create)
    return false;
  // The valve is written anew in the place of the one that could not be rewritten: the other
  // outputs keep their elements and their order (a removal would take the first valve only).
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr fresh;
  if (!BeginCreate(scope, L"VALVE", L"CreateRecord (VALVE)", fresh))
    return false;
  scope->removeChild(fresh);
  scope->replaceChild(fresh, n);
  return AppendFields(fresh, r, kValveFields);
}

bool CXMLMachineFile::RemoveRecord(const XMLDostrelPlus1::ValveParameters&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DostrelValve, index, parent);
}

// ---- XMLDostrelTervascLPS ----

bool CXMLMachineFile::CreateRecord(const XMLDostrelTervascLPS& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DostrelTervascLPS, L"CreateRecord (DOSTREL-TERVASC-LPS)", r, kLinkFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDostrelTervascLPS& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return FindRecord(parent, rm::DostrelTervascLPS.element, L"DOSTREL-TERVASC-LPS",
                    L"Extract Record DOSTREL-TERVASC-LPS", index, n) &&
         ExtractFields(n, r, kLinkFields);
}

bool CXMLMachineFile::ModifyRecord(const XMLDostrelTervascLPS& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, rm::DostrelTervascLPS.element, L"DOSTREL-LL-LPS", L"Modify Record DOSTREL-LL-LPS",
                  index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  return RebuildIfNeeded(ModifyFields(n, r, kLinkFields), create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLDostrelTervascLPS&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DostrelTervascLPS, index, parent);
}

// ---- XMLVendrak ----

CString XMLVendrak::DefaultAddress()
{
  constexpr const wchar_t* kTypical = L"192.168.100.1";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\MachineNetwork", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return kTypical;
  WCHAR value[64] = {};
  DWORD size = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, L"SensorHubAddress", nullptr, &type, reinterpret_cast<BYTE*>(value),
                                      &size) == ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  if (!found)
    return kTypical;
  // Four decimal octets, nothing before, between or after them.
  const std::string text = CStringA(value).GetString();
  in_addr parsed{};
  if (text.empty() || ::inet_pton(AF_INET, text.c_str(), &parsed) != 1)
    return kTypical;
  return value;
}

bool CXMLMachineFile::CreateRecord(const XMLVendrak& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::Vendrak, L"CreateRecord (Vendrak)", r, kVendrakFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLVendrak& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::Vendrak, r, kVendrakFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLVendrak& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::Vendrak, r, kVendrakFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVendrak&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Vendrak, index, parent);
}

// ---- XMLJDID ----

bool CXMLMachineFile::CreateRecord(const XMLJDID& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::JDID, L"CreateRecord (VAVO)", r, kJDIDFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLJDID& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::JDID, r, kJDIDFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLJDID& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::JDID, r, kJDIDFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLJDID&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::JDID, index, parent);
}

// ---- XMLVodozori ----

bool CXMLMachineFile::CreateRecord(const XMLVodozori& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::Vodozori, L"CreateRecord (KomatsuAdvanced)", r, kVodozoriFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLVodozori& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::Vodozori, r, kVodozoriFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLVodozori& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"KomatsuAdvanced", L"KomatsuAdvanced", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // Rebuilt with the create flag whatever the index.
  return RebuildIfNeeded(ModifyFields(n, r, kVodozoriFields), create, 0, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVodozori&, int index, IXMLDOMNodePtr parent)
{
  if (!RemoveByPosition(rm::Vodozori, index, parent))
    return false;
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr companion;
  if (ExtractXMLElement(scope, L"Vodozori", companion, L"Remove Record", index))
    Detach(scope, companion);
  return true;
}
