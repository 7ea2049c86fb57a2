// The concrete paver's user-facing operations: the options page (its controllers and their layout
// pictures), its adjustments of the dual paver's setup pages, the "Working Window" and "Inserter"
// cab-menu entries, the "Slope offsets" shortcut and the pzLPS diagnostics tab. UI thread.
#include "rigvane/pavers/ConcretePaver.h"

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/dialogs/SlopeControlDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/pavers/ConcretepzLPSDiagnosticsDlg.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/views/InserterDlg.h"
#include "tessam/road/GeoRoad.h"

namespace concrete_paver_menus {
namespace {

constexpr const wchar_t* kWirtgen = L"Wirtgen";
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kImplementMiddle = L"Implement Middle";
constexpr int kTextBuffer = 65;

struct Picture {
  UINT bitmap;
  bool fourTrack;
  int code; // 0: the control point is at the front of the machine
};

struct ControllerEntry {
  UINT textId; // 0: the name is the display text
  const wchar_t* name;
  bool sensorInput;
  std::vector<Picture> pictures;
};

const std::vector<ControllerEntry>& Controllers()
{
  static const std::vector<ControllerEntry> rows = {
      {0, L"VAra", false, {{13051, false, 2}, {13055, true, 2}}},
      {0, L"Gomaco G+", true, {{13051, false, 2}, {13055, true, 2}}},
      {0, L"Guntert and Zimmerman", true, {{13054, true, 0}, {13056, true, 2}}},
      {0, L"Wirtgen", true, {{13052, false, 2}, {13056, true, 2}}},
      {0, L"Wirtgen SP", true, {{13052, false, 2}, {13056, true, 2}}},
      {0, L"Wirtgen PLC", false, {{13052, false, 2}, {13056, true, 2}}},
      {0, L"Power Paver", false, {{13052, false, 2}}},
      {0, L"Power Curber", false, {{13056, true, 2}}},
      {14042, L"Kordel", true, {{13051, false, 2}, {13055, true, 2}}},
      {0, L"VAra J1939", false, {{13051, false, 2}, {13055, true, 2}}},
      {0, L"CMI", true, {{13052, false, 2}, {13056, true, 2}}},
  };
  return rows;
}

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

MenuTree Entry(int id, UINT textId, const wchar_t* fallback, UINT icon)
{
  MenuTree entry;
  entry.commandId = static_cast<UINT>(id);
  entry.text = Text(textId, fallback);
  entry.bitmapId = icon;
  return entry;
}

CGeoRoad* CurrentAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject ? site->m_pProject->CurrentAlignment() : nullptr;
}

// The GNSS pages' pictures (first, second) by position input, grey and control at the front.
std::pair<UINT, UINT> SensorPictures(bool station, bool grey, bool front)
{
  if (station)
    return grey ? (front ? std::pair<UINT, UINT>{13060, 13064} : std::pair<UINT, UINT>{13061, 13065})
                : (front ? std::pair<UINT, UINT>{13059, 13063} : std::pair<UINT, UINT>{13058, 13062});
  return grey ? (front ? std::pair<UINT, UINT>{13068, 13072} : std::pair<UINT, UINT>{13069, 13073})
              : (front ? std::pair<UINT, UINT>{13067, 13071} : std::pair<UINT, UINT>{13066, 13070});
}

} // namespace
} // namespace concrete_paver_menus

using namespace concrete_paver_menus;

// ---- Options and setup pages ----

