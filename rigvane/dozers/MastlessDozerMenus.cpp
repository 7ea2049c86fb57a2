// The mastless dozer's cab: its control menu (the 3D blade sensor calibration, the blade-wear
// wizard and the tractor grade-control settings), the "Display text" entries of its two machine
// texts, the four grade-control shortcut buttons, the start-up dialogs and the two texts.
//
// The host drives every dialog the same way: a request hands back the window to show and true,
// the host runs it and reports its result (1 for OK) to the matching end, which reads the dialog
// back and deletes it. The dozer owns each dialog from its request to its end; a new request for
// the same dialog first deletes what is left of the last one.
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/dozers/MastlessDozerMenus.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/MastlessBlade.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "tessam/GeoLine.h"

#include <mutex>

using namespace mastless_menus;

namespace {

// The blade-wear question: OK and Cancel with the stop icon; OK reads "Blade Wear".
constexpr UINT kWearQuestionType = 17;
// The texts' buffer and the number of decimals of the slope error.
constexpr int kTextBuffer = 65;
constexpr int kSlopeErrorDecimals = 2;
constexpr int kBearingPrecision = 1;
// The page flag of a Help button.
constexpr DWORD kPageHelp = 0x20;
// What a text shows while its values cannot be trusted.
constexpr const wchar_t* kUntrusted = L" ?";
// The shortcut menus' entries are indented under their heading.
constexpr const wchar_t* kIndent = L"   ";

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

MenuTree Entry(int id, UINT textId, UINT iconId = 0, bool ticked = false)
{
  MenuTree entry;
  entry.commandId = static_cast<UINT>(id);
  entry.text = Text(textId);
  entry.bitmapId = iconId;
  entry.ticked = ticked;
  return entry;
}

// A sheet's result that finishes it: the host's OK, or the wizard's own Finish.
bool Finished(INT_PTR result) { return result == IDOK || result == ID_WIZFINISH; }

} // namespace

// ---- Grade-control settings ----

namespace {

// The value of a setting the state holds, as the index of its entry (gradual start: 0 on, 1 off).
int ValueIndex(const CMastlessDozer::DuvirAzaroState& state, Setting setting)
{
  switch (setting) {
  case Setting::Activity:
    return state.activity;
  case Setting::MaterialType:
    return state.surface;
  case Setting::LoadLevel:
    return state.loadLevel;
  case Setting::GradualStart:
    return state.gradualStart ? 0 : 1;
  }
  return 0;
}

void SetValue(CMastlessDozer::DuvirAzaroState& state, Setting setting, int value)
{
  switch (setting) {
  case Setting::Activity:
    state.activity = value;
    break;
  case Setting::MaterialType:
    state.surface = value;
    break;
  case Setting::LoadLevel:
    state.loadLevel = value;
    break;
  case Setting::GradualStart:
    state.gradualStart = value == 0;
    break;
  }
}

// The bitmap of a value; an index out of the table's range shows the first value.
const wchar_t* BitmapOf(const SettingRow& row, int value)
{
  if (value < 0 || value >= row.valueCount)
    value = 0;
  return row.values[static_cast<size_t>(value)].bitmap;
}

// The entries of a setting from `base`, each ticked when it is the shown value.
void AddSettingEntries(std::vector<MenuTree>& into, const SettingRow& row, int base, int shownValue,
                       const CString& prefix)
{
  for (int i = 0; i < row.valueCount; ++i) {
    MenuTree entry = Entry(base + row.firstValueOffset + i, row.values[static_cast<size_t>(i)].text, 0, i == shownValue);
    entry.text = prefix + entry.text;
    into.push_back(std::move(entry));
  }
}

} // namespace

void CMastlessDozer::UpdateVAVOButton(VU21BitmapButton* button, const CString& bitmap, bool recordTime)
{
  if (recordTime)
    m_lastGravenorChange = m_cabTickCount ? m_cabTickCount() : static_cast<unsigned>(GetTickCount());
  if (!button)
    return;
  const CString shown = ButtonBitmap(bitmap, m_gravenorStatus);
  button->Update(shown, shown, TRUE);
}

void CMastlessDozer::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  VU21BitmapButton** members[kSettingCount] = {&m_activityButton, &m_surfaceButton, &m_loadLevelButton,
                                               &m_gradualStartButton};
  for (const SettingRow& row : kSettings) {
    VU21BitmapButton*& member = *members[static_cast<int>(row.setting)];
    member = nullptr;
    if (next < 0 || next >= static_cast<int>(buttons.size()))
      continue;
    VU21BitmapButton* button = buttons[static_cast<size_t>(next)];
    if (!button)
      continue;
    ++next;
    member = button;
    UpdateVAVOButton(button, BitmapOf(row, ValueIndex(m_requestedState, row.setting)), false);
    if (button->GetSafeHwnd()) {
      button->EnableWindow(TRUE);
      button->ShowWindow(SW_SHOW);
    }
    manager.push_back(CAppShortcut(button, Text(row.shortcutText), row.shortcutName, true, true));
  }
}

