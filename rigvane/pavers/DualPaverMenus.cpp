// The dual paver in the cab: the hand-over entry of the tool menu, the working window under the
// screed's blade-control entry, the two dual-calibration entries, the display-text choices of the
// context menus and the texts they add to the screen. A display-text choice is saved at once.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/handover/LPSHandoverDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"

#include <algorithm>
#include <array>
#include <memory>
#include <initializer_list>
#include <iterator>

namespace dual_paver_menus {
namespace {

// Offsets of the working window from the base control menu's result, and of the four display
// texts from the base context menu's result.
constexpr int kWorkingWindowOffset = 2;
// These four offsets also index kBitOf in MenuRequest, so they stay consecutive from 0 and in that
// table's order. The insert distance must stay last, because its offset closes the range
// MenuRequest accepts.
constexpr int kDesignSlopeOffset = 0;
constexpr int kLeftThicknessOffset = 1;
constexpr int kRightThicknessOffset = 2;
constexpr int kInsertDistanceOffset = 3;

// Bits of a context source's flag word.
constexpr DWORD kDesignSlopeBit = 1u << 24;
constexpr DWORD kLeftThicknessBit = 1u << 25;
constexpr DWORD kRightThicknessBit = 1u << 26;
constexpr DWORD kInsertDistanceBit = 1u << 27;

// The source that owns the design slope: its flag word is used for that choice even when the menu
// was opened on another field.
constexpr int kDesignSlopeSource = 1;
constexpr int kPadSource = 6;
constexpr int kPadLines = 5;

constexpr UINT kHandoverText = 13605;
constexpr UINT kWorkingWindowText = 14293;
constexpr UINT kWorkingWindowIcon = 13320;
constexpr UINT kDisplayText = 13661;
constexpr UINT kThicknessText = 14450;
constexpr UINT kInsertDistanceText = 14561;
constexpr UINT kDesignSlopeText = 14353;
constexpr UINT kRangePoleIcon = 13021;

// Mount points the stations take over with, and the one that hands over both sides.
constexpr int kLeftMount = 5;  // "Implement Left"
constexpr int kRightMount = 6; // "Implement Right"
// The second side is exchanged in the linked hand-over only while m_sensorMount has this value.
constexpr SensorMountPoint kDualSensorsMount = static_cast<SensorMountPoint>(13);

// The controllers whose working windows the paver can set.
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kCMI = L"CMI";

// A missing resource and an empty one are treated alike, so a menu entry always gets the fallback
// rather than a blank label.
CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

constexpr UINT kRadioGroupText = 13275;
// Both texts serve as the format for a station's channel number, so each needs exactly one integer
// placeholder, in the translated resource as well as in the fallback.
struct RadioRow {
  UINT text;
  const wchar_t* fallback;
};
// Primary left, secondary left, primary right, secondary right: the order of the group.
constexpr RadioRow kRadioRows[] = {
    {13608, L"Primary Left (Channel %d)"},
    {13612, L"Secondary Left (Channel %d)"},
    {13609, L"Primary Right (Channel %d)"},
    {13613, L"Secondary Right (Channel %d)"},
};

// The id a station gave its own radio entry in the tool menu built last (0: none).
struct RadioCommandOf : CTotalStation {
  // Naming the member through the derived struct is how C++ lets a subclass reach a protected
  // member on an object of the base type. No station is cast to RadioCommandOf. A null station
  // gives 0, which the caller takes as having no entry.
  static UINT Get(const CTotalStation* station)
  {
    return station ? station->*(&RadioCommandOf::m_nRadioMenuCommand) : 0;
  }
};

// These three tests and kDesignSlopeSource split the sources 0 to 8 without overlap: 3 is left, 5
// is right, 7 is middle and 1 is the design slope. Any other source gets none of the paver's
// display-text choices.
bool LeftSource(int source) { return source == 0 || source == 3 || source == 6; }
bool RightSource(int source) { return source == 2 || source == 5 || source == 8; }
bool MiddleSource(int source) { return source == 4 || source == 7; }

} // namespace
} // namespace dual_paver_menus