CMachineOptionsDlg* CConcretePaver::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  CPaverOptionsDlg* page = GetPaverOptionsPage(sensorId, mount);
  page->m_showLengthEdit = true;
  // With the control output "Kordel" the slope input "DO1" is offered.
  page->AddValidCombination(CString(), L"Kordel", L"DO1");
  for (const ControllerEntry& row : Controllers()) {
    const CString text = row.textId ? Text(row.textId, row.name) : CString(row.name);
    page->AddControlInterface(text, row.name, row.sensorInput, false, false);
    for (const Picture& picture : row.pictures)
      page->AddConfiguration(row.name, picture.bitmap, picture.fourTrack, picture.code);
  }
  // The paver page lets an entry through only by a combination that names it with the current
  // choices, and the one above lets nothing through alone: each position input goes with every
  // controller and every sensor input, and they with it, so that the offered entries are shown.
  for (const MachineOption& position : page->PositionInputs()) {
    for (const ControlInterfaceOption& control : page->ControlInterfaces())
      page->AddValidCombination(position.identifier, control.identifier, CString());
    for (const MachineOption& sensor : page->AuxiliarySystems())
      page->AddValidCombination(position.identifier, CString(), sensor.identifier);
  }
  return page;
}

void CConcretePaver::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                                   CMachineOptionsDlg* options)
{
  CDualPaver::GetSetupPages(pages, sensorId, mount, options);
  const CString pz = CpzGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  const bool mountSix = static_cast<int>(mount) == 6;

  bool front = false;
  if (m_trackPage) {
    m_trackPage->m_titleId = kStringId;
    m_trackPage->m_bitmapId = kFourTrackBitmap;
    if (auto* paverOptions = dynamic_cast<CPaverOptionsDlg*>(options)) {
      const PaverConfiguration configuration = paverOptions->GetCurrentConfiguration();
      m_trackPage->m_bitmapId = configuration.bitmapId;
      front = configuration.controlPosition == 0;
    }
  }
  if (m_firstSensorPage) {
    m_firstSensorPage->m_titleID = kStringId;
    m_firstSensorPage->m_behindNegated = true;
    m_firstSensorPage->m_insideSign = mountSix ? 0 : 1;
  }
  if (m_secondSensorPage) {
    m_secondSensorPage->m_titleID = kStringId;
    m_secondSensorPage->m_behindNegated = true;
    m_secondSensorPage->m_insideSign = mountSix ? 1 : 0;
  }

  const bool grey = IsGrey();
  const CString stationPlusGps = station + L"+" + CGPS::StaticIdentifier();
  if (options) {
    std::pair<UINT, UINT> pictures;
    if (sensorId == stationPlusGps) {
      // A station on one side and a receiver on the other: each page takes its own picture.
      pictures = grey ? std::pair<UINT, UINT>{mountSix ? 13065u : 13061u, mountSix ? 13069u : 13073u}
                      : std::pair<UINT, UINT>{mountSix ? 13062u : 13058u, mountSix ? 13066u : 13070u};
    } else {
      pictures = SensorPictures(sensorId == station, grey, front);
      // The other side's page mirrors the first on a right-side mount.
      if (mountSix)
        std::swap(pictures.first, pictures.second);
    }
    if (m_firstSensorPage)
      m_firstSensorPage->m_bitmapID = pictures.first;
    if (m_secondSensorPage)
      m_secondSensorPage->m_bitmapID = pictures.second;
  }

  // Receivers on both sides with the station in the middle: not offered by the options page, but
  // a file may hold it. The station's page is a total-station comms page, never a null page.
  m_middleImplementPage = nullptr;
  m_pzLPSStationPage = nullptr;
  if (sensorId == pz + L"+" + station) {
    auto* stationPage = new CLPSCommsDlg();
    stationPage->m_primaryName = kImplementMiddle;
    stationPage->m_primaryType = station;
    stationPage->m_primaryMount = PSMountedOn();
    stationPage->m_titleId = 14168; // "LPS Radio (Left)"
    stationPage->m_singleStation = true;
    m_pzLPSStationPage = stationPage;
    if (m_firstSensorPage)
      m_firstSensorPage->m_gpsType = pz;
    if (m_secondSensorPage)
      m_secondSensorPage->m_gpsType = pz;
    auto* middle = new CGPSImplementDlg();
    middle->SetDefaults(3.277, 0.0, 0.0, false);
    middle->m_titleID = kStringId;
    middle->m_gpsName = kImplementMiddle;
    middle->m_gpsType = station;
    const CString screed = GetImplementName();
    middle->m_mountedOn = screed;
    middle->m_implementName = screed;
    middle->m_implementType = screed;
    middle->m_bitmapID = 13058;
    middle->m_insideSign = 2;
    middle->m_totalStation = true;
    m_middleImplementPage = middle;
    pages.push_back(m_middleImplementPage);
    pages.push_back(m_pzLPSStationPage);
  }
}

