// The excavator's cab menus, shortcut buttons, simulator keys and joysticks: the elevation
// reference and attachment sub-menus, the 2D and 3D choice, the view focus and text options,
// the attachment and reference shortcut buttons, and the arm moved by keys and joysticks while
// the simulator runs.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/ComplexSlopeDlg.h"
#include "rigvane/dialogs/DualSlopeDlg.h"
#include "rigvane/dialogs/SingleSlopeDlg.h"
#include "rigvane/excavators/ExcavatorAttachmentsDlg.h"
#include "rigvane/excavators/ExcavatorCabRules.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// Offsets of the excavator's control entries from the control menu's base id B.
constexpr int kLeftEdgeCommand = 0;
constexpr int kMiddleCommand = 1;
constexpr int kRightEdgeCommand = 2;
constexpr int kNormalToSurfaceCommand = 3;
constexpr int kReferenceLockedCommand = 4;
constexpr int kCompassCommand = 8;
// Highest of the fixed offsets. The compass entry at 8 is not always listed, but its number stays
// reserved, so the other commands keep theirs.
constexpr int kAutoSelectCommand = 10;
// The edge choices of the menu and the reference button pick the primary (control) point.
constexpr PointOfInterestType kEdgeChoice = POI_TYPE_CONTROL;
// The sensor button combinations sit from this offset above the end-of-menu id E.
constexpr int kCombinationOffset = 10;
// Offsets of the excavator's context entries from the context base C.
constexpr int kFocusBodyCommand = 0;
constexpr int kFocusAttachmentCommand = 1;
constexpr int kAttachmentNameCommand = 2;
constexpr int kBucketTeethCommand = 4;

// "Flags" bit 8: the reference points are locked.
constexpr WORD kReferenceLockedFlag = 0x0008;
// Bit 24 of a text area's flags shows the attachment name; bit 2 of the render flags the teeth.
constexpr DWORD kAttachmentNameTextBit = 1u << 24;
constexpr DWORD kRenderBucketTeeth = 1u << 2;

// Images of the entries.
constexpr UINT kSteerIndicationIcon = 13292;
constexpr UINT kLightBarsIcon = 13429;
constexpr UINT kElevReferenceIcon = 13165;
constexpr UINT kAttachmentIcon = 13033;
constexpr UINT k3D2DControlIcon = 13000;
// Texts the machine base keeps.
constexpr UINT kSteerIndicationText = 14029;
constexpr UINT kLightBarsText = 14486;

// The shortcut buttons: bitmap, description string and shortcut name.
struct ShortcutButton {
  const wchar_t* bitmap;
  UINT description;
  const wchar_t* name;
};
constexpr ShortcutButton kSelectBucket{L"SELECTBUCKET", 13955, L"Excavator bucket"};
constexpr ShortcutButton kBucketReference{L"BUCKETREF", 13956, L"Primary reference"};
constexpr ShortcutButton kZeroToLaser{L"ZEROTOLASER", 13959, L"Zero to laser"};
constexpr ShortcutButton kZeroToBucket{L"ZEROTOBUCKET", 13958, L"Zero to bucket"};

CString LoadedText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

MenuTree Entry(int id, const CString& text, UINT icon = 0, bool ticked = false)
{
  return MenuEntry(id, text, icon, ticked);
}

// Descends into the submenus, because entries there can carry higher ids than those at the top
// level. An empty list gives 0.
int Largest(const std::vector<MenuTree>& items)
{
  int largest = 0;
  for (const MenuTree& item : items)
    largest = std::max({largest, static_cast<int>(item.commandId), Largest(item.children)});
  return largest;
}

// Null when there is no site, no project or no alignment; callers test for it before using the
// alignment.
CGeoRoad* CurrentProjectAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject ? site->m_pProject->CurrentAlignment() : nullptr;
}

// Keeps the record's order, since MenuRequest turns a picked entry's position straight back into
// an index into Attachments.
std::vector<CString> AttachmentNames(const XMLExcavator& record)
{
  std::vector<CString> names;
  for (const XMLExcavatorAttachment& attachment : record.Attachments)
    names.push_back(attachment.Name);
  return names;
}

