// The Vodozori dozer's cab menu, its two dozing shortcuts, the controller's status message and its
// options page.
//
// The menu holds the maker's dozing settings (blade load, smooth start, cutting mode), which the
// dozer keeps and writes to its record on the next save, and the blade calibration items: the
// pitch-rod dialog, the two calibration wizards, the wear wizard and the blade height adjustment.
// Each dialog or wizard an item opens is the dozer's from the request until the end of the same
// item, which reads it and deletes it; opening an item again first deletes what is left of the
// previous one.
#include "rigvane/dozers/VodozoriDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dialogs/AntennaHeightAdjustmentDlg.h"
#include "rigvane/dozers/PitchingRodLengthDlg.h"
#include "rigvane/dozers/RollerLinkageHeightDlg.h"
#include "rigvane/dozers/VodozoriCalibrationWizard.h"
#include "rigvane/dozers/VodozoriOptionsDlg.h"
#include "rigvane/dozers/VodozoriWearWizard.h"
#include "rigvane/machine/MachineMenuTypes.h"

#include <algorithm>
#include <array>

namespace {

constexpr double kUnset = 2e-308;

// Top-level entries and their bitmaps.
constexpr UINT kDozingControlText = 13360; // "Dozing Control"
constexpr UINT kDozingControlIcon = 13143;
constexpr UINT kBladeCalibrationText = 13141; // "Blade calibration"
constexpr UINT kBladeCalibrationIcon = 13042;

// The texts of the items, by offset (0 for the straight-travel item, which is never listed).
// The wear and height adjustment items sit under "Blade calibration", where the calibration
// texts send the operator ("Complete Wear Adjustment menu item.").
constexpr std::array<UINT, CVodozoriDozer::kMenuItemCount> kItemText = {
    13755, // "Pitch Rod Calibration"
    13143, // "Machine Cal Step A"
    13472, // "Machine Cal Step B"
    14278, // "Wear Adjustment"
    13595, // "Light"
    13597, // "Normal"
    13594, // "Heavy"
    13351, // "Smooth Start"
    0,     // "Straight Travel" (14246)
    13330, // "Cutting && Carry"
    13329, // "Cutting"
    13331, // "Spreading"
    13327, // "Simple Grading"
    14074, // "Blade Height Adjustment"
};

// The message each cutting mode and blade load reports when chosen.
constexpr std::array<UINT, 4> kCuttingModeMessage = {13330, 13329, 13331, 13327};
constexpr std::array<UINT, 3> kBladeLoadMessage = {13942, 13943, 13941};

constexpr std::array<const wchar_t*, 4> kCuttingModeBitmap = {L"DOZERCUTSHALLOW", L"DOZERCUTDEEP",
                                                               L"DOZERSPREADING", L"DOZERCUTFINISH"};
constexpr std::array<const wchar_t*, 3> kBladeLoadBitmap = {L"DOZERLOADLOW", L"DOZERLOADMEDIUM", L"DOZERLOADHIGH"};

// The shortcut texts and names.
constexpr UINT kCuttingModeShortcutText = 14122; // "Cutting Mode"
constexpr UINT kBladeLoadShortcutText = 14141;   // "Blade Load"
constexpr const wchar_t* kCuttingModeShortcutName = L"Cutting mode";
constexpr const wchar_t* kBladeLoadShortcutName = L"Blade load";

// The cutting mode of simple grading, which takes no blade load.
constexpr int kSimpleGrading = 3;

// The status message's colours and durations.
constexpr COLORREF kSystemErrorColour = RGB(255, 0, 0);
constexpr DWORD kSystemErrorDuration = 3000;
constexpr COLORREF kCylinderResettingColour = RGB(128, 128, 128);
constexpr DWORD kCylinderResettingDuration = 0;

CString Loaded(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

MenuTree Entry(unsigned id, UINT textId, UINT bitmapId = 0, bool ticked = false)
{
  MenuTree entry;
  entry.commandId = id;
  entry.text = Loaded(textId);
  entry.bitmapId = bitmapId;
  entry.ticked = ticked;
  return entry;
}

MenuTree Separator()
{
  return MenuTree{};
}

// A value kept in range of a table, so that a file's out-of-range setting never indexes past it.
template <std::size_t N>
std::size_t Index(int value)
{
  return static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(N) - 1));
}

// A wizard run modally ends its finish with ID_WIZFINISH; its menu item takes that as the
// completion (1), as a dialog's OK.
int WizardResult(int result)
{
  return result == ID_WIZFINISH ? IDOK : result;
}