using namespace dual_paver_menus;

struct CDualPaver::HandoverDialogs {
  std::unique_ptr<CLPSHandoverLRBtDlg> linked;
  std::unique_ptr<CLPSHandoverDlg> pairs;
  // Left, right, left standby, right standby.
  std::array<std::unique_ptr<CLPSStatusDlg>, 4> status;
  // The pair dialog goes first because it was built with raw pointers to the status windows.
  void DeletePairs()
  {
    pairs.reset();
    for (auto& window : status)
      window.reset();
  }
};

// The deleter is defined where HandoverDialogs is a complete type, so that the delete runs its
// destructor and with it those of the dialogs it owns.
void CDualPaver::HandoverDialogsDeleter::operator()(HandoverDialogs* dialogs) const
{
  delete dialogs;
}

// The window is destroyed while the dialog object is still whole, so its messages still reach the
// derived class's handlers. Left to the CWnd destructor, it would happen after the derived part is
// gone. A null dialog is accepted.
void CDualPaver::LPSStatusDlgDeleter::operator()(CLPSStatusDlg* dialog) const
{
  if (dialog && dialog->GetSafeHwnd())
    dialog->DestroyWindow();
  delete dialog;
}

// Null before a hand-over is opened and also when no pair dialog was made; EndHandover relies on
// this to tell the two kinds of dialog apart.
CLPSHandoverDlg* CDualPaver::HandoverDialog() const
{
  return m_handover ? m_handover->pairs.get() : nullptr;
}

CLPSHandoverLRBtDlg* CDualPaver::HandoverLRBtDialog() const
{
  return m_handover ? m_handover->linked.get() : nullptr;
}

// Menu ids are handed out anew for each menu, so the bases of the other menus are zeroed first.
// MenuRequest skips a base of 0, and an id left from an earlier menu can't be mistaken for a new
// one.
int CDualPaver::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuBase = m_contextMenuBase = m_dualCalibrateMenuId = 0;
  const int n = CMachine::GetToolMenuIDs(firstId, menus);
  m_lpsHandoverMenuId = n;

  // The stations' radio entries move into one group, labelled by side and channel; a standby
  // that is not in use keeps its entry where it was.
  MenuTree group = MenuEntry(0, Text(kRadioGroupText, L"Configure LPS Radio"), CKorvelmMC::RadioConfigurationBitmapID());
  // The order must match kRadioRows, since the row number picks the label, and rows 1 and 3 are
  // taken as the standbys.
  CTotalStation* const stations[] = {m_leftTS, m_leftStandbyTS, m_rightTS, m_rightStandbyTS};
  for (size_t row = 0; row < std::size(stations); ++row) {
    CTotalStation* station = stations[row];
    const bool standby = row == 1 || row == 3;
    if (!station || !station->HasRadio() || (standby && !station->InUse()))
      continue;
    const UINT id = RadioCommandOf::Get(station);
    // An id of 0 must match nothing: group headings such as the one built above carry command id 0
    // themselves.
    const auto entry = std::find_if(menus.begin(), menus.end(),
                                    [&](const MenuTree& item) { return id != 0 && item.commandId == id; });
    if (entry == menus.end())
      continue;
    // The entry is moved out before the erase, which invalidates the iterator. It keeps its
    // command id, so the station's own handling of the command still applies.
    MenuTree child = std::move(*entry);
    menus.erase(entry);
    // A left standby on channel 3, for example, is row 1 and becomes "Secondary Left (Channel 3)"
    // when the fallback text is used.
    child.text.Format(Text(kRadioRows[row].text, kRadioRows[row].fallback), station->Channel());
    group.children.push_back(std::move(child));
  }
  // Without a single radio entry to gather, no empty group is shown.
  if (!group.children.empty())
    menus.push_back(std::move(group));

  const bool leftPair = m_leftTS && m_leftStandbyTS && m_leftStandbyTS->InUse();
  const bool rightPair = m_rightTS && m_rightStandbyTS && m_rightStandbyTS->InUse();
  if (leftPair || rightPair || IsTervasc(PositionInput()))
    menus.push_back(MenuEntry(n, Text(kHandoverText, L"LPS Handover..."), CKorvelmMC::RadioConfigurationBitmapID()));
  // The id n is used up whether or not the hand-over entry was added, so the ids after it don't
  // depend on the stations in use.
  return n + 1;
}

