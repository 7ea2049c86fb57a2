/*
 * Carries antenna offsets and heights between the machine file's records and the length edits of
 * two wizard pages. On both pages LoadPage converts record values into shown values, IsIncomplete
 * pulls the typed text into the edit members, and SavePage converts those members back. Saving
 * starts from a freshly read record and overwrites just the fields the page owns, so other stored
 * settings survive. The heights page depends on the antenna type in both directions, because the
 * antenna's vertical offset separates the shown height from the stored one.
 */
#include "rigvane/excavators/ExcavatorAntennaPages.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"

#include <Poco/Logger.h>

#include <memory>

namespace {

// Marks a length that has no value. It is recognised by exact equality, so arithmetic must bypass
// it: 2e-308 plus an offset of 0.1 would give 0.1 and pass for a real length.
constexpr double kUnset = 2e-308;
// Bounds the removal of a kind of record before it is created anew.
constexpr int kMaxRecordsOfAKind = 64;

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Excavator"); }

void Show(CWnd& page, UINT id, bool shown)
{
  // A control missing from the page's template is skipped, so one list of ids can serve different
  // templates.
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// The negated value of a length, keeping "no value".
double Negated(double value) { return value == kUnset ? kUnset : -value; }
// A length moved by `offset`, keeping "no value".
double Moved(double value, double offset) { return value == kUnset ? kUnset : value + offset; }

bool Begins(const CString& text, const wchar_t* prefix)
{
  const int length = static_cast<int>(wcslen(prefix));
  // Left returns the whole text when it is shorter than the prefix, so a short or empty text
  // simply compares unequal. The comparison is case-sensitive.
  return text.Left(length) == prefix;
}

// Without a file the result is a default-constructed record. Callers are not told whether anything
// was extracted.
XMLExcavator ReadExcavator(CXMLMachineFile* file)
{
  XMLExcavator excavator;
  if (file)
    file->ExtractRecord(excavator);
  return excavator;
}

// Modify, else remove every excavator record and create it anew.
void ReplaceExcavator(CXMLMachineFile& file, const XMLExcavator& excavator)
{
  if (file.ModifyRecord(excavator, false))
    return;
  // Each pass removes one record; the loop ends when none is left to remove or after 64 passes, so
  // a removal that kept reporting success could not hang the page.
  for (int i = 0; i < kMaxRecordsOfAKind && file.RemoveRecord(excavator); ++i) {
  }
  if (!file.CreateRecord(excavator))
    Log().error("The excavator record could not be written");
}

// The vertical offset of the antenna a record names.
double VOffsetOf(XMLGNSSAntenna record)
{
  // The created antenna is owned here and is needed just long enough to read its offset.
  const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(record));
  // A record for which no antenna can be created counts as offset 0, which makes the stored and
  // shown heights equal.
  return antenna ? antenna->VOffset() : 0.0;
}

} // namespace

// ---- CExcavatorAntennaMounts ----

CExcavatorAntennaMounts::CExcavatorAntennaMounts(UINT templateId, int titleId, int pictureId, int bitmapId, bool twoD,
                                                 bool totalStation, bool dual)
    : CRigvanePageBase(templateId, titleId, pictureId, bitmapId), m_2D(twoD), m_totalStation(totalStation), m_dual(dual)
{
}

// An id that is not listed yields the main ahead edit, so the returned reference is valid for
// every id.
CLengthEdit& CExcavatorAntennaMounts::Edit(UINT id)
{
  switch (id) {
  case kMainRight:
    return m_mainRight;
  case kAuxAhead:
    return m_auxAhead;
  case kAuxRight:
    return m_auxRight;
  default:
    return m_mainAhead;
  }
}

void CExcavatorAntennaMounts::DoPageDataExchange(CDataExchange* dx)
{
  DDX_LengthControl(dx, kMainAhead, m_mainAhead);
  DDX_LengthControl(dx, kMainRight, m_mainRight);
  DDX_LengthControl(dx, kAuxAhead, m_auxAhead);
  DDX_LengthControl(dx, kAuxRight, m_auxRight);
}

