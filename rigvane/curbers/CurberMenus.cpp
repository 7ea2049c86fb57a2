// The curber in the cab: the "Mold" submenu of the control menu (the stored molds, "Add/Edit..."
// and the two stand-still switches), the hand-over entry of a long-link curber with two
// stations, the "Range Pole" calibration of mold, leg and tracks, and the results of the dialogs
// these commands open. Everything runs on the UI thread; a hand-over's result is applied while
// the control loop is held, between two of the event thread's passes.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIntroDlg.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/calibration/ImplementCalibrateTrackResultsDlg.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/curbers/CurberMoldDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace curber_menus {
namespace {

constexpr UINT kMoldText = 13923;
constexpr UINT kAddEditText = 13048;
constexpr UINT kHandoverText = 13605;
constexpr UINT kRangePoleIcon = 13021;
// The mount points the stations take over with: the front station's and the rear's.
constexpr int kFrontMount = 10;
constexpr int kRearMount = 3;
// The mold entries follow the two switches.
constexpr int kFirstMoldOffset = 2;

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

// The calibration pictures of a control type: the track picture, then the edge and the heading
// reference pictures with a total station and GPS, and without.
struct Pictures {
  int tracks;
  int edgeTsGps, edgeOther;
  int referenceTsGps, referenceOther;
};

Pictures PicturesFor(const CString& control, bool fourTracks)
{
  if (control == L"Wirtgen" || control == L"Wirtgen SP")
    return {13093, 13086, 13088, 13085, 13087};
  if (control == L"Power Curber")
    return {13276, 13268, 13270, 13267, 13269};
  if (control == L"Power Curber 7700")
    return {13056, 13061, 13069, 13073, 13073};
  if (control == L"Miller Formless" || fourTracks)
    return {13108, 13099, 13100, 13101, 13102};
  return {13082, 13075, 13077, 13074, 13076};
}

// The track-results page's layout by control type: four tracks, the third track on the right,
// the second track at the rear.
std::array<bool, 3> TrackLayoutFor(const CString& control, bool fourTracks)
{
  if (control == L"Power Curber")
    return {false, true, true};
  if (control == L"Power Curber 7700")
    return {true, false, true};
  if (control == L"Wirtgen" || control == L"Wirtgen SP" || control == L"Miller Formless")
    return {true, false, false};
  return {fourTracks, !fourTracks, false};
}

// The wizard's track offsets in their order (front left, front right, rear left, rear right),
// with the leg each stands for; a three-track machine's right leg is its front right.
struct TrackSlot {
  ImplementOffsetIndex offset;
  const wchar_t* threeTrackLeg;
  const wchar_t* fourTrackLeg;
};
constexpr TrackSlot kTrackSlots[] = {
    {implcal_Track1Offset, C3Track::kFrontLeftLeg, C4Track::kFrontLeftLeg},
    {implcal_Track2Offset, C3Track::kRightLeg, C4Track::kFrontRightLeg},
    {implcal_Track3Offset, C3Track::kRearLeftLeg, C4Track::kRearLeftLeg},
    {implcal_Track4Offset, nullptr, C4Track::kRearRightLeg},
};

} // namespace
} // namespace curber_menus

using namespace curber_menus;

struct CCurber::CabDialogs {
  std::unique_ptr<CCurberMoldsEditDlg> moldsEdit;
  std::unique_ptr<CLPSHandoverLRBtDlg> handover;
  std::unique_ptr<CImplementCalibrateWizard> wizard;
  std::vector<std::unique_ptr<CPropertyPage>> pages;
  ~CabDialogs() { DeleteWizard(); }
  // The sheet goes first: a sheet still shown takes its pages' windows down with its own while
  // the pages are there.
  void DeleteWizard()
  {
    wizard.reset();
    pages.clear();
  }
};

void CCurber::CabDialogsDeleter::operator()(CabDialogs* dialogs) const
{
  delete dialogs;
}

CCurberMoldsEditDlg* CCurber::MoldsEditDialog() const
{
  return m_cabDialogs ? m_cabDialogs->moldsEdit.get() : nullptr;
}

CLPSHandoverLRBtDlg* CCurber::HandoverDialog() const
{
  return m_cabDialogs ? m_cabDialogs->handover.get() : nullptr;
}

CImplementCalibrateWizard* CCurber::CalibrationWizard() const
{
  return m_cabDialogs ? m_cabDialogs->wizard.get() : nullptr;
}

std::vector<CPropertyPage*> CCurber::CalibrationPages() const
{
  std::vector<CPropertyPage*> pages;
  if (m_cabDialogs)
    for (const auto& page : m_cabDialogs->pages)
      pages.push_back(page.get());
  return pages;
}