bool CMastlessDozer::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                             MachineShortcutAction& action)
{
  if (CMachine::OnMachineShortcutButton(button, dialogId, flag, action))
    return true;
  if (!button || (button != m_activityButton && button != m_surfaceButton && button != m_loadLevelButton &&
                  button != m_gradualStartButton))
    return false;
  // The host offers the button's menu (GetShortcutMenuIDs).
  action = MachineShortcutOpenMenu;
  return true;
}

int CMastlessDozer::GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus)
{
  // Without the tractor's grade control answering there is nothing to choose.
  if (m_gravenorStatus == 0 || !button)
    return firstId;
  const SettingRow* chosen = nullptr;
  if (button == m_activityButton)
    chosen = &Row(Setting::Activity);
  else if (button == m_surfaceButton)
    chosen = &Row(Setting::MaterialType);
  else if (button == m_loadLevelButton)
    chosen = &Row(Setting::LoadLevel);
  else if (button == m_gradualStartButton)
    chosen = &Row(Setting::GradualStart);
  if (!chosen)
    return firstId;
  // The shortcut menu's ids are the control menu's offsets from its own first id: the menus
  // built before no longer own theirs.
  m_cabMenuBaseId = 0;
  ForgetMenuIds();
  m_contextMenuBase = 0;
  m_controlMenuBase = firstId;
  menus.push_back(Entry(firstId + chosen->menuOffset, chosen->menuText));
  AddSettingEntries(menus, *chosen, firstId, ValueIndex(m_shownState, chosen->setting), kIndent);
  return firstId + chosen->firstValueOffset + chosen->valueCount - 1 + 2;
}

bool CMastlessDozer::ShortcutsChanged()
{
  const bool changed = m_shortcutsChanged;
  m_shortcutsChanged = false;
  return changed;
}

// ---- Control and context menus ----

int CMastlessDozer::OwnMenuOffset(unsigned id) const
{
  if (m_controlMenuBase == 0 || static_cast<int>(id) < m_controlMenuBase ||
      static_cast<int>(id) > m_controlMenuBase + kBladeWear)
    return -1;
  return static_cast<int>(id) - m_controlMenuBase;
}

int CMastlessDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_contextMenuBase = 0;
  const int base = CBullDozer::GetControlMenuIDs(firstId, menus);
  m_controlMenuBase = base;

  MenuTree gravenor = Entry(base + kGravenorMenu, kGravenorText, kGravenorIcon);
  for (const SettingRow& row : kSettings) {
    MenuTree node = Entry(base + row.menuOffset, row.menuText);
    AddSettingEntries(node.children, row, base, ValueIndex(m_shownState, row.setting), CString());
    gravenor.children.push_back(std::move(node));
  }
  menus.push_back(std::move(gravenor));
  if (m_calibrateRequested)
    menus.push_back(Entry(base + kCalibration, kCalibrationText, kCalibrationIcon));
  menus.push_back(Entry(base + kBladeWear, kBladeWearText, kBladeWearIcon));
  return base + kBladeWear + 1;
}

int CMastlessDozer::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuBase = 0;
  const int base = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextMenuBase = base;
  const DWORD* flags = GetContextMenuFlags(source);
  if (!flags)
    return base;
  const CString displayText = Text(kDisplayText);
  for (MenuTree& node : menus) {
    if (node.text != displayText)
      continue;
    node.children.push_back(
        Entry(base + kSlopeErrorOffset, kSlopeErrorText, 0, (*flags & kSlopeErrorBit) != 0));
    node.children.push_back(
        Entry(base + kBladeHeadingOffset, kBladeHeadingText, 0, (*flags & kBladeHeadingBit) != 0));
  }
  return base + kBladeHeadingOffset + 1;
}

int CMastlessDozer::GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>&)
{
  m_calibrateSubMenuId = firstId;
  return firstId + 1;
}

