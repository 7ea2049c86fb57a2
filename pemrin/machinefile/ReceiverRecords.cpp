// Machine-file records of the position receivers: XMLGNSSRadio, XMLGPS, XMLTotalStation,
// XMLKorvelmMC, XMLFenmarl and XMLTervascLPS, with their create, extract, modify and remove
// operations.
#include "pemrin/machinefile/RecordFields.h"

#include <arpa/inet.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// The GNSS receiver's values after its antennas, in write order ("DualSlopeOffset" and the
// auxiliary receiver follow them).
constexpr auto kGPSValues = [](auto& r, auto&& f) {
  // Create, extract and modify all walk this list. Read::Required governs extract only: modify
  // ignores the flag and goes by kGPSUncounted, so a new field that may fail to be rewritten has
  // to be entered there as well.
  f(L"MaxRovingHRMS", r.MaxRovingHRMS, Read::Required);
  f(L"MaxRovingVRMS", r.MaxRovingVRMS, Read::Required);
  f(L"MaxStaticHRMS", r.MaxStaticHRMS, Read::Required);
  f(L"MaxStaticVRMS", r.MaxStaticVRMS, Read::Required);
  f(L"MaxControlHRMS", r.MaxControlHRMS, Read::Optional);
  f(L"MaxControlVRMS", r.MaxControlVRMS, Read::Optional);
  f(L"AcceptablePrecision", r.AcceptablePrecision, Read::Optional);
  f(L"ReqStaticMeasurementCount", r.ReqStaticMeasurementCount, Read::Optional);
  f(L"ReqControlMeasurementCount", r.ReqControlMeasurementCount, Read::Optional);
  f(L"Flags", r.Flags, Read::Required);
  f(L"ElevationOffset", r.ElevationOffset, Read::Required);
  f(L"ElevationMask", r.ElevationMask, Read::Optional);
  f(L"RazorivMode", r.RazorivMode, Read::Required);
  f(L"OstrevelPort", r.OstrevelPort, Read::Optional);
  f(L"RoverCoopTracking", r.RoverCoopTracking, Read::Required);
  f(L"RoverMultipath", r.RoverMultipath, Read::Required);
  f(L"RoverGlonass", r.RoverGlonass, Read::Required);
  f(L"RoverBeidou", r.RoverBeidou, Read::Optional);
  f(L"RoverGalileo", r.RoverGalileo, Read::Optional);
  f(L"RoverQZSS", r.RoverQZSS, Read::Optional);
  f(L"ReferenceStationManufacturer", r.ReferenceStationManufacturer, Read::Optional);
  f(L"BTTervascBasePin", r.BTTervascBasePin, Read::Optional);
};

// The receiver values whose failed rewrite does not fail the receiver's modify.
const wchar_t* const kGPSUncounted[] = {L"MaxControlHRMS",
                                        L"MaxControlVRMS",
                                        L"AcceptablePrecision",
                                        L"ReqStaticMeasurementCount",
                                        L"ReqControlMeasurementCount",
                                        L"ElevationMask",
                                        L"OstrevelPort",
                                        L"ReferenceStationManufacturer",
                                        L"BTTervascBasePin"};

