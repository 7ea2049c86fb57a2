// The bridge-deck finisher's cab menus (the total-station hand-over), its setup and options
// pages and its diagnostics tab.
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/compactors/BridgeDeckDiagnosticsDlg.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

#include <algorithm>

namespace bridge_deck_menus {
namespace {

constexpr int kSensorDefaultMount = 5;
constexpr const wchar_t* kScreed = L"Screed";
constexpr const wchar_t* kGeneric = L"Generic";

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

// The dialog names the station that took over only when it was closed with OK; closed otherwise,
// a hand-over made in it has still happened (the old station is on standby), and the station
// that took over is the one offered candidate no longer on standby (none when two could be).
CHalvexRoboticTS* TakerAfterCancel(CLPSHandoverLRBtDlg& dialog, CPositionSensor* primary)
{
  CHalvexRoboticTS* found = nullptr;
  for (CHalvexRoboticTS* offered : dialog.StatusList()) {
    if (!offered || offered == primary || handover::IsStandby(offered))
      continue;
    if (found)
      return nullptr;
    found = offered;
  }
  return found;
}

} // namespace
} // namespace bridge_deck_menus

using namespace bridge_deck_menus;

// ---- Tool menu and the hand-over ----

int CBridgeDeck::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int n = CMachine::GetToolMenuIDs(firstId, menus);
  m_handoverMenuId = n;
  if (m_controlSystemName == CTotalStation::StaticIdentifier())
    menus.push_back(MenuEntry(n, Text(kHandoverText, L"LPS Handover..."), CKorvelmMC::RadioConfigurationBitmapID()));
  return std::max(n, m_handoverMenuId) + 1;
}

bool CBridgeDeck::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (m_handoverMenuId == 0 || id != static_cast<unsigned>(m_handoverMenuId))
    return false;
  m_handoverDialog.reset();
  std::vector<CHalvexRoboticTS*> candidates;
  const CString primaryName = m_primarySensor->Name();
  for (const auto& [name, station] : m_totalStations)
    if (auto* robotic = dynamic_cast<CHalvexRoboticTS*>(station); robotic && name != primaryName && robotic->InUse())
      candidates.push_back(robotic);
  m_handoverDialog = std::make_unique<CLPSHandoverLRBtDlg>(
      this, static_cast<int>(m_currentMountPoint), dynamic_cast<CHalvexRoboticTS*>(m_primarySensor), nullptr,
      candidates, parent, 0);
  CLPSHandoverLRBtDlg& dialog = *m_handoverDialog;
  dialog.m_firstTransitionDistance = m_leftLPSTransitionRate;
  dialog.m_secondTransitionDistance = m_rightLPSTransitionRate;
  dialog.m_horizontalTolerance = m_lpsHorizontalTolerance;
  dialog.m_elevationTolerance = m_lpsElevationTolerance;
  dialog.m_prismSeparationTolerance = kUnset;
  dialog.m_transitionElevation = m_transitionLPSElevation;
  for (const LPSHandoverEntry& entry : m_handoverEntries)
    dialog.AddHandoverEntry(entry);
  if (dialogOut)
    *dialogOut = &dialog;
  return true;
}

bool CBridgeDeck::EndMenuRequest(unsigned id, int result, bool& save)
{
  const bool handled = CMachine::EndMenuRequest(id, result, save);
  // The controller forgets the flag whenever one of the cab's dialogs closes: it is sent again.
  if (HasGPlus())
    m_controller->SetElevation0WhenVelocity0(Elevation0WhenVelocity0());
  if (handled)
    return true;
  if (m_handoverMenuId == 0 || id != static_cast<unsigned>(m_handoverMenuId))
    return false;
  if (!m_handoverDialog)
    return true;
  CLPSHandoverLRBtDlg& dialog = *m_handoverDialog;
  bool switched = false;
  // No control step may see a half-switched sensor: the loop is held from here until the file
  // is saved, and the switch falls between two of the event thread's passes.
  InhibitControlLoop(true);
  {
    // The loop is let go on every way out, a failed save or a throw included.
    struct Release {
      CBridgeDeck& machine;
      ~Release() { machine.InhibitControlLoop(false); }
    } release{*this};
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    CPositionSensor* target = dialog.m_newFirst ? dialog.m_newFirst : TakerAfterCancel(dialog, m_primarySensor);
    if (dialog.FirstHandoverRequested() && target && target != m_primarySensor) {
      CPositionSensor* old = m_primarySensor;
      target->SetMountPosition(kSensorDefaultMount);
      target->SetElevationOffset(old->AdditionalElevationOffset());
      SetPrimary(target);
      m_primaryLPSName = target->Name();
      switched = true;
    }
    m_handoverEntries.clear();
    LPSHandoverEntry entry;
    for (bool restart = true; dialog.GetNextHandoverEntry(entry.time, entry.side, entry.from, entry.to,
                                                          entry.northing, entry.easting, entry.elevation, restart);
         restart = false)
      m_handoverEntries.push_back(entry);
    if (result == IDOK) {
      m_leftLPSTransitionRate = dialog.m_firstTransitionDistance;
      m_rightLPSTransitionRate = dialog.m_secondTransitionDistance;
      m_lpsHorizontalTolerance = dialog.m_horizontalTolerance;
      m_lpsElevationTolerance = dialog.m_elevationTolerance;
      m_transitionLPSElevation = dialog.m_transitionElevation;
    }
    SaveXML(true);
  }
  m_handoverDialog.reset();
  if (switched) {
    PopulateSensorButtonList();
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  }
  return true;
}