bool CMastlessDozer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  const int k = OwnMenuOffset(id);
  if (k == kCalibration) {
    CYalbrinCalibrationDlg* dialog = OpenCalibrationDlg(true, parent, dialogId);
    if (dialogOut)
      *dialogOut = dialog;
    return true;
  }
  if (k == kBladeWear) {
    CMastlessCalibrationWizard* wizard = BuildBladeWearWizard();
    if (dialogOut)
      *dialogOut = wizard;
    return true;
  }
  // The base dozer claims a fixed run of ids from its own base, which reaches into the ids handed
  // out after it: the dozer's own ids are never passed to it.
  if (k < 0 && CBullDozer::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;

  Setting setting{};
  int value = 0;
  if (k >= 0 && ValueOfOffset(k, setting, value)) {
    const SettingRow& row = Row(setting);
    SetValue(m_requestedState, setting, value);
    VU21BitmapButton* buttons[kSettingCount] = {m_activityButton, m_surfaceButton, m_loadLevelButton,
                                                m_gradualStartButton};
    UpdateVAVOButton(buttons[static_cast<int>(setting)], BitmapOf(row, value), true);
    result = row.values[static_cast<size_t>(value)].message;
    return true;
  }

  if (m_contextMenuBase != 0 && (static_cast<int>(id) == m_contextMenuBase + kSlopeErrorOffset ||
                                 static_cast<int>(id) == m_contextMenuBase + kBladeHeadingOffset)) {
    const DWORD bit =
        static_cast<int>(id) == m_contextMenuBase + kSlopeErrorOffset ? kSlopeErrorBit : kBladeHeadingBit;
    if (DWORD* flags = GetContextMenuFlags(m_contextSource))
      *flags ^= bit;
    SaveXML(true);
    m_viewLayoutChangedRequest = true;
    return true;
  }
  return false;
}

bool CMastlessDozer::EndMenuRequest(unsigned id, int result, bool& save)
{
  const int k = OwnMenuOffset(id);
  if (k < 0 && CBullDozer::EndMenuRequest(id, result, save))
    return true;
  if (k == kCalibration) {
    EndCalibrationDlg(true, nullptr);
    return true;
  }
  if (k == kBladeWear) {
    if (result == IDOK)
      ApplyBladeWearPages(m_positionSensor);
    ReleaseBladeWearWizard();
    if (result == IDOK)
      SaveXML(true);
    return true;
  }
  Setting setting{};
  int value = 0;
  // The settings' choices end at their request; so do their sub-menus' ids.
  if (k >= 0 && (ValueOfOffset(k, setting, value) || k == kGradualStartMenu))
    return true;
  return m_contextMenuBase != 0 && (static_cast<int>(id) == m_contextMenuBase + kSlopeErrorOffset ||
                                    static_cast<int>(id) == m_contextMenuBase + kBladeHeadingOffset);
}

// ---- Start-up dialogs ----

bool CMastlessDozer::InitialDialogRequest(CWnd** dialogOut, CWnd* parent)
{
  if (!m_calibrateRequested)
    return false;
  CYalbrinCalibrationDlg* dialog = OpenCalibrationDlg(false, parent, 0);
  m_afterStartup = false;
  if (dialogOut)
    *dialogOut = dialog;
  return true;
}

bool CMastlessDozer::EndInitialDialogRequest(int result)
{
  if (!m_afterStartup) {
    // The dialog's values are taken back whatever its result, and kept in the file.
    EndCalibrationDlg(false, nullptr);
    return true;
  }
  return EndAfterStartupDialogRequest(result);
}

bool CMastlessDozer::AfterStartupDialogRequest(CWnd** dialogOut, CWnd* parent)
{
  if (!AskBladeWear(parent))
    return false;
  CMastlessCalibrationWizard* wizard = BuildBladeWearWizard();
  m_afterStartup = true;
  if (dialogOut)
    *dialogOut = wizard;
  return true;
}

bool CMastlessDozer::EndAfterStartupDialogRequest(int result)
{
  if (result == IDOK)
    ApplyBladeWearPages(PrimarySensor());
  ReleaseBladeWearWizard();
  if (result == IDOK)
    SaveXML(true);
  return true;
}

// ---- The calibration dialog and the blade-wear wizard ----