// ---- Cab menus ----

int CConcretePaver::GetDualCalibrateSubMenus(int firstId, MenuTree& menu)
{
  const int next = CDualPaver::GetDualCalibrateSubMenus(firstId, menu);
  m_workingWindowMenuID = next;
  m_inserterMenuBase = 0;
  if (ControlType() != kWirtgen)
    return next;
  menu.children.push_back(Entry(next, kWorkingWindowText, L"Working Window", kWorkingWindowIcon));
  return next + 1;
}

int CConcretePaver::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int next = CDualPaver::GetControlMenuIDs(firstId, menus);
  m_workingWindowMenuID = 0;
  m_inserterMenuBase = next;
  MenuTree* bladeControl = nullptr;
  const int bladeId = m_screed ? m_screed->BladeControlMenuID() : 0;
  for (MenuTree& entry : menus)
    if (m_screed && static_cast<int>(entry.commandId) == bladeId) {
      bladeControl = &entry;
      break;
    }
  if (!bladeControl)
    return next + 1;
  if (ControlType() == kGomacoGPlus)
    bladeControl->children.push_back(Entry(next + 1, kInserterText, L"Inserter", kInserterIcon));
  return next + 2;
}

bool CConcretePaver::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CDualPaver::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);
  if (m_workingWindowMenuID != 0 && command == m_workingWindowMenuID) {
    if (!m_paverController)
      return true;
    m_keypad.reset();
    m_keypad = std::make_unique<CNumericKeypad>(nullptr, 0.0, 0, true, true, false);
    wchar_t buffer[kTextBuffer] = {};
    if (const CQuantityUnits* units = CQuantityUnits::Instance())
      m_keypad->m_text = units->FormatHDistance(m_paverController->WorkingWindow(), 3, buffer, kTextBuffer);
    if (dialogOut)
      *dialogOut = m_keypad.get();
    return true;
  }
  if (m_inserterMenuBase != 0 && command == m_inserterMenuBase + 1) {
    m_inserterDlg.reset();
    const double length = m_screed ? m_screed->Length() : 0.0;
    m_inserterDlg = std::make_unique<CInserterDlg>(2.0 * length);
    CInserterDlg& dialog = *m_inserterDlg;
    for (std::size_t kind = 0; kind < dialog.m_offsets.size() && kind < m_insertOffsets.size(); ++kind)
      dialog.m_offsets[kind] = m_insertOffsets[kind];
    dialog.m_alignment = m_insertAlignment;
    // The alignments offered are the site design's: OK takes the chosen one's name, and an
    // empty list would leave the inserter without an alignment (and so without points).
    if (CSiteParameters* site = CSiteParameters::Instance())
      dialog.m_designFile = site->m_pProject;
    dialog.m_kind = static_cast<unsigned>(m_insertType);
    dialog.m_start = m_insertStart;
    dialog.m_end = m_insertEnd;
    dialog.m_interval = m_insertInterval;
    dialog.m_import = m_useInsertCSV;
    dialog.m_selection = m_inserter.index;
    dialog.SetPoints(m_insertPoints);
    if (m_screed) {
      dialog.m_width = m_screed->Width();
      dialog.m_length = m_screed->Length();
    }
    if (m_twoTrack) {
      const C2Track::Leg left = m_twoTrack->LeftLeg(), right = m_twoTrack->RightLeg();
      dialog.m_fourTrack = false;
      dialog.m_tracks = {left.ahead, left.right, right.ahead, right.right,
                         left.ahead, left.right, right.ahead, right.right};
    } else if (m_fourTrack) {
      const C4Track::Leg fl = m_fourTrack->FrontLeftLeg(), fr = m_fourTrack->FrontRightLeg();
      const C4Track::Leg rl = m_fourTrack->RearLeftLeg(), rr = m_fourTrack->RearRightLeg();
      dialog.m_fourTrack = true;
      dialog.m_tracks = {fl.ahead, fl.right, fr.ahead, fr.right, rl.ahead, rl.right, rr.ahead, rr.right};
    }
    if (dialogOut)
      *dialogOut = m_inserterDlg.get();
    return true;
  }
  return false;
}