int CDualPaver::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  const int n = CMachine::GetControlMenuIDs(firstId, menus);
  m_controlMenuBase = n;
  // Without a screed the id is 0, which the search below refuses to match, so the working window
  // is not offered.
  const UINT bladeControl = m_screed ? static_cast<UINT>(m_screed->BladeControlMenuID()) : 0;
  const auto entry = std::find_if(menus.begin(), menus.end(), [&](const MenuTree& item) {
    return bladeControl != 0 && item.commandId == bladeControl;
  });
  if (entry == menus.end())
    return n + 1;
  // The id stays reserved for the other controllers, so that the menus after it keep theirs.
  if (ControlType() == kGomacoGPlus || ControlType() == kCMI)
    entry->children.push_back(
        MenuEntry(n + kWorkingWindowOffset, Text(kWorkingWindowText, L"Working Window"), kWorkingWindowIcon));
  // Three ids are reserved from n. With n = 500 the working window is 502 and the next menu starts
  // at 503.
  return n + 3;
}

int CDualPaver::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus)
{
  // m_controlMenuBase is left as it is, so the working window entry handed out by
  // GetControlMenuIDs keeps answering.
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  return CMachine::GetControlMenuIDsEnd(firstId, menus);
}

// Each calibration has a fixed id: firstId for the range pole, firstId + 1 for the total station.
// MenuRequest tells them apart by the id alone, so an entry that isn't offered must not shift the
// other.
int CDualPaver::GetDualCalibrateSubMenus(int firstId, MenuTree& menu)
{
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  m_dualCalibrateMenuId = firstId;
  int last = firstId;
  if (DualCalibrationOffered(false)) {
    menu.children.push_back(MenuEntry(firstId, L"Range Pole", kRangePoleIcon));
    last = firstId;
  }
  if (DualCalibrationOffered(true)) {
    menu.children.push_back(MenuEntry(firstId + 1, L"Totalstation", CKorvelmMC::RadioConfigurationBitmapID()));
    last = firstId + 1;
  }
  // With firstId = 700, the total station entry makes this 702, whether or not the range pole is
  // offered. With the range pole alone, or neither, it is 701, so at least one id is always used
  // up.
  return std::max(firstId, last) + 1;
}

int CDualPaver::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_dualCalibrateMenuId = m_controlMenuBase = m_lpsHandoverMenuId = m_contextMenuBase = 0;
  const int b = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextMenuBase = b;
  const int area = static_cast<int>(source);
  const DWORD* flags = GetContextMenuFlags(source);
  // A source without a flag word reads as 0, which shows its choices unticked.
  const DWORD word = flags ? *flags : 0;
  const CString displayText = Text(kDisplayText, L"Display text");
  const bool inserts = !m_insertPoints.empty();
  int largest = b;
  for (MenuTree& item : menus) {
    // The base class's entry is recognised by its text, so both must come from the same string; a
    // differing label would leave the paver's choices out.
    if (item.text != displayText)
      continue;
    // The id comes from the choice's offset, not from its place in the menu. With b = 900 and only
    // the insert distance offered, that entry is 903 and the method returns 904; 900 to 902 go
    // unused.
    const auto add = [&](int offset, const CString& text, DWORD bit) {
      item.children.push_back(MenuEntry(b + offset, text, 0, (word & bit) != 0));
      largest = std::max(largest, b + offset);
    };
    const bool known = LeftSource(area) || RightSource(area) || MiddleSource(area) || area == kDesignSlopeSource;
    if (area == kDesignSlopeSource)
      add(kDesignSlopeOffset, Text(kDesignSlopeText, L"Design Slope"), kDesignSlopeBit);
    if (LeftSource(area) && ThicknessOnLeft())
      add(kLeftThicknessOffset, Text(kThicknessText, L"Thickn. Increment"), kLeftThicknessBit);
    if (RightSource(area) && ThicknessOnRight())
      add(kRightThicknessOffset, Text(kThicknessText, L"Thickn. Increment"), kRightThicknessBit);
    if (known && inserts)
      add(kInsertDistanceOffset, Text(kInsertDistanceText, L"Distance to Insertion"), kInsertDistanceBit);
  }
  return largest + 1;
}