// The total station's values after its connection, in write order. The required ones are also
// the ones whose failed rewrite fails the modify.
constexpr auto kTotalStationValues = [](auto& r, auto&& f) {
  // Here the read flag serves modify too, so changing a field from Optional to Required makes both
  // an absent child and a failed rewrite fail the record.
  f(L"LastStationNorth", r.LastStationNorth, Read::Required);
  f(L"LastStationEast", r.LastStationEast, Read::Required);
  f(L"LastStationElev", r.LastStationElev, Read::Required);
  f(L"LastHi", r.LastHi, Read::Required);
  f(L"SearchLimitL", r.SearchLimitL, Read::Required);
  f(L"SearchLimitR", r.SearchLimitR, Read::Required);
  f(L"SearchLimitU", r.SearchLimitU, Read::Required);
  f(L"SearchLimitD", r.SearchLimitD, Read::Required);
  f(L"SearchTimeout", r.SearchTimeout, Read::Required);
  f(L"TrackSensitivity", r.TrackSensitivity, Read::Required);
  f(L"TrackSpeed", r.TrackSpeed, Read::Required);
  f(L"TrackIndicator", r.TrackIndicator, Read::Optional);
  f(L"AutoLockMeasure", r.AutoLockMeasure, Read::Required);
  f(L"UseTSSearchArea", r.UseTSSearchArea, Read::Required);
  f(L"UseQuickTopo", r.UseQuickTopo, Read::Required);
  f(L"PrismConstant", r.PrismConstant, Read::Required);
  f(L"Channel", r.Channel, Read::Required);
  f(L"ElevationOffset", r.ElevationOffset, Read::Optional);
  f(L"TransitionNorthingCorrection", r.TransitionNorthingCorrection, Read::Optional);
  f(L"TransitionEastingCorrection", r.TransitionEastingCorrection, Read::Optional);
  f(L"TransitionElevationCorrection", r.TransitionElevationCorrection, Read::Optional);
  f(L"RCChannel", r.RCChannel, Read::Optional);
  f(L"RCSensitivity", r.RCSensitivity, Read::Optional);
  f(L"EDMLevel", r.EDMLevel, Read::Optional);
  f(L"AutoPointing", r.AutoPointing, Read::Optional);
  f(L"SearchSpiralGS", r.SearchSpiralGS, Read::Optional);
  f(L"InUse", r.InUse, Read::Optional);
  f(L"MaxRovingHRMS", r.MaxRovingHRMS, Read::Optional);
  f(L"MaxRovingVRMS", r.MaxRovingVRMS, Read::Optional);
  f(L"ReflectorType", r.ReflectorType, Read::Optional);
  f(L"McComponentType", r.McComponentType, Read::Optional);
};

// The total-station values that a modify replaces when they cannot be rewritten (later versions
// added them), without counting the outcome.
const wchar_t* const kTotalStationReplaced[] = {L"TransitionNorthingCorrection",
                                                L"TransitionEastingCorrection",
                                                L"TransitionElevationCorrection",
                                                L"InUse",
                                                L"MaxRovingHRMS",
                                                L"MaxRovingVRMS",
                                                L"ReflectorType",
                                                L"McComponentType"};

// The two transition rates lead the long-link settings; older files keep them, under other names,
// in the "Curber" element.
constexpr auto kTervascLPSRates = [](auto& r, auto&& f) {
  // These are separate from kTervascLPSValues because extract has to treat them differently when
  // the settings come from a "Curber" element. On create they are written first.
  f(L"LeftLPSTransitionRate", r.LeftLPSTransitionRate, Read::Optional);
  f(L"RightLPSTransitionRate", r.RightLPSTransitionRate, Read::Optional);
};

// Read the same way from whichever element holds the settings. All six are required, so an older
// file that lacks one gives a false result, with the others still read.
constexpr auto kTervascLPSValues = [](auto& r, auto&& f) {
  f(L"LPSHorizontalTolerance", r.LPSHorizontalTolerance, Read::Required);
  f(L"LPSElevationTolerance", r.LPSElevationTolerance, Read::Required);
  f(L"LPSPrismSeparationTolerance", r.LPSPrismSeparationTolerance, Read::Required);
  f(L"TransitionLPSElevation", r.TransitionLPSElevation, Read::Required);
  f(L"PrimaryLPSName", r.PrimaryLPSName, Read::Required);
  f(L"SecondaryLPSName", r.SecondaryLPSName, Read::Required);
};

// N is deduced from the array, so the lists can grow without a count being kept.
template <std::size_t N> bool Listed(const wchar_t* const (&names)[N], const wchar_t* name)
{
  // One side is turned into a CString so that the characters are compared. Comparing two wchar_t
  // pointers would only compare addresses.
  return std::any_of(std::begin(names), std::end(names),
                     [name](const wchar_t* listed) { return CString(listed) == name; });
}

// Create, modify and remove all take the type from here, so a record with an empty Type is stored
// and removed under the same name.
CString StationType(const XMLTotalStation& r)
{
  return r.Type.IsEmpty() ? CString(L"TotalStation") : r.Type;
}

} // namespace

XMLGPS::XMLGPS()
{
  // This must come first, as the auxiliary receiver takes over the same list in the next
  // statement.
  Comms.BaudRate = {115200, 57600, 38400, 19200, 9600};
  AuxComms.BaudRate = Comms.BaudRate;
  // The auxiliary receiver on the machine's own network.
  AuxComms.IPAddress = htonl(0xC0A8010Au);         // 192.168.1.10
  // htonl puts the constant into network byte order whatever the host's own order is. Code that
  // prints or compares these members has to convert them back or use network order too.
  AuxComms.ListenIPAddress = htonl(0xC0A80101u);   // 192.168.1.1
  // Uses the address set just above, so it has to stay behind that assignment.
  AuxComms.DestinationIPAddress = AuxComms.IPAddress;
}