// Context sources fall into groups by number: 0 to 2 are sections, 3 to 5 profiles, 6 to 8 plans,
// with the navigation text treated as a plan. A section's number also serves as its index into
// m_contextMenuFlags.
bool IsProfileSource(int source) { return source >= 3 && source <= 5; }
bool IsPlanSource(int source) { return (source >= 6 && source <= 8) || source == ContextNavigationText; }
bool IsSectionSource(int source) { return source >= 0 && source <= 2; }

} // namespace

// Builds the control menu by passing a running id through the implement, the position sensors and
// the control interfaces, each returning the next free one, and then adds the excavator's own
// entries at fixed offsets from the id reached. Returns the first id free after all of them.
int CExcavator::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // A zero base marks a menu as not shown. Clearing all three first lets MenuRequest read a
  // command only against the menu built last, since different menus may be given the same ids.
  m_controlMenuFirstID = m_contextMenuFirstID = m_toolMenuFirstID = 0;
  ForgetMenuIds();
  const std::size_t start = menus.size();
  int n = m_implement->GetControlMenuIDs(firstId, menus);

  m_steerIndicationId = 0;
  // Steer indication needs an alignment to steer by and is offered in 3D only. The id stays 0 when
  // the entry is left out.
  if (CurrentProjectAlignment() && !In2DMode()) {
    m_steerIndicationId = n;
    menus.push_back(Entry(n++, LoadedText(kSteerIndicationText), kSteerIndicationIcon));
  }
  m_lightBarsId = n;
  menus.push_back(Entry(n++, LoadedText(kLightBarsText), kLightBarsIcon));
  for (CPositionSensor* sensor : m_positionSensors)
    n = sensor->GetControlMenuIDs(n, menus);
  menus.push_back(MenuTree{});
  for (CControlInterface* controller : m_controlInterfaces)
    n = controller->GetControlMenuIDs(n, menus);
  menus.push_back(MenuTree{});

  // From here the ids are b plus a fixed offset, and MenuRequest subtracts the stored base to find
  // the command. With b at 120, Right Edge is 122 and Auto-select 130.
  const int b = n;
  m_controlMenuFirstID = b;
  // Best fit overrides the edge choice, so no edge is ticked while it is on, even though one may
  // still be the implement's primary point.
  const bool bestFit = m_implement->IsBestFitElevationControl();
  MenuTree reference = Entry(0, L"Elev. Reference", kElevReferenceIcon);
  reference.children.push_back(
      Entry(b + kLeftEdgeCommand, L"Left Edge", 0, m_implement->LeftIsPrimaryPOI() && !bestFit));
  reference.children.push_back(
      Entry(b + kMiddleCommand, L"Middle", 0, m_implement->MiddleIsPrimaryPOI() && !bestFit));
  reference.children.push_back(
      Entry(b + kRightEdgeCommand, L"Right Edge", 0, m_implement->RightIsPrimaryPOI() && !bestFit));
  reference.children.push_back(Entry(b + kAutoSelectCommand, L"Auto-select", 0, bestFit));
  reference.children.push_back(MenuTree{});
  reference.children.push_back(Entry(b + kReferenceLockedCommand, L"Reference pts. locked", 0,
                                     (m_excavator.Flags & kReferenceLockedFlag) != 0));
  reference.children.push_back(Entry(b + kNormalToSurfaceCommand, L"Normal to surface", 0,
                                     m_implement->IsElevationControlNormalToSurface()));
  menus.push_back(std::move(reference));

  if (!m_externalAngleSource) {
    MenuTree attachments = Entry(0, L"Attachment", kAttachmentIcon);
    AddBucketSubmenus(attachments, b);
    menus.push_back(std::move(attachments));
  }

  // The compass can be switched here only in 2D, and only with no alignment or one that is a
  // complex slope.
  if (m_compass && In2DMode()) {
    CGeoRoad* alignment = CurrentProjectAlignment();
    if (!alignment || alignment->IsComplexSlope())
      menus.push_back(Entry(b + kCompassCommand, L"Compass Enabled", 0, m_compass->Enabled()));
  }
  // Only the entries added by this call are searched, so ids that were already in the list cannot
  // raise the result. The attachment ids may lie above the fixed offsets, hence the larger of the
  // two: with b at 120 the result is at least 131.
  const std::vector<MenuTree> added(menus.begin() + static_cast<std::ptrdiff_t>(start), menus.end());
  return std::max(Largest(added), b + kAutoSelectCommand) + 1;
}