bool CDualPaver::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  // The base class gets the first chance at the id; the paver's own ranges are tried only for what
  // it declines.
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);

  if (m_controlMenuBase != 0 && command == m_controlMenuBase + kWorkingWindowOffset) {
    // The earlier dialog goes before a new one is made. With neither a controller nor a steering
    // control none is made, and the caller gets a null dialog although the request counts as
    // handled.
    m_workingWindowsDlg.reset();
    if (m_paverController || m_steeringControl)
      m_workingWindowsDlg = std::make_unique<CWorkingWindowsDlg>(m_paverController, m_steeringControl, m_screed, parent);
    if (dialogOut)
      *dialogOut = m_workingWindowsDlg.get();
    return true;
  }

  if (m_lpsHandoverMenuId != 0 && command == m_lpsHandoverMenuId) {
    OpenHandover(parent);
    if (dialogOut)
      *dialogOut = m_handover->linked ? static_cast<CWnd*>(m_handover->linked.get())
                                      : static_cast<CWnd*>(m_handover->pairs.get());
    return true;
  }

  if (m_dualCalibrateMenuId != 0 && (command == m_dualCalibrateMenuId || command == m_dualCalibrateMenuId + 1)) {
    CWnd* sheet = OpenDualCalibration(command == m_dualCalibrateMenuId + 1, parent);
    // No calibration sheet means the request is reported as not handled, and dialogOut is left
    // untouched.
    if (!sheet)
      return false;
    if (dialogOut)
      *dialogOut = sheet;
    return true;
  }

  if (m_contextMenuBase != 0 && command >= m_contextMenuBase &&
      command <= m_contextMenuBase + kInsertDistanceOffset) {
    // With a base of 900, command 902 gives offset 2, which kBitOf turns into the right thickness
    // bit.
    const int offset = command - m_contextMenuBase;
    // The design slope belongs to source 1 whichever text field the menu was opened on.
    DWORD* flags = GetContextMenuFlags(offset == kDesignSlopeOffset ? static_cast<ContextSource>(kDesignSlopeSource)
                                                                    : m_contextSource);
    static constexpr DWORD kBitOf[] = {kDesignSlopeBit, kLeftThicknessBit, kRightThicknessBit, kInsertDistanceBit};
    // The bit is flipped, so choosing a ticked entry unticks it. A source without flags changes
    // and saves nothing, yet the command still counts as handled.
    if (flags) {
      *flags ^= kBitOf[offset];
      SaveXML(true);
      m_viewLayoutChangedRequest = true;
    }
    return true;
  }
  return false;
}