void ShowButton(VU21BitmapButton& button, bool shown)
{
  if (!button.GetSafeHwnd())
    return;
  button.EnableWindow(shown ? TRUE : FALSE);
  button.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace

// The dialogs and wizards the menu items hold open. The wear pages come before their sheet, so
// that the sheet goes first when the whole set is deleted.
struct CVodozoriDozer::MenuDialogs {
  std::unique_ptr<CPitchingRodLengthDlg> pitchRod;
  std::unique_ptr<CVodozoriCalibrationWizard> calibration;
  std::unique_ptr<CCuttingEdgeHeightDlg> cuttingEdgePage;
  std::unique_ptr<CRollerLinkageHeightDlg> rollerLinkagePage;
  std::unique_ptr<CVodozoriWearWizard> wear;
  std::unique_ptr<CAntennaHeightAdjustmentDlg> heightAdjustment;

  void DeleteWear()
  {
    wear.reset();
    cuttingEdgePage.reset();
    rollerLinkagePage.reset();
  }
};

void CVodozoriDozer::MenuDialogsDeleter::operator()(MenuDialogs* dialogs) const
{
  if (dialogs)
    dialogs->DeleteWear();
  delete dialogs;
}

CVodozoriDozer::MenuDialogs& CVodozoriDozer::Dialogs()
{
  if (!m_menuDialogs)
    m_menuDialogs.reset(new MenuDialogs);
  return *m_menuDialogs;
}

CWnd* CVodozoriDozer::OpenMenuDialog(unsigned offset) const
{
  if (!m_menuDialogs)
    return nullptr;
  const MenuDialogs& d = *m_menuDialogs;
  switch (offset) {
  case kPitchRodItem:
    return d.pitchRod.get();
  case kCalStepAItem:
  case kCalStepBItem:
    return d.calibration.get();
  case kWearItem:
    return d.wear.get();
  case kHeightAdjustmentItem:
    return d.heightAdjustment.get();
  default:
    return nullptr;
  }
}

const wchar_t* CVodozoriDozer::CuttingModeBitmap(int mode)
{
  return kCuttingModeBitmap[Index<kCuttingModeBitmap.size()>(mode)];
}

const wchar_t* CVodozoriDozer::BladeLoadBitmap(int load)
{
  return kBladeLoadBitmap[Index<kBladeLoadBitmap.size()>(load)];
}

CMachineOptionsDlg* CVodozoriDozer::GetOptionsPage(const CString&, SensorMountPoint)
{
  return new CVodozoriOptionsDlg();
}

int CVodozoriDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // CMachine's entries, not the base dozer's.
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  m_menuIdBase = static_cast<unsigned>(base);
  const auto id = [base](unsigned offset) { return static_cast<unsigned>(base) + offset; };
  // The settings and the blade type as the event thread's pass leaves them.
  CSingleLock pass(&m_eventProcessingLock, TRUE);

  MenuTree dozing = Entry(id(0), kDozingControlText, kDozingControlIcon);
  if (m_cuttingMode != kSimpleGrading) {
    for (int load = 0; load < 3; ++load)
      dozing.children.push_back(Entry(id(kLoadLightItem + static_cast<unsigned>(load)),
                                      kItemText[kLoadLightItem + static_cast<unsigned>(load)], 0,
                                      m_bladeLoad == load));
    dozing.children.push_back(Separator());
    dozing.children.push_back(Entry(id(kSmoothStartItem), kItemText[kSmoothStartItem], 0, m_diggingMode));
    dozing.children.push_back(Separator());
  }
  dozing.children.push_back(Separator());
  for (int mode = 0; mode < 4; ++mode)
    dozing.children.push_back(Entry(id(kCuttingCarryItem + static_cast<unsigned>(mode)),
                                    kItemText[kCuttingCarryItem + static_cast<unsigned>(mode)], 0,
                                    m_cuttingMode == mode));
  menus.push_back(std::move(dozing));

  MenuTree calibration = Entry(id(0), kBladeCalibrationText, kBladeCalibrationIcon);
  // Blade types 2 and 3 have no pitch rod to calibrate.
  if (m_bladeType == 0 || m_bladeType == 1)
    calibration.children.push_back(Entry(id(kPitchRodItem), kItemText[kPitchRodItem], kBladeCalibrationIcon));
  for (unsigned item : {kCalStepAItem, kCalStepBItem, kWearItem, kHeightAdjustmentItem})
    calibration.children.push_back(Entry(id(item), kItemText[item], kBladeCalibrationIcon));
  menus.push_back(std::move(calibration));

  // The height adjustment item is the last id used.
  return base + static_cast<int>(kMenuItemCount);
}

