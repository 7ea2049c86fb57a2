/*
 * Converts between the drill and receiver records of the machine file and what two antenna pages
 * show. In both pages LoadPage turns record values into measured ones and SavePage does the
 * reverse, so a change of sign or offset in one must be mirrored in the other. Both pages write to
 * the same drill record, and each save reads it afresh and replaces only its own fields, which
 * keeps the other page's values. The 2e-308 marker for an empty field passes through the
 * conversions unchanged.
 */
#include "rigvane/drills/DrillAntennaPages.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/DataExchange.h"

#include <Poco/Logger.h>

#include <memory>

namespace drill_antenna_pages {

constexpr double kUnset = 2e-308;
// Bounds the removal of a kind of record before it is created anew.
constexpr int kMaxRecordsOfAKind = 64;
constexpr const wchar_t* kReceiverName = L"Cab";

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Drill");
}

// Its own inverse, so loading and saving both use it: -1.0 in the record shows as 1.0 and goes
// back as -1.0. Without the guard an empty value would become -2e-308, which no longer equals
// kUnset, and IsIncomplete would take the field as filled.
double Negated(double value)
{
  return value == kUnset ? kUnset : -value;
}
// The guard matters here too: 2e-308 plus an offset of 0.1 is simply 0.1, so an empty height would
// turn into a real one.
double Moved(double value, double offset)
{
  return value == kUnset ? kUnset : value + offset;
}

void SetSheetTitle(CWnd& page, const wchar_t* title)
{
  if (auto* sheet = dynamic_cast<CPropertySheet*>(page.GetParent()))
    sheet->SetTitle(title);
}

// The height offset of an antenna model.
double HeightOffset(XMLGNSSAntenna record)
{
  // The unique_ptr frees the antenna the factory made. If the factory makes none, the offset is 0
  // and heights are shown and stored unchanged.
  const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(record));
  return antenna ? antenna->VOffset() : 0.0;
}

// Modify, else remove every drill record and create it anew, so the file ends with one.
void ReplaceDrill(CXMLMachineFile& file, const XMLDrill& drill)
{
  if (file.ModifyRecord(drill, false))
    return;
  // Ends at the first RemoveRecord that returns false; the count stops it should the call go on
  // returning true.
  for (int i = 0; i < kMaxRecordsOfAKind && file.RemoveRecord(drill); ++i) {
  }
  if (!file.CreateRecord(drill))
    Log().error("The drill record could not be written");
}

} // namespace drill_antenna_pages

XMLDrill DrillPagesRecord()
{
  XMLDrill drill;
  drill.BoomLength = 5.0;
  drill.BoomPivotHeightAboveTracks = 1.5;
  drill.BoomPivotAheadOfCenterOfRotation = 0.5;
  drill.MainOffsetAbove = 1.0;
  // After Negated the mounting page shows this as 1.0 and the -2.0 below as 2.0, while
  // AuxOffsetRight appears as it stands, 0.5.
  drill.MainOffsetAhead = -1.0;
  drill.MainOffsetRight = -2.0;
  drill.AuxOffsetAbove = 1.0;
  drill.AuxOffsetAhead = -1.0;
  drill.AuxOffsetRight = 0.5;
  return drill;
}

// A failed read replaces the whole record, so nothing half filled gets through. The defaults are
// not written to the file here.
XMLDrill ReadDrillPagesRecord(CXMLMachineFile* file)
{
  XMLDrill drill;
  if (!file || !file->ExtractRecord(drill, 0))
    drill = DrillPagesRecord();
  return drill;
}

// ---- CDrillGPSAntennaMounts ----

CDrillGPSAntennaMounts::CDrillGPSAntennaMounts() : CRigvanePageBase(IDD, -1, kPicture, kBitmap) {}

void CDrillGPSAntennaMounts::InitPage()
{
  drill_antenna_pages::SetSheetTitle(*this, L"Drill Antenna Mounting");
}