int CExcavator::AddBucketSubmenus(MenuTree& parent, int id)
{
  UINT addEdit = 0;
  // Keeps the id given to the Add/Edit entry, because it follows the attachments and moves with
  // their number. MenuRequest and EndMenuRequest recognise the editor by it.
  const int next = ExcavatorAttachmentSubmenu(parent, static_cast<UINT>(id), AttachmentNames(m_excavator),
                                              m_excavator.CurrentBucket, m_bucketMenuNames, addEdit);
  m_bucketAddEditMenuID = static_cast<int>(addEdit);
  return next;
}

int CExcavator::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuEndBaseId = firstId;
  // The combinations are remembered in the order shown, so that MenuRequest can map an id back to
  // one even if the button list has changed since.
  m_listedCombinations.clear();
  menus.push_back(MenuTree{});
  if (!m_sensorButtonList)
    return firstId + 1;
  m_sensorButtonList->Combinations(m_listedCombinations);
  MenuTree control = Entry(0, L"3D/2D control...", k3D2DControlIcon);
  // With firstId 500 and three combinations the entries are 510, 511 and 512 and the result is
  // 513. A pick of 511 gives index 1 in MenuRequest.
  int id = firstId + kCombinationOffset;
  for (unsigned combination : m_listedCombinations)
    control.children.push_back(Entry(id++, LoadedText(combination), 0, combination == m_currentCombination));
  menus.push_back(std::move(control));
  return std::max(id, firstId + 1);
}

int CExcavator::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuFirstID = m_contextMenuFirstID = m_toolMenuFirstID = 0;
  // In 3D the tool menu is the base's alone. The tool base stays 0, so the slope branch of
  // MenuRequest is not entered for its ids.
  if (!In2DMode())
    return CMachine::GetToolMenuIDs(firstId, menus);
  ForgetMenuIds();
  m_toolMenuFirstID = firstId;
  const int t = firstId;
  menus.push_back(MenuTree{});
  menus.push_back(Entry(t + 1, L"Known Slope...", 13201));
  // Without a compass t + 2 is simply not used; the later entries keep their numbers, which
  // SlopeToolRequest receives as 1 to 5.
  if (m_compass)
    menus.push_back(Entry(t + 2, L"Known Dual Slope...", 13158));
  menus.push_back(Entry(t + 3, L"Measure Slope...", 13242));
  menus.push_back(Entry(t + 4, L"Complex Slope...", 13048));
  menus.push_back(MenuTree{});
  int last = t + 4;
  CGeoRoad* alignment = CurrentProjectAlignment();
  // Reversing is offered only for an existing alignment that is not a dual slope. The next free id
  // is t + 6 with the entry and t + 5 without it.
  if (alignment && !alignment->IsDualSlope()) {
    menus.push_back(Entry(t + 5, L"Reverse slope direction", 13279));
    last = t + 5;
  }
  menus.push_back(MenuTree{});
  return last + 1;
}