// ---- receiver search ----

bool CXMLMachineFile::FindReceiver(const IXMLDOMNodePtr& scope, const CString& name, const CString& type,
                                   int index, IXMLDOMNodePtr& node)
{
  // A name is used only together with index 0. The type narrows the match when it is given; with
  // an empty type the name alone decides.
  if (index == 0 && !name.IsEmpty()) {
    std::vector<std::pair<CString, CString>> key{{L"Name", name}};
    if (!type.IsEmpty())
      key.emplace_back(L"Type", type);
    return FindMatching(scope, L"PositionSensor", key, L"Extract Record", node);
  }
  // In the other cases the name is left out on purpose and the index counts the sensors of the
  // given type. Index 1 with a name and a type therefore ignores the name and looks for the second
  // sensor of that type.
  return FindSensorOfType(scope, CString(), type, index, node);
}

bool CXMLMachineFile::LocateReceiver(const wchar_t* label, const wchar_t* emptyKeyText, const CString& name,
                                     const CString& type, int index, const IXMLDOMNodePtr& parent,
                                     IXMLDOMNodePtr& node)
{
  // Checked before the keys, so a closed document is reported as such and not as an empty key.
  if (!m_bOpen)
    return DocNotOpenError(label);
  // Without a type the search can work only by name, and that needs index 0 and a name that isn't
  // empty. This test is the exact opposite of that case, so FindReceiver is never asked to search
  // by an empty type.
  if (type.IsEmpty() && (index != 0 || name.IsEmpty()))
    return SetError(emptyKeyText);
  return FindReceiver(ResolveParent(parent), name, type, index, node);
}

// ---- XMLGNSSRadio ----

bool CXMLMachineFile::CreateRecord(const XMLGNSSRadio& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // These three children are always written. The groups that follow are written only when the
  // record has something to say in them, and their absence is what extract reads as "none".
  if (!BeginCreate(parent, L"GNSSRadio", L"CreateRecord (GNSSRadio)", n) ||
      !AppendXMLStringElement(n, L"RadioType", r.RadioType) ||
      !AppendXMLIntElement(n, L"ComPortNum", r.ComPortNum) || !AppendXMLDWORDElement(n, L"BaudRate", r.BaudRate))
    return false;
  // The PIN goes with the number: without a number neither is written, even if the record holds a
  // PIN.
  if (!r.GSMModemNumber.IsEmpty() && !(AppendXMLStringElement(n, L"GSMModemNumber", r.GSMModemNumber) &&
                                       AppendXMLStringElement(n, L"GSMModemPIN", r.GSMModemPIN)))
    return false;
  // Port numbers from 1 up count as set; 0 and the -1 that extract gives for an absent child both
  // mean no UDP link.
  if (r.UDPComPortNum > 0 && !(AppendXMLIntElement(n, L"UDPComPortNum", r.UDPComPortNum) &&
                               AppendXMLIntElement(n, L"UDPPort", r.UDPPort)))
    return false;
  if (!AppendXMLStringElement(n, L"CorrectionType", r.CorrectionType))
    return false;
  // Here 0 is a valid index, so the test is >= 0 and only negative values mean none.
  if (r.BaseStationIndex >= 0 && !(AppendXMLIntElement(n, L"BaseStationIndex", r.BaseStationIndex) &&
                                   AppendXMLDoubleElement(n, L"MultiBaseTransition", r.MultiBaseTransition)))
    return false;
  return CreateRecord(r.IPModem, n) && CreateRecord(r.Serial, n);
}