bool CVodozoriDozer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const unsigned base = m_menuIdBase;
  if (base == 0 || id < base || id >= base + kMenuItemCount)
    return false;
  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  MenuDialogs& d = Dialogs();
  CWnd* opened = nullptr;
  const unsigned k = id - base;
  // The event thread's pass reads and writes the record's members (the receiver's blade type and
  // defaults, the saves after a body change): nothing here waits on it or shows a window.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  switch (k) {
  case kPitchRodItem: {
    d.pitchRod.reset();
    d.pitchRod = std::make_unique<CPitchingRodLengthDlg>(parent);
    if (m_pitchingRodLength == kUnset && gps) {
      double length = kUnset;
      gps->GetVodozoriPitchingRodDefaultLength(length);
      m_pitchingRodLength = length;
    }
    d.pitchRod->m_length = m_pitchingRodLength;
    d.pitchRod->m_pictureSelector = m_bladeType;
    opened = d.pitchRod.get();
    break;
  }
  case kCalStepAItem:
  case kCalStepBItem:
    d.calibration.reset();
    d.calibration = k == kCalStepAItem ? MakeVodozoriCalStepA(gps, m_bladeType) : MakeVodozoriCalStepB(gps, m_bladeType);
    opened = d.calibration.get();
    break;
  case kWearItem: {
    d.DeleteWear();
    d.wear = std::make_unique<CVodozoriWearWizard>();
    d.cuttingEdgePage = std::make_unique<CCuttingEdgeHeightDlg>();
    d.rollerLinkagePage = std::make_unique<CRollerLinkageHeightDlg>();
    d.wear->AddWearPages(*d.cuttingEdgePage, *d.rollerLinkagePage);
    // The receiver's defaults of new parts, where it reports them, become the dozer's.
    XMLVodozori record = RecordFromMembers();
    d.wear->Prepare(record, gps);
    m_cuttingEdgeLengthDefault = record.CuttingEdgeLengthDefault;
    m_trackRollerLinkageHeightDefault = record.TrackRollerLinkageHeightDefault;
    opened = d.wear.get();
    break;
  }
  case kLoadLightItem:
  case kLoadNormalItem:
  case kLoadHeavyItem:
    m_bladeLoad = static_cast<int>(k - kLoadLightItem);
    result = kBladeLoadMessage[static_cast<std::size_t>(m_bladeLoad)];
    break;
  case kSmoothStartItem:
    m_diggingMode = !m_diggingMode;
    break;
  case kStraightTravelItem:
    break;
  case kCuttingCarryItem:
  case kCuttingItem:
  case kSpreadingItem:
  case kSimpleGradingItem:
    m_cuttingMode = static_cast<int>(k - kCuttingCarryItem);
    result = kCuttingModeMessage[static_cast<std::size_t>(m_cuttingMode)];
    break;
  case kHeightAdjustmentItem:
    d.heightAdjustment.reset();
    d.heightAdjustment =
        std::make_unique<CAntennaHeightAdjustmentDlg>(m_implement ? m_implement->GetWearAdjustment() : 0.0, nullptr);
    opened = d.heightAdjustment.get();
    break;
  default:
    return false;
  }
  if (dialogOut && opened)
    *dialogOut = opened;
  return true;
}

bool CVodozoriDozer::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  const unsigned base = m_menuIdBase;
  if (base == 0 || id < base || id >= base + kMenuItemCount)
    return false;
  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  MenuDialogs& d = Dialogs();
  const unsigned k = id - base;
  // The members change under the event thread's lock; the sends and the save come after it.
  switch (k) {
  case kPitchRodItem:
    if (result == IDOK && d.pitchRod) {
      const double length = d.pitchRod->m_length;
      {
        CSingleLock pass(&m_eventProcessingLock, TRUE);
        m_pitchingRodLength = length;
      }
      if (gps) {
        gps->SetVodozoriPitchingRodLength(length);
        SaveXML(true);
      }
    }
    d.pitchRod.reset();
    break;
  case kCalStepAItem:
  case kCalStepBItem:
    if (d.calibration)
      d.calibration->EndMenuRequest(WizardResult(result));
    d.calibration.reset();
    break;
  case kWearItem:
    if (WizardResult(result) == IDOK && d.wear) {
      const double edge = d.wear->m_cuttingEdgeLength;
      const double roller = d.wear->m_trackRollerLinkageHeight;
      {
        CSingleLock pass(&m_eventProcessingLock, TRUE);
        m_cuttingEdgeLength = edge;
        m_trackRollerLinkageHeight = roller;
      }
      if (gps) {
        gps->SetVodozoriCuttingEdgeLength(edge);
        gps->SetVodozoriTrackRollerLinkageHeight(roller);
        SaveXML(true);
      }
    }
    d.DeleteWear();
    break;
  case kLoadLightItem:
  case kLoadNormalItem:
  case kLoadHeavyItem:
    if (m_bladeLoadButton) {
      const wchar_t* bitmap = BladeLoadBitmap(static_cast<int>(k - kLoadLightItem));
      m_bladeLoadButton->Update(bitmap, bitmap, TRUE);
    }
    break;
  case kSmoothStartItem:
  case kStraightTravelItem:
    break;
  case kCuttingCarryItem:
  case kCuttingItem:
  case kSpreadingItem:
  case kSimpleGradingItem:
    if (m_cuttingModeButton) {
      const wchar_t* bitmap = CuttingModeBitmap(static_cast<int>(k - kCuttingCarryItem));
      m_cuttingModeButton->Update(bitmap, bitmap, TRUE);
    }
    // Simple grading shows no blade-load shortcut: the host lays the shortcuts out again.
    m_viewLayoutChangedRequest = true;
    break;
  case kHeightAdjustmentItem:
    if (result == IDOK && d.heightAdjustment) {
      if (m_implement) {
        CSingleLock pass(&m_eventProcessingLock, TRUE);
        m_implement->SetWearAdjustment(d.heightAdjustment->m_adjustment);
      }
      SaveXML(true);
    }
    d.heightAdjustment.reset();
    break;
  default:
    return false;
  }
  return true;
}