int CExcavator::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuFirstID = m_contextMenuFirstID = m_toolMenuFirstID = 0;
  // The source is kept because a command id alone does not tell which view the menu was opened on;
  // MenuRequest and EndMenuRequest need it to choose between the profile and plan focus.
  m_excavatorContextSource = static_cast<int>(source);
  const int s = static_cast<int>(source);
  double focus = GEO_UNSET;
  if (IsProfileSource(s))
    focus = m_excavator.ProfileViewFocusDistFromExcavatorBoomPivot;
  else if (IsPlanSource(s))
    focus = m_excavator.PlanViewFocusDistFromExcavatorBoomPivot;
  // Two markers stand for no stored distance: the program's own unset value and the machine file's
  // null. Either one means that the view follows the attachment.
  const bool focusSet = focus != GEO_UNSET && focus != XML_NULL_DOUBLE;
  CString focusText;
  if (focusSet) {
    wchar_t buffer[64] = {};
    if (const CQuantityUnits* units = CQuantityUnits::Instance())
      focusText = units->FormatHDistance(focus, units->DistancePrecision(), buffer, 64);
  }

  // The base adds its entries first and returns the next free id, which becomes the base for the
  // excavator's offsets.
  const int c = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextMenuFirstID = c;
  // Tracks the highest id used, as the groups below overlap by source: a plan view has the teeth
  // at c + 4 and the focus entries at c and c + 1 and returns c + 5, while a profile view returns
  // c + 2.
  int last = c;
  if (IsSectionSource(s) || IsPlanSource(s)) {
    MenuTree teeth = Entry(c + kBucketTeethCommand, L"Bucket teeth", 0, (*RenderFlags() & kRenderBucketTeeth) != 0);
    teeth.groupText = LoadedText(13660); // "Machine image"
    teeth.groupBitmapId = kMenuIconId;
    menus.push_back(std::move(teeth));
    last = std::max(last, c + kBucketTeethCommand);
  }
  if (IsProfileSource(s) || IsPlanSource(s)) {
    CString body;
    body.Format(L"Focus body (%s)", focusText.GetString());
    menus.push_back(Entry(c + kFocusBodyCommand, body, 0, focusSet));
    menus.push_back(Entry(c + kFocusAttachmentCommand, L"Focus Attachment", 0, !focusSet));
    last = std::max(last, c + kFocusAttachmentCommand);
  }
  if (IsSectionSource(s)) {
    menus.push_back(
        Entry(c + kAttachmentNameCommand, L"Attachment name", 0, (m_contextMenuFlags[s] & kAttachmentNameTextBit) != 0));
    last = std::max(last, c + kAttachmentNameCommand);
  }
  return last + 1;
}

int CExcavator::GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus)
{
  m_contextMenuFirstID = 0;
  m_toolMenuFirstID = 0;
  ForgetMenuIds();
  // The attachment entries are numbered from the control base just as in the control menu, so a
  // pick from this button goes through the same branch of MenuRequest.
  m_controlMenuFirstID = firstId;
  // The reference button gets no entries here, because pressing it steps to the next reference at
  // once. Other buttons, and a null one, go to the base.
  if (button && button == m_selectBucketButton)
    ExcavatorAttachmentEntries(menus, static_cast<UINT>(firstId), AttachmentNames(m_excavator),
                               m_excavator.CurrentBucket, m_bucketMenuNames);
  else if (!button || button != m_bucketReferenceButton)
    CMachine::GetShortcutMenuIDs(button, firstId, menus);
  return firstId + 1;
}