bool CConcretePaver::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CDualPaver::EndMenuRequest(id, result, save))
    return true;
  const int command = static_cast<int>(id);
  if (m_workingWindowMenuID != 0 && command == m_workingWindowMenuID) {
    if (m_keypad && m_paverController && result == 1) {
      // The keypad's number as far as it reads; "nan", "inf" and a number beyond a double hold
      // no width and read as a text without a number.
      double value = m_keypad->TypedNumber();
      if (const CQuantityUnits* units = CQuantityUnits::Instance())
        value = units->HDistanceToMetres(value);
      m_paverController->SetWorkingWindow(value);
      SaveXML(true);
    }
    m_keypad.reset();
    return true;
  }
  if (m_inserterMenuBase != 0 && command == m_inserterMenuBase + 1) {
    if (result == 1 && m_inserterDlg) {
      const CInserterDlg& dialog = *m_inserterDlg;
      for (std::size_t kind = 0; kind < dialog.m_offsets.size() && kind < m_insertOffsets.size(); ++kind)
        m_insertOffsets[kind] = dialog.m_offsets[kind];
      m_insertAlignment = dialog.m_alignment;
      m_insertType = static_cast<int>(dialog.m_kind);
      m_insertStart = dialog.m_start;
      m_insertEnd = dialog.m_end;
      m_insertInterval = dialog.m_interval;
      m_useInsertCSV = dialog.m_import;
      // The walk starts over on the new settings.
      SetInsertPoints({});
      if (CGeoRoad* alignment = CurrentAlignment())
        SetupInserterPoints(alignment->Name());
      SaveXML(true);
    }
    m_inserterDlg.reset();
    return true;
  }
  return false;
}

// ---- Shortcut ----

void CConcretePaver::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CDualPaver::GetShortcutButtons(manager, buttons, next);
  if (next < 0 || next >= static_cast<int>(buttons.size()) || ControlType().IsEmpty())
    return;
  VU21BitmapButton* button = buttons[static_cast<std::size_t>(next)];
  ++next;
  m_slopeOffsetsButton = button;
  if (!button)
    return;
  button->Update(kSlopeOffsetsImage, kSlopeOffsetsImage, TRUE);
  if (button->GetSafeHwnd()) {
    button->EnableWindow(TRUE);
    button->ShowWindow(SW_SHOW);
  }
  manager.push_back(CAppShortcut(button, Text(kSlopeOffsetsText, L"Offset"), kSlopeOffsetsName, true, true));
}

bool CConcretePaver::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                             MachineShortcutAction& action)
{
  const bool handled = CDualPaver::OnMachineShortcutButton(button, dialogId, flag, action);
  if (!button || button != m_slopeOffsetsButton)
    return handled;
  action = MachineShortcutOpenDialog;
  return true;
}

void CConcretePaver::GetShortcutDialog(VU21BitmapButton* button, VU21GenericDlg** out)
{
  if (!out)
    return;
  if (!button || button != m_slopeOffsetsButton) {
    CDualPaver::GetShortcutDialog(button, out);
    return;
  }
  auto* dialog = new CSlopeControlDlg(m_screed, nullptr, 0);
  dialog->SetElevationIncrement(GradeSetPointIncrement());
  dialog->SetPropulsion(m_propulsion);
  const bool grey = IsGrey();
  if (m_fourTrack) {
    dialog->SetBitmapID(grey ? kFourTrackGreyBitmap : kFourTrackBitmap);
    const C4Track::Leg fl = m_fourTrack->FrontLeftLeg(), fr = m_fourTrack->FrontRightLeg();
    const C4Track::Leg rl = m_fourTrack->RearLeftLeg(), rr = m_fourTrack->RearRightLeg();
    dialog->SetTrackOffsets(fl.ahead, fl.right, fr.ahead, fr.right, rl.ahead, rl.right, rr.ahead, rr.right);
  } else if (m_twoTrack) {
    dialog->SetBitmapID(grey ? kTwoTrackGreyBitmap : kTwoTrackBitmap);
    const C2Track::Leg left = m_twoTrack->LeftLeg(), right = m_twoTrack->RightLeg();
    dialog->SetTrackOffsets(left.ahead + kTrackHalfLength, left.right, right.ahead + kTrackHalfLength, right.right,
                            left.ahead - kTrackHalfLength, left.right, right.ahead - kTrackHalfLength, right.right);
  }
  *out = dialog;
}