bool CXMLMachineFile::ExtractRecord(XMLGNSSRadio& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GNSSRadio", L"GNSSRadio", L"Extract Record", index, n))
    return false;
  // The radio type, port, baud rate and correction type decide the result. Each read stands before
  // "&& result" so that one failure doesn't skip the rest.
  bool result = ExtractXMLStringElement(n, L"RadioType", r.RadioType);
  result = ExtractXMLIntElement(n, L"ComPortNum", r.ComPortNum) && result;
  result = ExtractXMLDWORDElement(n, L"BaudRate", r.BaudRate) && result;
  result = ExtractXMLStringElement(n, L"CorrectionType", r.CorrectionType) && result;
  // The optional children read as "none" when missing.
  if (!ExtractXMLStringElement(n, L"GSMModemNumber", r.GSMModemNumber))
    r.GSMModemNumber.Empty();
  if (!ExtractXMLStringElement(n, L"GSMModemPIN", r.GSMModemPIN))
    r.GSMModemPIN.Empty();
  // -1 is below the limit that create and modify test for, so a radio read without UDP children is
  // also saved without them. BaseStationIndex works the same way below. Without these resets a
  // record used for a second read would keep the earlier radio's values.
  if (!ExtractXMLIntElement(n, L"UDPComPortNum", r.UDPComPortNum))
    r.UDPComPortNum = -1;
  if (!ExtractNarrow(n, L"UDPPort", r.UDPPort))
    r.UDPPort = 0;
  if (!ExtractNarrow(n, L"BaseStationIndex", r.BaseStationIndex))
    r.BaseStationIndex = -1;
  if (!ExtractXMLDoubleElement(n, L"MultiBaseTransition", r.MultiBaseTransition))
    r.MultiBaseTransition = 0.0;
  // Both are read if present, and neither can fail the radio.
  ExtractRecord(r.IPModem, 0, n);
  ExtractRecord(r.Serial, 0, n);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLGNSSRadio& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // There is no create option: a radio that isn't found gives false and nothing is added.
  if (!FindRecord(parent, L"GNSSRadio", L"GNSSRadio", L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"RadioType", r.RadioType);
  ok = ModifyXMLIntElement(n, L"ComPortNum", r.ComPortNum) && ok;
  ok = ModifyXMLDWORDElement(n, L"BaudRate", r.BaudRate) && ok;
  // Without a GSM modem number the stored GSM children stay as they are.
  if (!r.GSMModemNumber.IsEmpty()) {
    ReplaceField(n, L"GSMModemNumber", r.GSMModemNumber);
    ReplaceField(n, L"GSMModemPIN", r.GSMModemPIN);
  }
  // Switching the link off has to remove both children. If they stayed, the next extract would
  // read the old port and the link would appear to be on again.
  if (r.UDPComPortNum > 0) {
    ok = ReplaceField(n, L"UDPComPortNum", r.UDPComPortNum) && ok;
    ok = ReplaceField(n, L"UDPPort", r.UDPPort) && ok;
  } else {
    RemoveAllChildren(n, L"UDPComPortNum");
    RemoveAllChildren(n, L"UDPPort");
  }
  ok = ModifyXMLStringElement(n, L"CorrectionType", r.CorrectionType) && ok;
  // The pair follows the same rule as the UDP ports: written together when the index is set,
  // removed together when it is negative.
  if (r.BaseStationIndex >= 0) {
    ok = ReplaceField(n, L"BaseStationIndex", static_cast<int>(r.BaseStationIndex)) && ok;
    ok = ReplaceField(n, L"MultiBaseTransition", r.MultiBaseTransition) && ok;
  } else {
    RemoveAllChildren(n, L"BaseStationIndex");
    RemoveAllChildren(n, L"MultiBaseTransition");
  }
  ModifyRecord(r.IPModem, 0, n); // not counted
  // The serial settings count, and they are rewritten even when something above has failed,
  // because the call stands before "&& ok".
  return ModifyRecord(r.Serial, 0, n) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLGNSSRadio&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::GNSSRadio, index, parent);
}

// ---- XMLGPS ----

bool CXMLMachineFile::CreateRecord(const XMLGPS& r, IXMLDOMNodePtr parent)
{
  // The second element keeps the auxiliary connection in its own "AuxGPS" child. Were it written
  // directly into the sensor, two connections would stand side by side there, and the main one is
  // looked up by position. The second antenna is written only if it has a name, right after the
  // first, since the two are told apart by their order.
  IXMLDOMNodePtr n, aux;
  return BeginCreate(parent, L"PositionSensor", L"CreateRecord (GPS)", n) &&
         AppendXMLStringElement(n, L"Type", r.Type) && AppendXMLStringElement(n, L"Name", r.Name) &&
         AppendXMLStringElement(n, L"MountedOn", r.MountedOn) && CreateRecord(r.Comms, n) &&
         CreateRecord(r.Radio, n) && CreateRecord(r.Antenna, n) &&
         (r.SecondAntenna.Name.IsEmpty() || CreateRecord(r.SecondAntenna, n)) && AppendFields(n, r, kGPSValues) &&
         AppendXMLDoubleElement(n, L"DualSlopeOffset", r.DualSlopeOffset) &&
         AppendXMLElement(n, L"AuxGPS", aux, L"CreateRecord (Aux GPS)") && CreateRecord(r.AuxComms, aux);
}