int CCurber::AddMoldSubmenus(MenuTree& parent, int base)
{
  m_MoldMenuNames.clear();
  int k = 0;
  for (const auto& [name, mold] : m_Molds) {
    parent.children.push_back(MenuEntry(base + kFirstMoldOffset + k, name, 0, name == m_CurrentMold));
    m_MoldMenuNames[kFirstMoldOffset + k] = name;
    ++k;
  }
  m_AddEditMenuID = base + kFirstMoldOffset + k;
  parent.children.push_back(MenuEntry(m_AddEditMenuID, Text(kAddEditText, L"Add/Edit..."), 0, false));
  return k + base + 1;
}

int CCurber::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  m_ControlMenuBase = base;
  m_HandoverMenuID = 0;
  MenuTree parent = MenuEntry(0, Text(kMoldText, L"Mold"), 0);
  AddMoldSubmenus(parent, base);
  parent.children.push_back(MenuEntry(base, L"Elev 0 Vel 0", 0, m_Elevation0WhenVelocity0));
  parent.children.push_back(MenuEntry(base + 1, L"Steer 0 Vel 0", 0, m_Steering0WhenVelocity0));
  menus.push_back(std::move(parent));
  // "Add/Edit..." holds base + 2 + N: the next menu starts one past it.
  return base + static_cast<int>(m_Molds.size()) + 3;
}

int CCurber::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int base = CMachine::GetToolMenuIDs(firstId, menus);
  m_HandoverMenuID = base;
  m_ControlMenuBase = 0;
  if (IsTotalStationType() && m_currentMountPoint == SMP_DUAL_CURBER)
    menus.push_back(MenuEntry(base, Text(kHandoverText, L"LPS Handover..."), CKorvelmMC::RadioConfigurationBitmapID()));
  return base + 1;
}

int CCurber::GetDualCalibrateSubMenus(int firstId, MenuTree& menu)
{
  m_DualCalibrateMenuBase = firstId;
  int last = firstId;
  const auto exists = [this](const CPositionSensor* sensor) {
    return sensor && sensor != static_cast<const CPositionSensor*>(m_noPositionSensor);
  };
  if (exists(m_primarySensor) && exists(m_secondarySensor)) {
    menu.children.push_back(MenuEntry(firstId + 1, L"Range Pole", kRangePoleIcon));
    last = firstId + 1;
  }
  return std::max(firstId, last) + 1;
}

bool CCurber::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);
  const auto show = [&](CWnd* dialog) {
    if (dialogOut)
      *dialogOut = dialog;
    return true;
  };
  if (m_DualCalibrateMenuBase != 0 && command == m_DualCalibrateMenuBase + 1) {
    OpenCalibrationWizard();
    return show(CalibrationWizard());
  }
  if (m_HandoverMenuID != 0 && command == m_HandoverMenuID) {
    OpenHandover(parent);
    return show(HandoverDialog());
  }
  if (m_ControlMenuBase == 0)
    return false;
  if (command == m_ControlMenuBase) {
    m_Elevation0WhenVelocity0 = !m_Elevation0WhenVelocity0;
    return show(nullptr);
  }
  if (command == m_ControlMenuBase + 1) {
    m_Steering0WhenVelocity0 = !m_Steering0WhenVelocity0;
    return show(nullptr);
  }
  const auto mold = m_MoldMenuNames.find(command - m_ControlMenuBase);
  if (mold != m_MoldMenuNames.end()) {
    bool chosen = false;
    {
      // The steering and control data read the mold's, leg's and propulsion's offsets on the
      // event thread: the mold changes between two of its passes.
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      chosen = SetCurrentMold(mold->second);
    }
    if (chosen) {
      SaveXML(true);
      return show(nullptr);
    }
  }
  // "Add/Edit...": the molds edit dialog on a copy of the molds and the current mold's name (one
  // left from before goes first).
  if (m_AddEditMenuID != 0 && command == m_AddEditMenuID) {
    if (!m_cabDialogs)
      m_cabDialogs.reset(new CabDialogs);
    m_cabDialogs->moldsEdit = std::make_unique<CCurberMoldsEditDlg>(parent);
    m_cabDialogs->moldsEdit->SetMolds(m_Molds, m_CurrentMold);
    return show(m_cabDialogs->moldsEdit.get());
  }
  return false;
}

bool CCurber::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  const int command = static_cast<int>(id);
  // Only "Range Pole" (base + 1) is the curber's: the id after it is the machine's next entry.
  if (m_DualCalibrateMenuBase != 0 && command == m_DualCalibrateMenuBase + 1) {
    EndCalibrationWizard(result);
    return true;
  }
  if (m_HandoverMenuID != 0 && command == m_HandoverMenuID) {
    EndHandover(result);
    return true;
  }
  // The editor has OK only: every change made in it stays, whatever the result.
  if (m_AddEditMenuID != 0 && command == m_AddEditMenuID) {
    if (CCurberMoldsEditDlg* editor = MoldsEditDialog()) {
      editor->GetMolds(m_Molds);
      SaveXML(true);
      m_cabDialogs->moldsEdit.reset();
    }
    return true;
  }
  return m_ControlMenuBase != 0 && m_MoldMenuNames.count(command - m_ControlMenuBase) > 0;
}