void CVodozoriDozer::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  m_cuttingModeButton = nullptr;
  m_bladeLoadButton = nullptr;
  const auto take = [&]() -> VU21BitmapButton* {
    if (next < 0 || next >= static_cast<int>(buttons.size()) || !buttons[static_cast<std::size_t>(next)])
      return nullptr;
    return buttons[static_cast<std::size_t>(next++)];
  };

  int cuttingMode = 0, bladeLoad = 0;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    cuttingMode = m_cuttingMode;
    bladeLoad = m_bladeLoad;
  }
  m_cuttingModeButton = take();
  if (!m_cuttingModeButton)
    return;
  const wchar_t* mode = CuttingModeBitmap(cuttingMode);
  m_cuttingModeButton->Update(mode, mode, TRUE);
  ShowButton(*m_cuttingModeButton, true);
  manager.push_back(CAppShortcut(m_cuttingModeButton, Loaded(kCuttingModeShortcutText), kCuttingModeShortcutName,
                                 true, true));

  m_bladeLoadButton = take();
  if (!m_bladeLoadButton)
    return;
  const wchar_t* load = BladeLoadBitmap(bladeLoad);
  m_bladeLoadButton->Update(load, load, TRUE);
  const bool enabled = cuttingMode != kSimpleGrading;
  ShowButton(*m_bladeLoadButton, enabled);
  manager.push_back(
      CAppShortcut(m_bladeLoadButton, Loaded(kBladeLoadShortcutText), kBladeLoadShortcutName, enabled, true));
}

bool CVodozoriDozer::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                             MachineShortcutAction& action)
{
  if (CMachine::OnMachineShortcutButton(button, dialogId, flag, action))
    return true;
  if (!button)
    return false;
  if (button == m_cuttingModeButton) {
    int mode = 0;
    {
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      mode = m_cuttingMode = (std::clamp(m_cuttingMode, 0, 3) + 1) % 4;
    }
    const wchar_t* bitmap = CuttingModeBitmap(mode);
    button->Update(bitmap, bitmap, TRUE);
    dialogId = kCuttingModeMessage[static_cast<std::size_t>(mode)];
    // Into and out of simple grading the blade-load shortcut appears or goes.
    if (mode == kSimpleGrading || mode == 0)
      flag = true;
    ShowButton(*button, true);
    return true;
  }
  if (button == m_bladeLoadButton) {
    int load = 0;
    {
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      load = m_bladeLoad = (std::clamp(m_bladeLoad, 0, 2) + 1) % 3;
    }
    const wchar_t* bitmap = BladeLoadBitmap(load);
    button->Update(bitmap, bitmap, TRUE);
    dialogId = kBladeLoadMessage[static_cast<std::size_t>(load)];
    ShowButton(*button, true);
    return true;
  }
  return false;
}

void CVodozoriDozer::WaitMessage(CString& text, DWORD& timeout, int& result)
{
  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  if (!gps)
    return;
  CString error;
  bool beep = false;
  gps->GetVodozoriSystemError(error, beep);
  if (!error.IsEmpty()) {
    text = error;
    timeout = kSystemErrorDuration;
    result = static_cast<int>(kSystemErrorColour);
    if (beep)
      SoundAlarmBeep();
    return;
  }
  CString resetting;
  gps->GetVodozoriCylinderResetting(resetting);
  if (resetting.IsEmpty())
    return;
  text = resetting;
  timeout = kCylinderResettingDuration;
  result = static_cast<int>(kCylinderResettingColour);
}