bool CXMLMachineFile::ExtractRecord(XMLGPS& r, int index, IXMLDOMNodePtr parent)
{
  // Name and Type are search keys first and are overwritten with the stored values afterwards. A
  // caller that uses one record for several reads has to set them again each time.
  IXMLDOMNodePtr n;
  if (!LocateReceiver(L"GPS", L"Extract GPS Record: Name and Type cannot both be empty", r.Name, r.Type, index,
                      parent, n))
    return false;
  // The sum tells which of the two identifying children were there: 2 for the name only, 1 for the
  // type only, 3 for both and 0 for neither. It is reset here so that an earlier read doesn't add
  // to it.
  r.PresentFields = 0;
  bool result = true;
  if (ExtractXMLStringElement(n, L"Name", r.Name))
    r.PresentFields += 2;
  else
    result = false;
  if (ExtractXMLStringElement(n, L"Type", r.Type))
    r.PresentFields += 1;
  else
    result = false;
  result = ExtractXMLStringElement(n, L"MountedOn", r.MountedOn) && result;
  result = ExtractRecord(r.Comms, 0, n) && result;
  result = ExtractRecord(r.Radio, 0, n) && result;
  result = ExtractRecord(r.Antenna, 0, n) && result;
  // Index 1 is the second antenna. An empty name is the mark for "none" that create and modify go
  // by, so it has to be set when nothing was read.
  if (!ExtractRecord(r.SecondAntenna, 1, n))
    r.SecondAntenna.Name.Empty();
  // Fails the result for the required values only. All the fields of the list are visited before
  // the result is combined.
  result = ExtractFields(n, r, kGPSValues) && result;
  ExtractXMLDoubleElement(n, L"DualSlopeOffset", r.DualSlopeOffset);
  IXMLDOMNodePtr aux;
  // Without an "AuxGPS" element the record keeps the auxiliary connection it had, such as the
  // defaults set by the constructor, and the result is not affected.
  if (ExtractXMLElement(n, L"AuxGPS", aux, L"Extract Record", 0))
    ExtractRecord(r.AuxComms, 0, aux);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLGPS& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!LocateReceiver(L"GPS", L"Modify GPS Record: Name and Type cannot both be empty", r.Name, r.Type, index,
                      parent, n))
    return false;
  // "Name" is the key the element was found by and is not rewritten.
  bool ok = ModifyXMLStringElement(n, L"Type", r.Type);
  ok = ModifyXMLStringElement(n, L"MountedOn", r.MountedOn) && ok;
  ok = ModifyRecord(r.Comms, 0, n) && ok;
  ok = ModifyRecord(r.Radio, 0, n) && ok;
  ok = ModifyRecord(r.Antenna, 0, n) && ok;
  // The second antenna: rewritten, or written anew when it cannot be, or removed when it has no
  // name; never more than two antennas stay.
  const XMLGNSSAntenna antenna;
  const bool second = !r.SecondAntenna.Name.IsEmpty();
  // Three cases meet here. A named antenna that can be rewritten in place skips the block. One
  // that cannot be has everything from index 1 on removed and is then appended. Without a name the
  // removal alone is done. The index stays at 1 because the following antennas move up after each
  // removal.
  if (!second || !ModifyRecord(r.SecondAntenna, 1, n)) {
    while (RemoveRecord(antenna, 1, n)) {
    }
    if (second)
      ok = CreateRecord(r.SecondAntenna, n) && ok;
  }
  // Needed after a rewrite in place, which leaves any third and later antennas untouched. After
  // the block above there is nothing left at index 2 to remove.
  while (RemoveRecord(antenna, 2, n)) {
  }
  // ModifyField comes first in the || so that the rewrite is attempted for listed names too; the
  // list only forgives a failure. "RoverBeidou", "RoverGalileo" and "RoverQZSS" are optional on
  // reading but not listed, so their failures do count.
  kGPSValues(r, [&](const wchar_t* name, const auto& value, Read) {
    ok = (ModifyField(n, name, value) || Listed(kGPSUncounted, name)) && ok;
  });
  ReplaceField(n, L"DualSlopeOffset", r.DualSlopeOffset);
  IXMLDOMNodePtr aux;
  // A sensor stored without "AuxGPS" gets the element added here. Neither branch changes ok, so
  // the auxiliary connection cannot fail the modify.
  if (ExtractXMLElement(n, L"AuxGPS", aux, L"Modify Record", 0))
    ModifyRecord(r.AuxComms, 0, aux);
  else if (AppendXMLElement(n, L"AuxGPS", aux, L"CreateRecord (Aux GPS)"))
    CreateRecord(r.AuxComms, aux);
  return ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLGPS& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove CGPS Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  // With index 0 and a name, Name and Type must both match. Otherwise the index counts the
  // "PositionSensor" elements, and the record's type plays no part.
  const bool found =
      index != 0 || r.Name.IsEmpty()
          ? ExtractXMLElement(scope, L"PositionSensor", n, L"Remove Record", index)
          : FindMatching(scope, L"PositionSensor", {{L"Name", r.Name}, {L"Type", r.Type}}, L"Remove Record", n);
  // Detach runs only when a sensor was found, and a true result needs both steps to succeed.
  return found && Detach(scope, n);
}