CYalbrinCalibrationDlg* CMastlessDozer::OpenCalibrationDlg(bool fromMenu, CWnd* parent, UINT argument)
{
  if (m_calibrationDlg) {
    if (m_calibrationDlg->GetSafeHwnd())
      m_calibrationDlg->DestroyWindow();
    delete m_calibrationDlg;
    m_calibrationDlg = nullptr;
  }
  CGPS* gps = Receiver();
  CSlopeSensor* bladeCross = m_blade ? m_blade->CrossSlopeSensor() : nullptr;
  CSlopeSensor* bladeMain = m_blade ? m_blade->MainSlopeSensor() : nullptr;
  auto* dialog = new CYalbrinCalibrationDlg(gps, m_emptySlopeSensor, m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor,
                                            bladeCross, bladeMain, gps && gps->BladeType() == 2,
                                            gps && gps->Using3IMU(), &m_calibrationDlgFlag, m_jdModel, parent,
                                            argument);
  // The dialog's steps run the mastless calibration sheets from the model's reference heading.
  dialog->m_sheetRunner = MastlessCalibrationRunner(GravenorHeadingOffset(m_jdModel));
  dialog->m_calibrationTimes = m_calibrationTimes;
  dialog->m_clearedTimes = m_clearedTimes;
  dialog->m_dLeftSlant = m_leftWear.slant;
  dialog->m_dLeftAbove = m_leftWear.above;
  dialog->m_dLeftHorizontal = m_leftWear.behind;
  dialog->m_bLeftChanged = m_leftWear.applied;
  dialog->m_dRightSlant = m_rightWear.slant;
  dialog->m_dRightAbove = m_rightWear.above;
  dialog->m_dRightHorizontal = m_rightWear.behind;
  dialog->m_bRightChanged = m_rightWear.applied;
  dialog->m_dBoltSpacing = m_bladeBoltDistance;
  dialog->m_dEdgeToBolt = m_bladeBoltEdgeDistance;
  if (fromMenu)
    dialog->m_dFrameCalibration = m_frameMainfallOffset;
  m_calibrationDlg = dialog;
  return dialog;
}

void CMastlessDozer::EndCalibrationDlg(bool fromMenu, CWnd* parent)
{
  if (CYalbrinCalibrationDlg* dialog = m_calibrationDlg) {
    const double leftBehind = m_leftWear.behind;
    const double rightBehind = m_rightWear.behind;
    m_calibrationTimes = dialog->m_calibrationTimes;
    m_clearedTimes = dialog->m_clearedTimes;
    m_leftWear.slant = dialog->m_dLeftSlant;
    m_leftWear.above = dialog->m_dLeftAbove;
    m_leftWear.behind = dialog->m_dLeftHorizontal;
    m_leftWear.applied = dialog->m_bLeftChanged;
    m_rightWear.slant = dialog->m_dRightSlant;
    m_rightWear.above = dialog->m_dRightAbove;
    m_rightWear.behind = dialog->m_dRightHorizontal;
    m_rightWear.applied = dialog->m_bRightChanged;
    m_bladeBoltDistance = dialog->m_dBoltSpacing;
    m_bladeBoltEdgeDistance = dialog->m_dEdgeToBolt;
    if (fromMenu)
      m_frameMainfallOffset = dialog->m_dFrameCalibration;
    // A new blade geometry was measured: the edges count as unworn until the wear is entered.
    if (m_leftWear.behind != leftBehind || m_rightWear.behind != rightBehind) {
      m_leftWear.actual = m_leftWear.slant;
      m_rightWear.actual = m_rightWear.slant;
      if (fromMenu && Receiver()) {
        ComputeWearOffsets();
        ApplyWearOffsetsToBlade();
      }
    }
    if (dialog->GetSafeHwnd())
      dialog->DestroyWindow();
    delete dialog;
    m_calibrationDlg = nullptr;
  }
  if (fromMenu && AskBladeWear(parent)) {
    CMastlessCalibrationWizard* wizard = BuildBladeWearWizard();
    wizard->m_pParentWnd = parent;
    if (Finished(wizard->DoModal()))
      ApplyBladeWearPages(m_positionSensor);
    ReleaseBladeWearWizard();
  }
  SaveXML(true);
}

bool CMastlessDozer::AskBladeWear(CWnd* parent)
{
  VU21MessageBox question(CString(), Text(kWearQuestionText), kWearQuestionType, parent);
  question.OverrideButtonText(Text(kWearButtonText), L"OK", CString());
  return question.DoModal() == IDOK;
}

CMastlessCalibrationWizard* CMastlessDozer::BuildBladeWearWizard()
{
  ReleaseBladeWearWizard();
  delete m_boltsPage;
  m_boltsPage = nullptr;

  m_bladeWearWizard = new CMastlessCalibrationWizard(mastless_cal::kBladeWear, 0.0);
  // The bolts page's values are not read back.
  m_boltsPage = new CYalbrinBladeWearBoltsDlg(m_bladeBoltEdgeDistance, m_bladeBoltDistance, false, 0, false);
  m_rightWearPage = new CYalbrinBladeWearEntryDlg(Text(kRightWearTitle), m_rightWear.actual, 1, false);
  m_leftWearPage = new CYalbrinBladeWearEntryDlg(Text(kLeftWearTitle), m_leftWear.actual, 2, true);
  for (CYalbrinWizardPage* page : {static_cast<CYalbrinWizardPage*>(m_boltsPage),
                                   static_cast<CYalbrinWizardPage*>(m_rightWearPage),
                                   static_cast<CYalbrinWizardPage*>(m_leftWearPage)}) {
    page->m_pWizard = m_bladeWearWizard;
    page->m_psp.dwFlags &= ~kPageHelp;
    m_bladeWearWizard->AddPage(page);
  }
  m_bladeWearWizard->UseWizardFlags();
  return m_bladeWearWizard;
}