// Carries out a picked menu entry by subtracting the base of the menu last built from its id. A
// command that needs a dialog creates it, keeps it in a member and hands it out through dialogOut;
// EndMenuRequest later collects the result and deletes it.
bool CExcavator::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);

  if (m_controlMenuFirstID != 0) {
    const int d = command - m_controlMenuFirstID;
    const int n = NumberExcavatorAttachments();
    // The upper bound is the present number of attachments, so the index taken from the id stays
    // inside the list.
    if (d >= static_cast<int>(kExcavatorBucketMenuOffset) && d < static_cast<int>(kExcavatorBucketMenuOffset) + n) {
      SetCurrentExcavatorAttachment(m_excavator.Attachments[static_cast<std::size_t>(d - kExcavatorBucketMenuOffset)].Name);
      SaveXML(true);
      return true;
    }
    // "Add/Edit...": the attachment editor on a copy of the list, taken back when it ends.
    if (command == m_bucketAddEditMenuID) {
      // An editor left from an earlier request that was never ended is freed before its pointer is
      // replaced.
      delete m_bucketsEditDlg;
      m_bucketsEditDlg = new CExcavatorBucketsEditDlg(this, nullptr, 0);
      m_bucketsEditDlg->SetAttachments(m_excavator.Attachments, m_excavator.CurrentBucket);
      if (dialogOut)
        *dialogOut = m_bucketsEditDlg;
      return true;
    }
    switch (d) {
    case kLeftEdgeCommand:
    case kMiddleCommand:
    case kRightEdgeCommand:
      if (d == kLeftEdgeCommand)
        SetLeftEdgeAsPrimary(kEdgeChoice);
      else if (d == kMiddleCommand)
        SetMidEdgeAsPrimary(kEdgeChoice);
      else
        SetRightEdgeAsPrimary(kEdgeChoice);
      // Picking an edge also leaves best fit; otherwise the menu would go on showing Auto-select
      // and no edge.
      m_implement->EnableBestFitElevationControl(false);
      SaveXML(false);
      return true;
    case kNormalToSurfaceCommand:
      m_implement->SetElevationControlNormalToSurface(!m_implement->IsElevationControlNormalToSurface());
      SaveXML(false);
      return true;
    case kReferenceLockedCommand:
      m_excavator.Flags ^= kReferenceLockedFlag;
      SaveXML(false);
      return true;
    case kCompassCommand:
      // Any heading override is dropped before the compass is switched, so that one set by an
      // earlier switch does not outlast it. The fixed azimuth comes back below if it is still
      // needed.
      if (m_track)
        m_track->SetHeadingOverride(HEADING_OVERRIDE_NONE, 0.0);
      if (m_compass) {
        m_compass->SetEnabled(!m_compass->Enabled());
        // In 2D a compass that is off, or on but not in use, gives no heading, so the heading is
        // pinned to 0. In 3D the override simply stays cleared.
        if (!(m_compass->Enabled() && m_compass->InUse()) && In2DMode()) {
          if (m_track)
            m_track->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 0.0);
          // m_heading is written under the position lock, which is held only to the end of this
          // block and so is released before SaveXML.
          CSingleLock hold(&m_positionLock, TRUE);
          m_heading = 0.0;
        }
      }
      SaveXML(true);
      return true;
    case kAutoSelectCommand:
      m_implement->EnableBestFitElevationControl(!m_implement->IsBestFitElevationControl());
      SaveXML(false);
      return true;
    default:
      break;
    }
  }

  if (m_toolMenuFirstID != 0) {
    // Offsets 1 to 5 match the entries numbered by GetToolMenuIDs; offset 0 belongs to no entry.
    const int d = command - m_toolMenuFirstID;
    if (d >= 1 && d <= 5)
      return SlopeToolRequest(d, dialogOut, parent);
  }

  // "3D/2D control...": the entries follow the list's order as it was shown.
  if (m_controlMenuEndBaseId != 0) {
    // Commands below the first combination give a negative k and fall through to the context menu.
    const int k = command - m_controlMenuEndBaseId - kCombinationOffset;
    if (k >= 0 && k < static_cast<int>(m_listedCombinations.size())) {
      ComboIDChange(m_listedCombinations[static_cast<std::size_t>(k)]);
      SaveXML(true);
      return true;
    }
  }

  if (m_contextMenuFirstID != 0) {
    const int d = command - m_contextMenuFirstID;
    const int s = m_excavatorContextSource;
    switch (d) {
    case kFocusBodyCommand: {
      // Focus commands mean something only for a profile or plan source; for others the request is
      // reported as not handled.
      if (!IsProfileSource(s) && !IsPlanSource(s))
        return false;
      // The keypad is handed out and outlives this call, so a previous one still held must go
      // first.
      delete m_focusKeypad;
      m_focusKeypad = new CNumericKeypad(parent, 0.0, 0, true, true, false);
      const double focus = IsProfileSource(s) ? m_excavator.ProfileViewFocusDistFromExcavatorBoomPivot
                                              : m_excavator.PlanViewFocusDistFromExcavatorBoomPivot;
      wchar_t buffer[64] = {};
      if (const CQuantityUnits* units = CQuantityUnits::Instance())
        m_focusKeypad->m_text = units->FormatHDistanceForEdit(focus == GEO_UNSET ? 0.0 : focus, 3, buffer, 64);
      if (dialogOut)
        *dialogOut = m_focusKeypad;
      return true;
    }
    case kFocusAttachmentCommand:
      if (!IsProfileSource(s) && !IsPlanSource(s))
        return false;
      (IsProfileSource(s) ? m_excavator.ProfileViewFocusDistFromExcavatorBoomPivot
                          : m_excavator.PlanViewFocusDistFromExcavatorBoomPivot) = GEO_UNSET;
      // The unset value written above is what makes the view follow the attachment again;
      // GetContextMenuIDs then ticks Focus Attachment.
      SaveXML(false);
      return true;
    case kAttachmentNameCommand:
      if (!IsSectionSource(s))
        return false;
      m_contextMenuFlags[s] ^= kAttachmentNameTextBit;
      SaveXML(false);
      // The text areas are refreshed at once, so the name appears or disappears with the command.
      DoMachineTextUpdate(false);
      return true;
    case kBucketTeethCommand:
      *RenderFlags() ^= kRenderBucketTeeth;
      SaveXML(false);
      return false;
    default:
      return false;
    }
  }
  return false;
}