// ---- XMLTotalStation ----

bool CXMLMachineFile::CreateRecord(const XMLTotalStation& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The total station uses the same element name as the GNSS receiver, so "Type" is what tells
  // them apart. StationType makes sure that it isn't stored empty.
  return BeginCreate(parent, L"PositionSensor", L"CreateRecord (TotalStation)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLStringElement(n, L"Type", StationType(r)) &&
         AppendXMLStringElement(n, L"MountedOn", r.MountedOn) && CreateRecord(r.Comms, n) &&
         AppendFields(n, r, kTotalStationValues);
}

bool CXMLMachineFile::ExtractRecord(XMLTotalStation& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!LocateReceiver(L"TotalStation", L"Extract TotalStation Record: Name and Type cannot both be empty", r.Name,
                      r.Type, index, parent, n))
    return false;
  // Built as for the GNSS receiver, 2 for the name and 1 for the type. Here, though, an absent
  // name or type shows only in this sum and doesn't make the result false.
  r.PresentFields = 0;
  if (ExtractXMLStringElement(n, L"Name", r.Name))
    r.PresentFields += 2;
  if (ExtractXMLStringElement(n, L"Type", r.Type))
    r.PresentFields += 1;
  // The mounting place, the connection and the required values decide the result. All of them are
  // read whatever the earlier ones gave.
  bool result = ExtractXMLStringElement(n, L"MountedOn", r.MountedOn);
  result = ExtractRecord(r.Comms, 0, n) && result;
  return ExtractFields(n, r, kTotalStationValues) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLTotalStation& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A record with neither a usable name nor a type cannot be searched for, and LocateReceiver
  // returns false for it just as for a station that isn't there. This flag separates the two, so
  // that create doesn't add a station that had no key.
  const bool keyless = r.Type.IsEmpty() && (index != 0 || r.Name.IsEmpty());
  if (!LocateReceiver(L"TotalStation", L"Extract TotalStation Record: Name and Type cannot both be empty",
                      r.Name, r.Type, index, parent, n))
    return m_bOpen && create && !keyless && CreateRecord(r, parent);
  // Unlike the GNSS receiver's modify, this one writes the name as well. It changes something when
  // the station was found by type and index, where the name took no part in the search.
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLStringElement(n, L"Type", StationType(r)) && ok;
  ok = ModifyXMLStringElement(n, L"MountedOn", r.MountedOn) && ok;
  ok = ModifyRecord(r.Comms, 0, n) && ok;
  // There are three ways to handle a field. A required one such as "LastHi" is rewritten and
  // counts. A listed one such as "InUse" goes through ReplaceField and doesn't count. The rest,
  // such as "TrackIndicator", get a plain rewrite whose failure is ignored.
  kTotalStationValues(r, [&](const wchar_t* name, const auto& value, Read read) {
    if (read == Read::Required)
      ok = ModifyField(n, name, value) && ok;
    else if (Listed(kTotalStationReplaced, name))
      ReplaceField(n, name, value);
    else
      ModifyField(n, name, value);
  });
  // All fields have been attempted by now, so ok sums up the connection, the identifying children
  // and the required values for the decision on a rebuild.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTotalStation& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove Total Station Record: No DOM Document open");
  // An empty type is stored as "TotalStation", so it is removed as one.
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  // Name, type and index are all handed to the search, and nothing is detached unless it finds a
  // station.
  return FindSensorOfType(scope, r.Name, StationType(r), index, n) && Detach(scope, n);
}