// ---- Diagnostics ----

void CBridgeDeck::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  m_diagnosticsPage = std::make_unique<CBridgeDeckDiagnosticsDlg>(this, parent);
  pages.push_back(m_diagnosticsPage.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CBridgeDeck::EndDiagnostics()
{
  m_diagnosticsPage.reset();
  CMachine::EndDiagnostics();
  SaveXML(false);
}

// ---- Setup pages ----

CMachineOptionsDlg* CBridgeDeck::GetOptionsPage(const CString& sensorId, SensorMountPoint)
{
  auto* page = new CPaverOptionsDlg();
  page->m_titleId = StringID();
  page->m_implementName = kScreed;
  page->AddPositionInput(Text(14304, L"Farnook (Tervasc)"), L"Dostrel-SLR4");
  if (sensorId == CpzGPS::StaticIdentifier())
    page->AddPositionInput(Text(13645, L"Hublen"), L"Kordel");
  page->AddAuxiliarySystem(Text(13344, L"None"), L"None");
  page->m_showLengthEdit = true;
  page->AddValidCombination(L"", L"Kordel", L"Brelnik");
  // The paver page lets an entry through only by a combination that names it with the current
  // choices: each position input goes with the Gomaco G+ and with no sensor input, and they with
  // it, so that the offered entries are shown (the one above lets nothing through alone).
  for (const MachineOption& position : page->PositionInputs()) {
    page->AddValidCombination(position.identifier, kGomacoGPlus, L"");
    page->AddValidCombination(position.identifier, L"", L"None");
  }
  page->AddControlInterface(kGomacoGPlus, kGomacoGPlus, true, false, false);
  page->AddConfiguration(kGomacoGPlus, 13341, true, 2);
  return page;
}

void CBridgeDeck::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                                CMachineOptionsDlg* options)
{
  pages.clear();
  const CString mountName = IdentifierFromSensorMountPoint(mount);
  const bool pz = sensorId == CpzGPS::StaticIdentifier();
  if (sensorId == CTotalStation::StaticIdentifier())
    pages.push_back(new CLPSCommsLRBtDlg());

  auto* antenna = new CGPSImplementDlg();
  antenna->m_gpsName = mountName;
  antenna->m_gpsType = sensorId;
  antenna->m_mountedOn = kScreed;
  antenna->m_implementName = kScreed;
  antenna->m_implementType = kScreed;
  antenna->m_defaultWidth = 3.048;
  antenna->SetDefaults(3.2, mount == SMP_IMPLEMENT_LEFT_AND_RIGHT ? 0.0 : -1.6, 0.0, false);
  antenna->m_bitmapID = pz ? 14406 : 14407;
  antenna->m_totalStation = !pz;
  pages.push_back(antenna);

  if (!pz)
    return;
  if (!options || CRigvanePage::m_positionInput == kGeneric) {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = mountName;
    comms->m_gpsType = sensorId;
    pages.push_back(comms);
  }
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = mountName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = mountName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kScreed;
  pages.push_back(radio);
  auto* sorvik = new CSorvikReceiverDlg();
  sorvik->m_name = mountName;
  sorvik->m_receiverType = sensorId;
  pages.push_back(sorvik);
}