void CExcavatorAntennaMounts::LoadPage()
{
  const XMLExcavator excavator = ReadExcavator(m_xml);
  // A stored -1.2 appears as 1.2, and SavePage turns it back into -1.2. The signs here and in
  // SavePage must change together, or each visit to the page would flip the stored offset.
  m_mainAhead.m_value = Negated(excavator.MainOffsetAhead);
  m_mainRight.m_value = Negated(excavator.MainOffsetRight);
  m_auxAhead.m_value = Negated(excavator.AuxOffsetAhead);
  m_auxRight.m_value = excavator.AuxOffsetRight;
  // The last two step labels belong to the auxiliary edits, so they are shown and hidden along
  // with them.
  for (UINT id : {kAuxRight, kAuxAhead, kStepLabels[2], kStepLabels[3]})
    Show(*this, id, m_dual);
}

bool CExcavatorAntennaMounts::IsIncomplete()
{
  // Brings the typed text into the edit members; the tests below would otherwise see the values
  // from the last exchange.
  UpdateData(TRUE);
  if (m_mainAhead.m_value == kUnset || m_mainRight.m_value == kUnset)
    return true;
  // The auxiliary values count just for a dual antenna, since their edits are hidden otherwise.
  // Zero is a valid distance; only the "no value" mark makes the page incomplete.
  return m_dual && (m_auxAhead.m_value == kUnset || m_auxRight.m_value == kUnset);
}

void CExcavatorAntennaMounts::SavePage()
{
  if (!m_xml)
    return;
  // Read again rather than built from the edits, so that fields not shown on this page keep their
  // stored values.
  XMLExcavator excavator = ReadExcavator(m_xml);
  excavator.MainOffsetAhead = Negated(m_mainAhead.m_value);
  excavator.MainOffsetRight = Negated(m_mainRight.m_value);
  // A single antenna's page hides the auxiliary edits: what they hold is not the user's.
  if (m_dual) {
    excavator.AuxOffsetAhead = Negated(m_auxAhead.m_value);
    excavator.AuxOffsetRight = m_auxRight.m_value;
  }
  if (!m_xml->ModifyRecord(excavator, true))
    Log().error("The antenna mounts page could not write the excavator record");

  // The defaults go in first and the stored record is read over them; the two mode flags are set
  // last, so they win over both.
  XMLHobrisk laser = ExcavatorLaserReceiverDefaults();
  m_xml->ExtractRecord(laser);
  laser.Use3DMode = true;
  laser.Use2DMode = m_2D;
  if (!m_xml->ModifyRecord(laser, true))
    Log().error("The antenna mounts page could not write the laser receiver record");
}

XMLHobrisk ExcavatorLaserReceiverDefaults()
{
  XMLHobrisk laser;
  laser.Use2DMode = false;
  laser.Use3DMode = true;
  laser.LaserMountedLeftSide = true;
  laser.LaserSensorRotationOffset = 0.0;
  laser.LaserOffsetAlongPivotLine = 1.0;
  laser.LaserOffsetLeftOfPivotLine = 0.0;
  laser.LaserOffsetAbovePivotLine = 0.15;
  laser.LastElevation = 0.0;
  return laser;
}

// ---- CExcavatorAntennaHeights ----

CExcavatorAntennaHeights::CExcavatorAntennaHeights(UINT templateId, int titleId, int pictureId, int bitmapId,
                                                   bool totalStation, bool dual)
    : CRigvanePageBase(templateId, titleId, pictureId, bitmapId), m_totalStation(totalStation), m_dual(dual)
{
}

// Call this before the page is loaded or saved: the receiver name is the key by which the receiver
// or total station record is looked up.
void CExcavatorAntennaHeights::SetRecordNames(const CString& receiverName, const CString& bodyName)
{
  m_receiverName = receiverName;
  m_bodyName = bodyName;
}

// The address is used once. StoreConnection empties it after applying it, so a later save leaves
// the connection alone. It has no effect unless the machine is new.
void CExcavatorAntennaHeights::SetNetworkAddress(const CString& address, WORD port)
{
  m_address = address;
  m_port = port;
}