// ---- XMLKorvelmMC ----

bool CXMLMachineFile::CreateRecord(const XMLKorvelmMC& r, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CreateRecord (KorvelmMC)");
  // This record has no element of its own: its two values are written straight into the parent.
  // The caller therefore has to pass the element that they belong to.
  IXMLDOMNodePtr n = ResolveParent(parent);
  return AppendXMLDoubleElement(n, L"HomeH", r.HomeH) && AppendXMLDoubleElement(n, L"HomeV", r.HomeV);
}

// The index is unnamed because it isn't used: the values are looked up in the parent itself, and
// there is no list of records to count through.
bool CXMLMachineFile::ExtractRecord(XMLKorvelmMC& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"KorvelmMC");
  IXMLDOMNodePtr n = ResolveParent(parent);
  bool result = ExtractXMLDoubleElement(n, L"HomeH", r.HomeH);
  // The second value is read even if the first was absent, and both are needed for a true result.
  return ExtractXMLDoubleElement(n, L"HomeV", r.HomeV) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLKorvelmMC& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"KorvelmMC");
  IXMLDOMNodePtr n = ResolveParent(parent);
  // Both values are attempted, and either failure makes the result false.
  bool ok = ModifyXMLDoubleElement(n, L"HomeH", r.HomeH);
  return ModifyXMLDoubleElement(n, L"HomeV", r.HomeV) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLKorvelmMC&, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove KorvelmMC Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent);
  bool both = true;
  // The index applies to each name separately, so index 0 takes the first "HomeH" and the first
  // "HomeV". If one is absent the other is still removed, and the result is then false.
  for (const wchar_t* name : {L"HomeH", L"HomeV"}) {
    IXMLDOMNodePtr child;
    if (ExtractXMLElement(scope, name, child, L"Remove Record", index))
      Detach(scope, child);
    else
      both = false;
  }
  return both;
}

// ---- XMLFenmarl ----

bool CXMLMachineFile::CreateRecord(const XMLFenmarl& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The type is written as a fixed text and not taken from the record, because extract, modify and
  // remove search for the same text.
  return BeginCreate(parent, L"PositionSensor", L"CreateRecord (Fenmarl)", n) &&
         AppendXMLStringElement(n, L"Type", L"Fenmarl") && AppendXMLStringElement(n, L"Name", r.Name) &&
         AppendXMLStringElement(n, L"RadioType", r.RadioType) &&
         AppendXMLStringElement(n, L"MountedOn", r.MountedOn) && CreateRecord(r.Comms, n);
}