void CMastlessDozer::ApplyBladeWearPages(CPositionSensor* receiverTest)
{
  if (m_leftWearPage && m_rightWearPage) {
    const double left = m_leftWearPage->m_dValue;
    const double right = m_rightWearPage->m_dValue;
    const bool changed = left != m_leftWear.actual || right != m_rightWear.actual;
    m_leftWear.actual = left;
    m_rightWear.actual = right;
    if (WearDiffers(m_leftWear.slant, m_leftWear.actual))
      m_leftWear.applied = true;
    if (WearDiffers(m_rightWear.slant, m_rightWear.actual))
      m_rightWear.applied = true;
    if (changed && dynamic_cast<CGPS*>(receiverTest)) {
      ComputeWearOffsets();
      ApplyWearOffsetsToBlade();
    }
  }
  ReleaseBladeWearWizard();
}

void CMastlessDozer::ReleaseBladeWearWizard()
{
  // The sheet's window goes before the pages it shows; the bolts page stays until the next build.
  delete m_bladeWearWizard;
  m_bladeWearWizard = nullptr;
  delete m_leftWearPage;
  m_leftWearPage = nullptr;
  delete m_rightWearPage;
  m_rightWearPage = nullptr;
}

void CMastlessDozer::ReleaseCabDialogs()
{
  if (m_calibrationDlg && m_calibrationDlg->GetSafeHwnd())
    m_calibrationDlg->DestroyWindow();
  delete m_calibrationDlg;
  m_calibrationDlg = nullptr;
  ReleaseBladeWearWizard();
  delete m_boltsPage;
  m_boltsPage = nullptr;
}

// ---- Machine texts ----

void CMastlessDozer::DoMachineTextUpdate(bool clear)
{
  CMachine::DoMachineTextUpdate(clear);
  std::lock_guard hold(m_machineTextLock);
  if (clear) {
    m_slopeErrorText.Empty();
    m_bladeAngleText.Empty();
    return;
  }
  if (!m_blade)
    return;
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kTextBuffer] = {};

  // The slope error: the blade edge's grade less the cross-slope sensor's slope.
  CSlopeSensor* cross = m_blade->CrossSlopeSensor();
  double slope = kUnset;
  if (cross && cross->GetSlope(slope) && slope != kUnset && units) {
    CGeoPoint left, right;
    m_blade->LeftEdge(left, true, false);
    m_blade->RightEdge(right, true, false);
    CGeoLine edge(left, right);
    const CString format = CString(L"ER ") + Text(kNumberFormat);
    m_slopeErrorText.Format(format, units->FormatGrade(edge.GeoidGrade() - slope, kSlopeErrorDecimals, buffer,
                                                       kTextBuffer));
  } else {
    m_slopeErrorText = L"ER ?";
  }

  // The blade heading: the blade's angle against the body.
  double heading = 0.0;
  const double angle = m_blade->GetHeading(heading) ? CalculateBladeAngle(0.0) : kUnset;
  if (angle != kUnset && units)
    m_bladeAngleText.Format(L"BA %s", units->FormatBearing(angle, buffer, kTextBuffer, kBearingPrecision));
  else
    m_bladeAngleText = L"BA ?";

  CString reason;
  const bool positionValid = m_primarySensor && m_primarySensor->PositionDataValid(reason, true);
  if (!positionValid || (cross && cross->InUse() && !cross->SlopeValid())) {
    m_machineTexts[TEXT_LEFT_TO_TX] = kUntrusted;
    m_machineTexts[TEXT_RIGHT_TO_TX] = kUntrusted;
    m_slopeErrorText = kUntrusted;
    m_bladeAngleText = kUntrusted;
  }
}

void CMastlessDozer::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  CMachine::GetMachineText(out, source);
  const DWORD* flags = GetContextMenuFlags(source);
  if (!flags)
    return;
  if (*flags & kSlopeErrorBit)
    out.push_back(&m_slopeErrorText);
  if (*flags & kBladeHeadingBit)
    out.push_back(&m_bladeAngleText);
}