void CDrillGPSAntennaMounts::DoPageDataExchange(CDataExchange* dx)
{
  DDX_LengthControl(dx, kAuxRight, m_auxRight);
  DDX_LengthControl(dx, kMainRight, m_mainRight);
  DDX_LengthControl(dx, kMainAhead, m_mainAhead);
  DDX_LengthControl(dx, kAuxAhead, m_auxAhead);
}

void CDrillGPSAntennaMounts::LoadPage()
{
  using drill_antenna_pages::Negated;
  const XMLDrill drill = ReadDrillPagesRecord(m_xml);
  m_mainAhead.m_value = Negated(drill.MainOffsetAhead);
  m_mainRight.m_value = Negated(drill.MainOffsetRight);
  m_auxAhead.m_value = Negated(drill.AuxOffsetAhead);
  m_auxRight.m_value = drill.AuxOffsetRight;
}

bool CDrillGPSAntennaMounts::IsIncomplete()
{
  using drill_antenna_pages::kUnset;
  // Brings the typed values into the members. SavePage reads those members without fetching them
  // itself, so an UpdateData(TRUE) has to come before it.
  UpdateData(TRUE);
  return m_mainAhead.m_value == kUnset || m_mainRight.m_value == kUnset || m_auxAhead.m_value == kUnset ||
         m_auxRight.m_value == kUnset;
}

void CDrillGPSAntennaMounts::SavePage()
{
  using drill_antenna_pages::Negated;
  if (!m_xml)
    return;
  XMLDrill drill;
  // Read again so that the fields this page does not show survive the save. The result also
  // chooses between modifying and creating below.
  const bool found = m_xml->ExtractRecord(drill, 0);
  if (!found)
    drill = DrillPagesRecord();
  drill.MainOffsetAhead = Negated(m_mainAhead.m_value);
  drill.MainOffsetRight = Negated(m_mainRight.m_value);
  drill.AuxOffsetAhead = Negated(m_auxAhead.m_value);
  drill.AuxOffsetRight = m_auxRight.m_value;
  if (!(found ? m_xml->ModifyRecord(drill, false) : m_xml->CreateRecord(drill)))
    drill_antenna_pages::Log().error("The antenna mounting page could not write the drill record");

  // A new laser-receiver record: 3D, receiver on the left 1 m along and 0.15 m above the pivot line.
  XMLHobrisk laser;
  laser.Use3DMode = true;
  laser.LaserMountedLeftSide = true;
  laser.LaserOffsetAlongPivotLine = 1.0;
  laser.LaserOffsetAbovePivotLine = 0.15;
  // A record found in the file replaces the values set above, its offsets included, so they serve
  // only as defaults for a new one.
  const bool laserFound = m_xml->ExtractRecord(laser, 0);
  // Set a second time because the record just read may have had 3D use switched off.
  laser.Use3DMode = true;
  laser.Use2DMode = m_2D;
  if (!(laserFound ? m_xml->ModifyRecord(laser, true) : m_xml->CreateRecord(laser)))
    drill_antenna_pages::Log().error("The antenna mounting page could not write the laser receiver record");
}

// ---- CDrillGPSAntennaHeights ----

CDrillGPSAntennaHeights::CDrillGPSAntennaHeights() : CRigvanePageBase(IDD, -1, kPicture, kBitmap) {}

void CDrillGPSAntennaHeights::InitPage()
{
  SetDlgItemText(static_cast<int>(kAntennasLabel), L"Antennas :");
  drill_antenna_pages::SetSheetTitle(*this, L"Drill Antenna Heights");
}

void CDrillGPSAntennaHeights::DoPageDataExchange(CDataExchange* dx)
{
  DDX_LengthControl(dx, kMainAbove, m_mainAbove);
  DDX_LengthControl(dx, kAuxAbove, m_auxAbove);
  DDX_LengthControl(dx, kBoomPivot, m_boomPivot);
  DDX_V21ComboControl(dx, kAntenna, m_antenna);
}