// Finishes a command whose dialog has closed: takes the result from the dialog member, stores it
// and frees the dialog. The menu bases and the context source must still be those of the menu that
// opened it.
bool CExcavator::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  // The attachment editor ends: whatever its result, its list becomes the machine's.
  if (m_bucketsEditDlg && m_bucketAddEditMenuID != 0 && static_cast<int>(id) == m_bucketAddEditMenuID) {
    // The edited list is fetched before the locks are taken, which keeps the time they are held
    // down to a single move.
    std::vector<XMLExcavatorAttachment> edited;
    m_bucketsEditDlg->GetAttachments(edited);
    {
      // The event processing lock is taken before the machine lock, in the same order as in the
      // key and joystick handlers. Taking them the other way round could deadlock against those.
      CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
      CSingleLock pass(&m_machineLock, TRUE);
      m_excavator.Attachments = std::move(edited);
    }
    // The current attachment is set again by name because the values stored under that name may
    // have been edited. Both locks were released at the end of the block above.
    SetCurrentExcavatorAttachment(m_excavator.CurrentBucket);
    SaveXML(true);
    delete m_bucketsEditDlg;
    m_bucketsEditDlg = nullptr;
    return true;
  }
  if (m_toolMenuFirstID != 0) {
    const int tool = static_cast<int>(id) - m_toolMenuFirstID;
    if (tool >= 1 && tool <= 5)
      return EndSlopeToolRequest(tool, result);
  }
  if (m_contextMenuFirstID == 0)
    return false;
  const int d = static_cast<int>(id) - m_contextMenuFirstID;
  if (d == kFocusBodyCommand) {
    if (!m_focusKeypad)
      return false;
    const int s = m_excavatorContextSource;
    // A confirmed keypad holds the distance in the display's unit; text that is no number
    // changes nothing.
    const CQuantityUnits* units = CQuantityUnits::Instance();
    wchar_t* end = nullptr;
    // A local copy keeps the characters alive while end points into them.
    const CString text = m_focusKeypad->m_text;
    const double typed = std::wcstod(text.GetString(), &end);
    // The whole text must be one finite number: 2.5 is taken, while an empty text (end does not
    // move), 2.5x (characters are left over) and 1e999 (overflows to infinity) are refused.
    const bool number = end && end != text.GetString() && *end == L'\0' && std::isfinite(typed);
    if (result == IDOK && units && number && (IsProfileSource(s) || IsPlanSource(s))) {
      (IsProfileSource(s) ? m_excavator.ProfileViewFocusDistFromExcavatorBoomPivot
                          : m_excavator.PlanViewFocusDistFromExcavatorBoomPivot) = units->HDistanceToMetres(typed);
      SaveXML(false);
    }
    // The keypad is freed whether it was confirmed or cancelled, so the next request starts with a
    // new one.
    delete m_focusKeypad;
    m_focusKeypad = nullptr;
    return true;
  }
  // Focus attachment has nothing to finish.
  return d == kFocusAttachmentCommand;
}