void CConcretePaver::EndShortcutDialog(VU21GenericDlg* dialog, unsigned result)
{
  SaveXML(true);
  CDualPaver::EndShortcutDialog(dialog, result);
}

// ---- Diagnostics ----

void CConcretePaver::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  CDualPaver::GetDiagnosticPages(pages, parent);
  if (m_pzLPSPage && m_pzLPSPage->GetSafeHwnd())
    m_pzLPSPage->DestroyWindow();
  m_pzLPSPage.reset();
  if (!HasCompletepzLPSSet())
    return;
  m_pzLPSPage = std::make_unique<CConcretepzLPSDiagnosticsDlg>(this, parent);
  pages.push_back(m_pzLPSPage.get());
}

void CConcretePaver::EndDiagnostics()
{
  if (m_pzLPSPage && m_pzLPSPage->GetSafeHwnd())
    m_pzLPSPage->DestroyWindow();
  m_pzLPSPage.reset();
  CDualPaver::EndDiagnostics();
}

// ---- Sensor adjustment ----

void CConcretePaver::ForgetRightStationStatus(CSensorAdjustDlg* dialog)
{
  CLPSStatusDlg* shown = m_rightLPSStatusDlg.get();
  if (!dialog || !shown)
    return;
  if (dialog->StatusDlg() == shown)
    dialog->SetStatusDlg(nullptr);
  if (dialog->AuxStatusDlg() == shown)
    dialog->SetAuxStatusDlg(nullptr);
}

bool CConcretePaver::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                                           unsigned dialogId)
{
  // The dual paver's dialog first, with the receiver status it gives a thickness-capable paver.
  const bool made = CDualPaver::GetSensorAdjustDialog(button, out, parent, dialogId);
  if (!made || !out || !*out || !HasCompletepzLPSSet())
    return made;
  CSensorAdjustDlg* adjust = *out;
  // A dialog handed out again must not keep the view this call replaces.
  ForgetRightStationStatus(adjust);
  m_rightLPSStatusDlg.reset();
  // The station's view takes the dialog's info button when that is free, else its second one:
  // the status the sensor or the dual paver put there stays reachable. A dialog whose two slots
  // are both taken gets no station view.
  const bool mainFree = adjust->StatusDlg() == nullptr;
  if (!mainFree && adjust->AuxStatusDlg() != nullptr)
    return made;
  m_rightLPSStatusDlg.reset(
      new CLPSStatusDlg(dynamic_cast<CHalvexRoboticTS*>(m_secondaryLPS), m_screed, adjust, 0));
  if (mainFree)
    adjust->SetStatusDlg(m_rightLPSStatusDlg.get());
  else
    adjust->SetAuxStatusDlg(m_rightLPSStatusDlg.get());
  return made;
}

void CConcretePaver::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  // The view goes with the dialog that shows it; another dialog still open keeps its own. A
  // dialog kept past this call by whoever made it drops the view before the view goes.
  const bool shownHere = dialog && m_rightLPSStatusDlg && m_rightLPSStatusDlg->m_pParentWnd == dialog;
  if (shownHere)
    ForgetRightStationStatus(dialog);
  CDualPaver::EndSensorAdjust(button, dialog);
  if (shownHere)
    m_rightLPSStatusDlg.reset();
}