bool CDualPaver::EndMenuRequest(unsigned id, int result, bool& save)
{
  // The result is kept rather than returned at once, because the G+ flag below has to be sent even
  // when the base class handled the closing dialog.
  const bool handled = CMachine::EndMenuRequest(id, result, save);
  // The controller forgets the flag whenever one of its dialogs closes: it is sent again.
  if (ControlType() == kGomacoGPlus)
    if (auto* gplus = dynamic_cast<CGomacoGPlus*>(m_paverController))
      gplus->SetElevation0WhenVelocity0(Elevation0WhenVelocity0());
  if (handled)
    return true;
  const int command = static_cast<int>(id);
  if (m_controlMenuBase != 0 && command == m_controlMenuBase + kWorkingWindowOffset) {
    // Saved whatever the dialog's result was.
    SaveXML(true);
    m_workingWindowsDlg.reset();
    return true;
  }
  if (m_lpsHandoverMenuId != 0 && command == m_lpsHandoverMenuId) {
    EndHandover(result);
    return true;
  }
  if (m_dualCal && m_dualCalibrateMenuId != 0 &&
      (command == m_dualCalibrateMenuId || command == m_dualCalibrateMenuId + 1)) {
    EndDualCalibration(result);
    return true;
  }
  return m_contextMenuBase != 0 &&
         (command == m_contextMenuBase + kLeftThicknessOffset || command == m_contextMenuBase + kRightThicknessOffset);
}

void CDualPaver::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  // The base texts are collected apart so that the design slope and the pad lines can go ahead of
  // them. The output holds pointers to member strings, so the reader sees their current content
  // and must not outlive the paver.
  std::vector<CString*> base;
  CMachine::GetMachineText(base, source);
  const DWORD* own = GetContextMenuFlags(source);
  const DWORD word = own ? *own : 0;
  const DWORD* slopeFlags = GetContextMenuFlags(static_cast<ContextSource>(kDesignSlopeSource));
  const int area = static_cast<int>(source);
  if (area == kDesignSlopeSource && slopeFlags && (*slopeFlags & kDesignSlopeBit))
    out.push_back(&m_paverTexts.designSlope);
  // The same string is listed five times, which puts five lines ahead of the base texts in this
  // field.
  if (area == kPadSource && PlanLeftTextAtTop())
    for (int i = 0; i < kPadLines; ++i)
      out.push_back(&m_padText);
  out.insert(out.end(), base.begin(), base.end());
  if (word & kLeftThicknessBit)
    out.push_back(&m_paverTexts.leftThickness);
  if (word & kRightThicknessBit)
    out.push_back(&m_paverTexts.rightThickness);
  if (word & kInsertDistanceBit)
    out.push_back(&m_paverTexts.insertDistance);
}

// ---- the hand-over ----

void CDualPaver::OpenHandover(CWnd* parent)
{
  if (!m_handover)
    m_handover.reset(new HandoverDialogs);
  if (IsTervasc(PositionInput())) {
    OpenTervascHandover(parent);
    return;
  }
  HandoverDialogs& dialogs = *m_handover;
  dialogs.DeletePairs();
  // The cast gives null for a missing station as well as for one of another kind, so the tests
  // below cover both.
  const auto robotic = [](CTotalStation* station) { return dynamic_cast<CHalvexRoboticTS*>(station); };
  CHalvexRoboticTS* left = robotic(m_leftTS);
  CHalvexRoboticTS* right = robotic(m_rightTS);
  CHalvexRoboticTS* leftStandby = robotic(m_leftStandbyTS);
  CHalvexRoboticTS* rightStandby = robotic(m_rightStandbyTS);
  // The struct keeps ownership of the status window and the dialog gets only the raw pointer, so
  // each window must be made before the dialog and outlive it.
  const auto status = [&](size_t slot, CHalvexRoboticTS* station) {
    dialogs.status[slot] = std::make_unique<CLPSStatusDlg>(station, m_implement, parent, 0);
    return dialogs.status[slot].get();
  };
  // The dialog drives robotic stations only: a pair of another kind has no hand-over.
  if (left && right && leftStandby && rightStandby) {
    CLPSStatusDlg* a = status(0, left);
    CLPSStatusDlg* c = status(1, right);
    CLPSStatusDlg* b = status(2, leftStandby);
    CLPSStatusDlg* d = status(3, rightStandby);
    dialogs.pairs = std::make_unique<CLPSHandoverDlg>(this, left, a, right, c, leftStandby, b, rightStandby, d,
                                                      parent, 0);
  } else if (left && leftStandby) {
    CLPSStatusDlg* a = status(0, left);
    CLPSStatusDlg* b = status(2, leftStandby);
    dialogs.pairs = std::make_unique<CLPSHandoverDlg>(this, left, a, leftStandby, b, parent, 0);
  } else {
    return;
  }
  // The pair dialog has one rate for both sides, so it starts from their mean: 4 and 6 give 5.
  // EndHandover writes the dialog's rate back to both.
  dialogs.pairs->m_transitionRate = (m_leftLPSTransitionRate + m_rightLPSTransitionRate) / 2.0;
}