bool CXMLMachineFile::ExtractRecord(XMLFenmarl& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!m_bOpen)
    return DocNotOpenError(L"Fenmarl");
  // The name goes into the search together with the fixed type and is overwritten with the stored
  // one below. A record used again for another read still carries the earlier name.
  if (!FindSensorOfType(ResolveParent(parent), r.Name, L"Fenmarl", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLStringElement(n, L"RadioType", r.RadioType) && result;
  result = ExtractXMLStringElement(n, L"MountedOn", r.MountedOn) && result;
  // The connection is read last and counts like the three texts, but an earlier failure doesn't
  // keep it from being read.
  return ExtractRecord(r.Comms, 0, n) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLFenmarl& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!m_bOpen)
    return DocNotOpenError(L"Fenmarl");
  // There is no create option, so a sensor that isn't found is left for the caller to create.
  if (!FindSensorOfType(ResolveParent(parent), r.Name, L"Fenmarl", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLStringElement(n, L"RadioType", r.RadioType) && ok;
  ok = ModifyXMLStringElement(n, L"MountedOn", r.MountedOn) && ok;
  // The connection is rewritten even when one of the texts above could not be.
  return ModifyRecord(r.Comms, 0, n) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLFenmarl& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove Fenmarl Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  // The sensor is looked up with the same fixed type as in extract and modify, so a sensor of
  // another type with the same name isn't meant.
  return FindSensorOfType(scope, r.Name, L"Fenmarl", index, n) && Detach(scope, n);
}

// ---- XMLTervascLPS ----

bool CXMLMachineFile::AppendTransitionErrors(const IXMLDOMNodePtr& node, const XMLTervascLPS& r)
{
  // Create and modify both use this loop. An empty list writes nothing and succeeds; otherwise the
  // first error that cannot be written ends it.
  for (const auto& error : r.TransitionErrors)
    if (!CreateRecord(error, node))
      return false;
  return true;
}

bool CXMLMachineFile::CreateRecord(const XMLTervascLPS& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The rates come first, then the tolerances and names, and the transition errors last. Modify
  // relies on the errors being last: it removes them and appends them again at the end.
  return BeginCreate(parent, L"TervascLPS", L"CreateRecord (TervascLPS)", n) &&
         AppendFields(n, r, kTervascLPSRates) && AppendFields(n, r, kTervascLPSValues) &&
         AppendTransitionErrors(n, r);
}

bool CXMLMachineFile::ExtractRecord(XMLTervascLPS& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"TervascLPS");
  // Older files keep the settings in the paver's or the curber's element.
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  bool curber = false;
  // The places are tried from the record's own element to the older ones, and && stops at the
  // first that exists. A file that holds both "TervascLPS" and "Paver" is therefore read from the
  // former, with the same index applied to each.
  if (!ExtractXMLElement(scope, L"TervascLPS", n, L"Extract Record", index) &&
      !ExtractXMLElement(scope, L"Paver", n, L"Extract Record", index)) {
    if (!ExtractXMLElement(scope, L"Curber", n, L"Extract Record", index))
      return false;
    // Remembered because only this place needs the other rate names and treats the rates as
    // required.
    curber = true;
  }
  bool result = true;
  if (curber) {
    // There the rates are required, under either name.
    if (!ExtractXMLDoubleElement(n, L"LeftLPSTransitionRate", r.LeftLPSTransitionRate) &&
        !ExtractXMLDoubleElement(n, L"LeftTransitionRate", r.LeftLPSTransitionRate))
      result = false;
    // The second name is tried only if the first gives nothing, so the current name wins when both
    // are present. The result is false only if neither can be read.
    if (!ExtractXMLDoubleElement(n, L"RightLPSTransitionRate", r.RightLPSTransitionRate) &&
        !ExtractXMLDoubleElement(n, L"RightTransitionRate", r.RightLPSTransitionRate))
      result = false;
  } else {
    // Outside the curber the rates may be absent without failing the read.
    ExtractFields(n, r, kTervascLPSRates);
  }
  result = ExtractFields(n, r, kTervascLPSValues) && result;
  // The list is emptied before reading so that a second read into the same record doesn't append
  // to the first. The loop ends at the first index that yields no error entry, and the file's
  // order is kept.
  r.TransitionErrors.clear();
  for (int i = 0;; ++i) {
    XMLTransitionError error;
    if (!ExtractRecord(error, i, n))
      break;
    r.TransitionErrors.push_back(error);
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLTervascLPS& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Only the record's own element is searched here, not "Paver" or "Curber". With settings read
  // from an older place, create set to true adds a new "TervascLPS" element, which extract then
  // finds before the older ones.
  if (!FindRecord(parent, L"TervascLPS", L"TervascLPS", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // The rates count here although a read can do without them, so a record stored without them may
  // end in a rebuild when create is set.
  bool ok = ModifyFields(n, r, kTervascLPSRates);
  ok = ModifyFields(n, r, kTervascLPSValues) && ok;
  const XMLTransitionError error;
  // Old entries are removed from the front until none is left. Otherwise the entries appended next
  // would follow them, and the list would grow with each save.
  while (RemoveRecord(error, 0, n)) {
  }
  // Runs even if a field above failed, because the call stands before "&& ok".
  ok = AppendTransitionErrors(n, r) && ok;
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTervascLPS&, int index, IXMLDOMNodePtr parent)
{
  // Goes by position alone; the settings held in the record are not compared with the stored ones.
  return RemoveByPosition(rm::TervascLPS, index, parent);
}