// ---- the calibration of mold, leg and tracks ----

void CCurber::DeleteCalibrationWizard()
{
  if (m_cabDialogs)
    m_cabDialogs->DeleteWizard();
}

void CCurber::OpenCalibrationWizard()
{
  if (!m_cabDialogs)
    m_cabDialogs.reset(new CabDialogs);
  CabDialogs& dialogs = *m_cabDialogs;
  dialogs.DeleteWizard();
  const CString& control = m_sensorInput;
  const Pictures pictures = PicturesFor(control, m_HasFourTracks);
  const bool tsGps = IsTotalStationPlusGPS();
  const int edgePicture = tsGps ? pictures.edgeTsGps : pictures.edgeOther;
  const int referencePicture = tsGps ? pictures.referenceTsGps : pictures.referenceOther;

  dialogs.wizard = std::make_unique<CImplementCalibrateWizard>(implcal_SingleEdge);
  CImplementCalibrateWizard& wizard = *dialogs.wizard;
  wizard.m_sensor1 = m_primarySensor;
  wizard.m_sensor2 = m_secondarySensor;
  wizard.m_defaultHeading = Bearing();
  if (m_Mold) {
    wizard.m_width = m_Mold->Length();
    wizard.m_offsets[implcal_LeftSensor] = {m_Mold->SensorOffsetAhead(), m_Mold->SensorOffsetAbove(),
                                            m_Mold->SensorOffsetRight()};
  }
  if (m_Leg)
    wizard.m_offsets[implcal_RightSensor] = {m_Leg->SensorOffsetAhead(), m_Leg->SensorOffsetAbove(),
                                             m_Leg->SensorOffsetRight()};
  for (const TrackSlot& slot : kTrackSlots) {
    double ahead = GEO_UNSET;
    double right = GEO_UNSET;
    const wchar_t* leg = m_HasFourTracks ? slot.fourTrackLeg : slot.threeTrackLeg;
    if (leg && LegOffset(leg, ahead, right))
      wizard.m_offsets[slot.offset] = {ahead, GEO_UNSET, right};
  }

  // Each page after the introduction carries its position in the sheet, counting from 1; Next and
  // Back move one page.
  int step = 0;
  const auto add = [&](std::unique_ptr<CPropertyPage> page) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    wizard.AddPage(page.get());
    dialogs.pages.push_back(std::move(page));
  };
  const auto edge = [&](auto page, bool twoDimensional, bool skippable) {
    page->m_sheet = &wizard;
    page->m_twoDimensional = twoDimensional;
    page->m_skippable = skippable;
    add(std::move(page));
  };
  auto intro = std::make_unique<CImplementCalibrateIntroDlg>();
  intro->m_sheet = &wizard;
  add(std::move(intro));
  // The tracks, then the mold's edge, then the heading reference.
  const int trackPages = m_HasFourTracks ? 4 : 3;
  for (int t = 0; t < trackPages; ++t) {
    ++step;
    edge(std::make_unique<CImplementCalibrateEdgeGPSDlg>(implpoint_Track1 + t, implcal_Track1 + t, pictures.tracks, step),
         true, true);
  }
  ++step;
  edge(std::make_unique<CImplementCalibrateEdgeGPSDlg>(implpoint_MachineReference, implcal_LeftEdge, edgePicture, step),
       false, true);
  ++step;
  edge(std::make_unique<CImplementCalibrateEdgeGPS2Dlg>(implpoint_HeadingReference2, implcal_HeadingReference,
                                                        referencePicture, step),
       true, true);

  auto tracks = std::make_unique<CImplementCalibrateTrackResultsDlg>(pictures.tracks, ++step);
  tracks->m_sheet = &wizard;
  const std::array<bool, 3> layout = TrackLayoutFor(control, m_HasFourTracks);
  tracks->m_fourTracks = layout[0];
  tracks->m_thirdTrackRight = layout[1];
  tracks->m_trackTwoAtRear = layout[2];
  tracks->m_threeTracks = !m_Mold || m_Mold->MountedOn() != 1;
  add(std::move(tracks));
  for (const int kind : {static_cast<int>(implresult_Rear), static_cast<int>(implresult_Front2)}) {
    auto page = std::make_unique<CImplementCalibrateResultDlg>(kind, ++step);
    page->m_sheet = &wizard;
    add(std::move(page));
  }
  wizard.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  wizard.m_psh.dwFlags &= ~PSH_HASHELP;
  wizard.SetWizardMode();
}