void CDualPaver::OpenTervascHandover(CWnd* parent)
{
  HandoverDialogs& dialogs = *m_handover;
  dialogs.linked.reset();
  // The second station may be null and the dialog still opens; only the first is required.
  auto* first = dynamic_cast<CHalvexRoboticTS*>(m_primaryLPS);
  auto* second = dynamic_cast<CHalvexRoboticTS*>(m_secondaryLPS);
  // The dialog needs the station the first side is on.
  if (!first)
    return;
  // Only stations in use that serve neither side now can take over.
  std::vector<CHalvexRoboticTS*> candidates;
  for (const auto& [name, station] : m_lpsByName)
    if (station && station != m_primaryLPS && station != m_secondaryLPS && station->InUse())
      candidates.push_back(station);
  dialogs.linked = std::make_unique<CLPSHandoverLRBtDlg>(this, static_cast<int>(m_sensorMount), first, second,
                                                         candidates, parent, 0);
  // The dialog works on copies of the settings; EndHandover takes them back only on IDOK.
  CLPSHandoverLRBtDlg& dialog = *dialogs.linked;
  dialog.m_firstTransitionDistance = m_leftLPSTransitionRate;
  dialog.m_secondTransitionDistance = m_rightLPSTransitionRate;
  dialog.m_horizontalTolerance = m_lpsHorizontalTolerance;
  dialog.m_elevationTolerance = m_lpsElevationTolerance;
  dialog.m_prismSeparationTolerance = m_lpsPrismSeparationTolerance;
  dialog.m_transitionElevation = m_transitionLPSElevation;
  for (const LPSHandoverEntry& entry : m_lpsItems)
    dialog.AddHandoverEntry(entry);
}