// Finds the receiver by name. If that fails, the record is rebuilt from scratch with the default
// comms, so nothing from the failed read is left in it. Loading and saving both start from this
// result.
XMLGPS CDrillGPSAntennaHeights::ReadReceiver() const
{
  XMLGPS gps;
  gps.Name = drill_antenna_pages::kReceiverName;
  if (!m_xml || !m_xml->ExtractRecord(gps)) {
    gps = XMLGPS();
    gps.Name = drill_antenna_pages::kReceiverName;
    gps.Comms = m_primaryCommsDefault;
    gps.AuxComms = m_secondaryCommsDefault;
    gps.RazorivMode = false;
  }
  gps.MountedOn = drill_antenna_pages::kReceiverName;
  return gps;
}

void CDrillGPSAntennaHeights::LoadPage()
{
  using drill_antenna_pages::Moved;
  const XMLGPS gps = ReadReceiver();
  const double h = drill_antenna_pages::HeightOffset(gps.Antenna);
  const XMLDrill drill = ReadDrillPagesRecord(m_xml);
  // Shows the height as measured: 1.0 in the record with a model offset of 0.1 appears as 0.9.
  // SavePage adds the offset back.
  m_mainAbove.m_value = Moved(drill.MainOffsetAbove, -h);
  m_auxAbove.m_value = Moved(drill.AuxOffsetAbove, -h);
  m_boomPivot.m_value = drill.BoomPivotHeightAboveTracks;
  if (m_antenna.GetSafeHwnd()) {
    CAntennaFactory::Instance()->PopulateCombo(m_antenna, gps.Antenna.Type.GetString(), kRequired, kExcluded);
    // A recorded type that is not in the filtered list leaves no selection, so the first model is
    // chosen instead.
    if (m_antenna.GetCurSel() < 0 && m_antenna.GetCount() > 0)
      m_antenna.SetCurSel(0);
  }
  if (CWnd* pivot = GetDlgItem(static_cast<int>(kBoomPivot)))
    pivot->ShowWindow(SW_SHOW);
}

bool CDrillGPSAntennaHeights::IsIncomplete()
{
  using drill_antenna_pages::kUnset;
  UpdateData(TRUE);
  return m_mainAbove.m_value == kUnset || m_auxAbove.m_value == kUnset || m_boomPivot.m_value == kUnset;
}

void CDrillGPSAntennaHeights::SavePage()
{
  using drill_antenna_pages::Moved;
  if (!m_xml)
    return;
  // Without a list window or a selection the catalogue's default model is stored, so the receiver
  // record gets a type from the factory either way.
  const CString type =
      m_antenna.GetSafeHwnd() && m_antenna.GetCurSel() >= 0
          ? CString(CAntennaFactory::Instance()->Identifier(m_antenna.GetCurSelItemData()).c_str())
          : CString(CAntennaFactory::Instance()->DefaultIdentifier().c_str());
  XMLGPS gps = ReadReceiver();
  gps.RazorivMode = false;
  gps.Antenna.Name = L"Main";
  gps.Antenna.Type = type;
  gps.SecondAntenna.Name = L"Aux";
  gps.SecondAntenna.Type = type;
  if (!m_xml->ModifyRecord(gps)) {
    // Carries only the name, so the removal does not depend on the contents of the record about to
    // be written.
    XMLGPS any;
    any.Name = drill_antenna_pages::kReceiverName;
    for (int i = 0; i < drill_antenna_pages::kMaxRecordsOfAKind && m_xml->RemoveRecord(any); ++i) {
    }
    if (!m_xml->CreateRecord(gps))
      drill_antenna_pages::Log().error("The antenna heights page could not write the receiver record");
  }
  // Must follow the assignment of the chosen type. A measured 0.9 is stored as 1.0 with an offset
  // of 0.1 but as 1.1 with 0.2: the measurement stays and the reference height moves.
  const double h = drill_antenna_pages::HeightOffset(gps.Antenna);
  XMLDrill drill = ReadDrillPagesRecord(m_xml);
  drill.MainOffsetAbove = Moved(m_mainAbove.m_value, h);
  drill.AuxOffsetAbove = Moved(m_auxAbove.m_value, h);
  drill.BoomPivotHeightAboveTracks = m_boomPivot.m_value;
  drill_antenna_pages::ReplaceDrill(*m_xml, drill);
}