// Claims buttons from the shared pool, starting at next, after the base has taken its own, and
// advances next past each one used. In 2D four are wanted, in 3D two: starting from 4, next ends
// at 8 or 6 if the pool is large enough.
void CExcavator::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  struct Wanted {
    VU21BitmapButton** member;
    const ShortcutButton* button;
    bool when;
  };
  const bool twoD = In2DMode();
  const Wanted wanted[] = {{&m_selectBucketButton, &kSelectBucket, true},
                           {&m_bucketReferenceButton, &kBucketReference, true},
                           {&m_zeroToLaserButton, &kZeroToLaser, twoD},
                           {&m_zeroToBucketButton, &kZeroToBucket, twoD}};
  for (const Wanted& w : wanted) {
    *w.member = nullptr;
    // A shortcut that is not wanted or finds no button left keeps the null member set just above,
    // so a pointer from an earlier layout cannot match a later press.
    if (!w.when || next < 0 || next >= static_cast<int>(buttons.size()))
      continue;
    VU21BitmapButton* button = buttons[static_cast<std::size_t>(next)];
    if (!button)
      continue;
    ++next;
    *w.member = button;
    button->Update(w.button->bitmap, w.button->bitmap, TRUE);
    // The button may not have a window yet; enabling and showing it are left out in that case.
    if (button->GetSafeHwnd()) {
      button->EnableWindow(TRUE);
      button->ShowWindow(SW_SHOW);
    }
    manager.push_back(CAppShortcut(button, LoadedText(w.button->description), w.button->name, true, true));
  }
}

// Answers a press in one of two ways: the attachment button asks the caller to open its menu,
// which GetShortcutMenuIDs fills, while the others act at once and ask for nothing more.
bool CExcavator::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                         MachineShortcutAction& action)
{
  if (CMachine::OnMachineShortcutButton(button, dialogId, flag, action))
    return true;
  // Members of shortcuts not on display are null, so a null button would otherwise compare equal
  // to one of them.
  if (!button)
    return false;
  if (button == m_selectBucketButton) {
    action = MachineShortcutOpenMenu;
    return true;
  }
  if (button == m_bucketReferenceButton) {
    // Best fit is the starting point both when it is on and when no edge is primary, so the step
    // always has a defined origin.
    ExcavatorReference current = ExcavatorReference::BestFit;
    if (!m_implement->IsBestFitElevationControl()) {
      if (m_implement->LeftIsPrimaryPOI())
        current = ExcavatorReference::Left;
      else if (m_implement->MiddleIsPrimaryPOI())
        current = ExcavatorReference::Middle;
      else if (m_implement->RightIsPrimaryPOI())
        current = ExcavatorReference::Right;
    }
    const ExcavatorReferenceStep step = ExcavatorNextReference(current);
    switch (step.next) {
    case ExcavatorReference::Left:
      SetLeftEdgeAsPrimary(kEdgeChoice);
      break;
    case ExcavatorReference::Middle:
      SetMidEdgeAsPrimary(kEdgeChoice);
      break;
    case ExcavatorReference::Right:
      SetRightEdgeAsPrimary(kEdgeChoice);
      break;
    case ExcavatorReference::BestFit:
      break;
    }
    // Set after the edge, in one call for all four cases: on for best fit, off for an edge.
    // Stepping to best fit leaves the primary edge as it was.
    m_implement->EnableBestFitElevationControl(step.next == ExcavatorReference::BestFit);
    // The caller receives the message id that belongs to the new reference.
    dialogId = step.messageId;
    SaveXML(true);
    action = MachineShortcutNothing;
    return true;
  }
  if (button == m_zeroToBucketButton || button == m_zeroToLaserButton) {
    if (button == m_zeroToBucketButton)
      ZeroToBucket();
    else
      ZeroToLaser(nullptr);
    action = MachineShortcutNothing;
    return true;
  }
  return false;
}