CLengthEdit& CExcavatorAntennaHeights::Edit(UINT id)
{
  switch (id) {
  case kAuxAbove:
    return m_auxAbove;
  case kBoomPivot:
    return m_boomPivot;
  default:
    return m_mainAbove;
  }
}

void CExcavatorAntennaHeights::DoPageDataExchange(CDataExchange* dx)
{
  DDX_Control(dx, kAntennaType, m_antenna);
  DDX_LengthControl(dx, kMainAbove, m_mainAbove);
  DDX_LengthControl(dx, kAuxAbove, m_auxAbove);
  DDX_LengthControl(dx, kBoomPivot, m_boomPivot);
}

XMLGPS CExcavatorAntennaHeights::ReadReceiver() const
{
  XMLGPS gps;
  gps.Name = m_receiverName;
  if (!m_xml || !m_xml->ExtractRecord(gps)) {
    // Starts over from an empty record, so nothing left by an unsuccessful read mixes with the
    // default connections.
    gps = XMLGPS();
    gps.Name = m_receiverName;
    gps.Comms = m_primaryCommsDefault;
    gps.AuxComms = m_secondaryCommsDefault;
    gps.RazorivMode = false;
  }
  // Set for stored records too, so the page's body name replaces whatever the record held.
  gps.MountedOn = m_bodyName;
  return gps;
}

void CExcavatorAntennaHeights::LoadPage()
{
  SetDlgItemText(static_cast<int>(kAntennasLabel), gnss_page::Text(kAntennasText));
  Show(*this, kAntennaType, !m_totalStation);
  Show(*this, kAntennasLabel, !m_totalStation);
  Show(*this, kAuxAbove, m_dual);
  Show(*this, kStepLabels[1], m_dual);
  // The boom pivot is the third step with two antennas and moves up to second when the auxiliary
  // step is hidden.
  SetDlgItemText(static_cast<int>(kStepLabels[2]), m_dual ? L"3." : L"2.");

  // Cleared first so that a prism page uses no offset, even if the page was loaded before.
  m_vOffset = 0.0;
  if (!m_totalStation) {
    const XMLGPS gps = ReadReceiver();
    m_vOffset = VOffsetOf(gps.Antenna);
    XMLMachine parameters;
    if (m_xml)
      m_xml->ExtractMachineParameters(parameters);
    // The two filters differ in bit 4096, which is required for this position input and excluded
    // for the others, and in bit 2048, which is excluded for this input alone.
    const bool pindlow = parameters.CurrentPositionInput == L"Pindlow";
    if (m_antenna.GetSafeHwnd()) {
      CAntennaFactory::Instance()->PopulateCombo(m_antenna, gps.Antenna.Type.GetString(),
                                                 pindlow ? kPindlowRequired : kRequired,
                                                 pindlow ? kPindlowExcluded : kExcluded);
      // If the stored type did not get selected, the first entry is chosen, so a list with entries
      // has a selection for SavePage to read.
      if (m_antenna.GetCurSel() < 0 && m_antenna.GetCount() > 0)
        m_antenna.SetCurSel(0);
    }
  }
  const XMLExcavator excavator = ReadExcavator(m_xml);
  // With 2.50 stored and an antenna offset of 0.10, the page shows 2.40. "No value" passes through
  // Moved unchanged.
  m_mainAbove.m_value = Moved(excavator.MainOffsetAbove, -m_vOffset);
  m_auxAbove.m_value = Moved(excavator.AuxOffsetAbove, -m_vOffset);
  m_boomPivot.m_value = excavator.BoomPivotHeightAboveTracks;
  Show(*this, kBoomPivot, !excavator.KomatsuInterface);
}

bool CExcavatorAntennaHeights::IsIncomplete()
{
  UpdateData(TRUE);
  return (m_dual && m_auxAbove.m_value == kUnset) || m_mainAbove.m_value == kUnset || m_boomPivot.m_value == kUnset;
}