void CCurber::EndCalibrationWizard(int result)
{
  CImplementCalibrateWizard* wizard = CalibrationWizard();
  // A wizard run modally ends its Finish with ID_WIZFINISH: that is its OK.
  if (wizard && (result == IDOK || result == ID_WIZFINISH)) {
    // The steering reads the mold's, the leg's and the tracks' offsets on the event thread: they
    // change between two of its passes.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    const ImplementOffsets& mold = wizard->m_offsets[implcal_LeftSensor];
    const ImplementOffsets& leg = wizard->m_offsets[implcal_RightSensor];
    if (m_Mold)
      m_Mold->ChangeSensorOffset(mold.above, mold.ahead, mold.right);
    if (m_Leg)
      m_Leg->ChangeSensorOffset(leg.above, leg.ahead, leg.right);
    for (const TrackSlot& slot : kTrackSlots) {
      const ImplementOffsets& track = wizard->m_offsets[slot.offset];
      // A track the wizard left empty keeps its offsets.
      if (track.ahead == GEO_UNSET)
        continue;
      const legs::LegOffset offset{track.ahead, track.right};
      if (m_HasFourTracks && m_FourTrack)
        m_FourTrack->SetLeg(slot.fourTrackLeg, offset);
      else if (!m_HasFourTracks && m_ThreeTrack && slot.threeTrackLeg)
        m_ThreeTrack->SetLeg(slot.threeTrackLeg, offset);
    }
    SaveXML(true);
  }
  DeleteCalibrationWizard();
}

// ---- the hand-over ----

void CCurber::OpenHandover(CWnd* parent)
{
  if (!m_cabDialogs)
    m_cabDialogs.reset(new CabDialogs);
  CabDialogs& dialogs = *m_cabDialogs;
  dialogs.handover.reset();
  auto* front = dynamic_cast<CHalvexRoboticTS*>(m_FrontStation);
  // The dialog needs the station the first side is on.
  if (!front)
    return;
  auto* rear = dynamic_cast<CHalvexRoboticTS*>(m_RearStation);
  std::vector<CHalvexRoboticTS*> spares;
  for (const auto& [name, station] : m_Stations)
    if (station && station != m_FrontStation && station != m_RearStation)
      spares.push_back(station);
  dialogs.handover = std::make_unique<CLPSHandoverLRBtDlg>(this, static_cast<int>(m_currentMountPoint), front, rear,
                                                           spares, parent, 0);
  dialogs.handover->m_firstTransitionDistance = m_LeftTransitionRate;
  dialogs.handover->m_secondTransitionDistance = m_RightTransitionRate;
}

void CCurber::EndHandover(int result)
{
  CLPSHandoverLRBtDlg* dialog = HandoverDialog();
  if (!dialog)
    return;
  bool switched = false;
  // The control step must never see a half-exchanged pair: it is held from here until the
  // sensors are the new stations and the file is saved, and the exchange runs between two of the
  // event thread's passes.
  InhibitControlLoop(true);
  {
    struct Release {
      CCurber& curber;
      ~Release() { curber.InhibitControlLoop(false); }
    } release{*this};
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    if (auto* next = dynamic_cast<mc::CLPS*>(dialog->m_newFirst); next && next != m_FrontStation) {
      next->SetElevationOffset(m_FrontStation ? m_FrontStation->AdditionalElevationOffset() : 0.0);
      next->SetMountPosition(kFrontMount);
      m_FrontStation = next;
      m_PrimaryStationName = next->Name();
      switched = true;
    }
    if (auto* next = dynamic_cast<mc::CLPS*>(dialog->m_newSecond); next && next != m_RearStation) {
      next->SetElevationOffset(m_RearStation ? m_RearStation->AdditionalElevationOffset() : 0.0);
      next->SetMountPosition(kRearMount);
      m_RearStation = next;
      m_SecondaryStationName = next->Name();
      switched = true;
    }
    bool ratesChanged = false;
    if (result == IDOK) {
      ratesChanged = dialog->m_firstTransitionDistance != m_LeftTransitionRate ||
                     dialog->m_secondTransitionDistance != m_RightTransitionRate;
      m_LeftTransitionRate = dialog->m_firstTransitionDistance;
      m_RightTransitionRate = dialog->m_secondTransitionDistance;
    }
    if (m_FrontStation)
      m_primarySensor = m_FrontStation;
    if (m_RearStation)
      m_secondarySensor = m_RearStation;
    if (switched || ratesChanged || dialog->m_changed)
      SaveXML(true);
  }
  m_cabDialogs->handover.reset();
  if (switched) {
    PopulateSensorButtonList();
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  }
}