void CDualPaver::EndHandover(int result)
{
  // Both pointers are owned by m_handover, so it may be reset only after the last use of the
  // dialogs' values.
  CLPSHandoverLRBtDlg* linked = HandoverLRBtDialog();
  CLPSHandoverDlg* pairs = HandoverDialog();
  if (!linked && !pairs) {
    m_handover.reset();
    return;
  }
  bool save = false;
  bool switched = false;
  // The control step must never see a half-exchanged side: it is held from here until the
  // screed is tied to the new stations and the file saved, and the exchange runs between two of
  // the event thread's passes.
  InhibitControlLoop(true);
  {
    // The loop is let go on every way out of the exchange, a failed save or a throw included.
    struct Release {
      CDualPaver& paver;
      // Locals are destroyed in reverse order, so the event lock declared after this guard is
      // released first and the control loop resumes last.
      ~Release() { paver.InhibitControlLoop(false); }
    } release{*this};
    // The same lock that SetInsertPoints takes; it keeps the event thread out while the sensor
    // pointers, the screed and the saved file change together.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    if (linked) {
      // The references let one routine serve both sides. Choosing no station, or the one already
      // active, leaves everything as it is and doesn't set switched.
      const auto take = [&](CPositionSensor*& active, CString& name, CHalvexRoboticTS* chosen, int mount) {
        auto* next = dynamic_cast<mc::CLPS*>(chosen);
        if (!next || next == active)
          return;
        // The offset must be read before active is overwritten. If the old station carried 0.03,
        // the new one starts with 0.03, so the elevation reference carries over; with no old
        // station it starts at 0.
        next->SetElevationOffset(active ? active->AdditionalElevationOffset() : 0.0);
        next->SetMountPosition(mount);
        active = next;
        name = next->Name();
        switched = true;
      };
      if (linked->FirstHandoverRequested())
        take(m_primaryLPS, m_primaryLPSName, linked->m_newFirst, kLeftMount);
      if (m_sensorMount == kDualSensorsMount && linked->SecondHandoverRequested())
        take(m_secondaryLPS, m_secondaryLPSName, linked->m_newSecond, kRightMount);
      // The list is rebuilt from the dialog whatever the result, so edits to the entries stay even
      // when the settings below are not taken.
      m_lpsItems.clear();
      LPSHandoverEntry entry;
      // The first call passes restart as true to begin at the first entry; later calls pass false
      // to go on from there.
      for (bool restart = true; linked->GetNextHandoverEntry(entry.time, entry.side, entry.from, entry.to,
                                                             entry.northing, entry.easting, entry.elevation, restart);
           restart = false)
        m_lpsItems.push_back(entry);
      if (result == IDOK) {
        m_leftLPSTransitionRate = linked->m_firstTransitionDistance;
        m_rightLPSTransitionRate = linked->m_secondTransitionDistance;
        m_lpsHorizontalTolerance = linked->m_horizontalTolerance;
        m_lpsElevationTolerance = linked->m_elevationTolerance;
        m_lpsPrismSeparationTolerance = linked->m_prismSeparationTolerance;
        m_transitionLPSElevation = linked->m_transitionElevation;
      }
      // This has to follow both exchanges, so that the primary is linked to the stations now
      // active. Without a suitable secondary it is given null.
      if (auto* primary = dynamic_cast<mc::CLPS*>(m_primaryLPS))
        primary->SetAuxiliaryLPS(dynamic_cast<mc::CLPS*>(m_secondaryLPS), false, false);
      save = true;
    } else {
      // A pair the dialog handed over: the station that was not active takes over, with the
      // other's elevation offset when it is in use.
      const auto swap = [&](CTotalStation* main, CTotalStation* standby, CPositionSensor*& active) {
        if (!main || !standby)
          return;
        // The active pointer decides the direction: with main active the standby takes over, and a
        // later hand-over brings main back. An active sensor that is not main is treated as the
        // standby.
        CTotalStation* from = active == main ? main : standby;
        CTotalStation* to = from == main ? standby : main;
        if (standby->InUse())
          to->SetElevationOffset(from->AdditionalElevationOffset());
        active = to;
        switched = true;
      };
      if (pairs->FirstPairHandedOver())
        swap(m_leftTS, m_leftStandbyTS, m_primaryLPS);
      if (pairs->SecondPairHandedOver())
        swap(m_rightTS, m_rightStandbyTS, m_secondaryLPS);
      m_leftLPSTransitionRate = m_rightLPSTransitionRate = pairs->m_transitionRate;
      save = pairs->m_changed;
    }
    // The general sensor pointers follow the LPS pointers before SetupScreed runs; a side without
    // an LPS keeps the sensor it had.
    if (m_primaryLPS)
      m_primarySensor = m_primaryLPS;
    if (m_secondaryLPS)
      m_secondarySensor = m_secondaryLPS;
    SetupScreed();
    if (save)
      SaveXML(true);
  }
  m_handover.reset();
  // The buttons and listeners are told only after the lock and the control loop are released, so
  // their handlers don't run inside the exchange. A dialog that switched no station sends nothing.
  if (switched) {
    PopulateSensorButtonList();
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
  }
}