bool CExcavator::KeyPressed(unsigned char key)
{
  if (!m_simulatorActive.load())
    return CMachine::KeyPressed(key);
  // The base has first claim on a key; the arm moves only for keys it leaves.
  if (CMachine::KeyPressed(key))
    return true;
  ExcavatorArmStep step;
  // The high bit of GetKeyState tells that Shift is held down; the low bit is only the toggle
  // state.
  const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  // A key that gives no step is reported as unhandled, and neither lock is taken for it.
  if (!ExcavatorSimulatorKeyStep(key, shift, HasSecondaryBoom(), step))
    return false;
  // The event passes read the offset and the angles and write some of them: the step falls
  // between two passes, under the lock a pass computes under (the machine's lock order).
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  // The steps are added to the present values, so holding a key moves the arm on with each repeat.
  m_simulatorPitchOffset += step.pitchOffset;
  m_crossSlope += step.bodyRoll;
  m_excavatorBoomAngle += step.boom;
  m_excavatorSecondaryBoomAngle += step.secondaryBoom;
  m_excavatorStickAngle += step.stick;
  m_excavatorAttachmentAngle += step.attachment;
  m_excavatorAttachmentRoll += step.attachmentRoll;
  return true;
}

void CExcavator::Joy1Moved(JOYINFO& info)
{
  // The joysticks drive the simulated machine only; a real one is the base's.
  if (!m_simulatorActive.load()) {
    CMachine::Joy1Moved(info);
    return;
  }
  const ExcavatorJoystickStep step = ExcavatorJoy1Step(info);
  // The velocity is set on each event, so the latest stick position replaces the one before. The
  // heading is changed by an amount instead, and only when the step asks for it.
  m_primarySensor->SetSimulatorVelocity(step.velocity);
  if (step.adjustHeading)
    m_primarySensor->AdjustSimulatorHeading(step.headingAdjustment);
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE); // as a key's step
  CSingleLock pass(&m_machineLock, TRUE);
  // This stick moves only the stick and attachment joints; the boom and the attachment roll are
  // driven by the second joystick.
  m_excavatorStickAngle += step.arm.stick;
  m_excavatorAttachmentAngle += step.arm.attachment;
}

void CExcavator::Joy2Moved(JOYINFO& info)
{
  if (!m_simulatorActive.load()) {
    CMachine::Joy2Moved(info);
    return;
  }
  // The step is worked out from the joystick data before the locks are taken, so they cover only
  // the additions.
  const ExcavatorArmStep step = ExcavatorJoy2Step(info);
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE); // as a key's step
  CSingleLock pass(&m_machineLock, TRUE);
  m_excavatorBoomAngle += step.boom;
  m_excavatorStickAngle += step.stick;
  m_excavatorAttachmentAngle += step.attachment;
  m_excavatorAttachmentRoll += step.attachmentRoll;
}

// Frees the dialogs still held and clears each pointer, so a second call does nothing. Deleting a
// null pointer has no effect, so no dialog needs to have been opened.
void CExcavator::DeleteCabDialogs()
{
  delete m_focusKeypad;
  m_focusKeypad = nullptr;
  delete m_bucketsEditDlg;
  m_bucketsEditDlg = nullptr;
  // The slope dialogs a menu request handed out and no end took back go with the machine.
  delete m_singleSlopeDlg;
  m_singleSlopeDlg = nullptr;
  delete m_dualSlopeDlg;
  m_dualSlopeDlg = nullptr;
  delete m_complexSlopeDlg;
  m_complexSlopeDlg = nullptr;
}