// Applies the pending network address to the primary connection, then makes sure the connection
// type is one of the known kinds. SavePage calls it before the receiver record is written.
void CExcavatorAntennaHeights::StoreConnection(XMLGPS& gps)
{
  XMLComms& comms = gps.Comms;
  bool applied = false;
  if (m_newMachine && !m_address.IsEmpty()) {
    const std::optional<DWORD> address = gnss_page::AddressValue(m_address);
    // TCP is preferred when the record has no address yet and is not already UDP. An unaddressed
    // "Serial Cable" connection therefore becomes TCP, while a "UDP" one falls to the second
    // branch if its destination is still 0.
    if (comms.IPAddress == 0 && !Begins(comms.ConnectionType, L"UDP")) {
      comms.ConnectionType = L"TCP";
      comms.IPAddress = address.value_or(0);
      comms.Password = machine_network::DevicePassword();
      // Port 0 means none was given, so the record's own port stays.
      if (m_port != 0)
        comms.Port = m_port;
      m_address.Empty();
      applied = true;
    } else if (comms.DestinationIPAddress == 0 && !Begins(comms.ConnectionType, L"TCP")) {
      comms.ConnectionType = L"UDP";
      comms.DestinationIPAddress = address.value_or(0);
      m_address.Empty();
      applied = true;
    }
  }
  // A type with none of the four prefixes, such as an empty one, becomes a serial cable. Variants
  // that merely begin with a known prefix are kept.
  if (!applied && !Begins(comms.ConnectionType, L"Serial") && !Begins(comms.ConnectionType, L"Bluetooth") &&
      !Begins(comms.ConnectionType, L"TCP") && !Begins(comms.ConnectionType, L"UDP"))
    comms.ConnectionType = L"Serial Cable";
}

// Needs an open machine file, which SavePage checks before calling. The offset is that of the
// antenna being saved, or 0 for a prism.
void CExcavatorAntennaHeights::StoreExcavator(double vOffset, bool withReceiver)
{
  XMLExcavator excavator = ReadExcavator(m_xml);
  excavator.MainOffsetAbove = Moved(m_mainAbove.m_value, vOffset);
  // A prism has no auxiliary antenna, and a single antenna's hidden edit is not the user's.
  if (withReceiver && m_dual)
    excavator.AuxOffsetAbove = Moved(m_auxAbove.m_value, vOffset);
  excavator.BoomPivotHeightAboveTracks = m_boomPivot.m_value;
  ReplaceExcavator(*m_xml, excavator);
}

void CExcavatorAntennaHeights::SavePage()
{
  if (!m_xml)
    return;
  if (m_totalStation) {
    XMLTotalStation station;
    station.Name = m_receiverName;
    // If a station of this name is stored, its other fields are carried over; the record is then
    // modified, or created if modifying fails.
    m_xml->ExtractRecord(station);
    if (!m_xml->ModifyRecord(station, false) && !m_xml->CreateRecord(station))
      Log().error("The antenna heights page could not write the total station record");
    StoreExcavator(0.0, false);
    return;
  }
  // The item data, not the row number, identifies the antenna, because the list is filtered.
  // Without a selection the factory's default type is used.
  const CString type = m_antenna.GetSafeHwnd() && m_antenna.GetCurSel() >= 0
                           ? CString(CAntennaFactory::Instance()->Identifier(m_antenna.GetCurSelItemData()).c_str())
                           : CString(CAntennaFactory::Instance()->DefaultIdentifier().c_str());
  XMLGPS gps = ReadReceiver();
  gps.Antenna.Name = L"Main";
  gps.Antenna.Type = type;
  gps.SecondAntenna.Name = L"Aux";
  gps.SecondAntenna.Type = type;
  StoreConnection(gps);
  if (!m_xml->ModifyRecord(gps)) {
    // This record carries only the name, which is what the removal goes by; the full record is
    // created afterwards.
    XMLGPS any;
    any.Name = m_receiverName;
    for (int i = 0; i < kMaxRecordsOfAKind && m_xml->RemoveRecord(any); ++i) {
    }
    if (!m_xml->CreateRecord(gps))
      Log().error("The antenna heights page could not write the receiver record");
  }
  // Uses the type just chosen, not the offset kept from loading. If the shown 2.40 stays but the
  // new antenna's offset is 0.15, the record gets 2.55.
  StoreExcavator(VOffsetOf(gps.Antenna), true);
}
