// The dual paver in the cab: the hand-over entry of the tool menu, the working window under the
// screed's blade-control entry, the two dual-calibration entries, the display-text choices of the
// context menus and the texts they add to the screen. A display-text choice is saved at once.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"

#include <algorithm>
#include <initializer_list>

namespace dual_paver_menus {
namespace {

// Offsets of the working window from the base control menu's result, and of the four display
// texts from the base context menu's result.
constexpr int kWorkingWindowOffset = 2;
constexpr int kDesignSlopeOffset = 0;
constexpr int kLeftThicknessOffset = 1;
constexpr int kRightThicknessOffset = 2;
constexpr int kInsertDistanceOffset = 3;

// Bits of a context source's flag word.
constexpr DWORD kDesignSlopeBit = 1u << 24;
constexpr DWORD kLeftThicknessBit = 1u << 25;
constexpr DWORD kRightThicknessBit = 1u << 26;
constexpr DWORD kInsertDistanceBit = 1u << 27;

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

// The controllers whose working windows the paver can set.
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kCMI = L"CMI";

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

bool LeftSource(int source) { return source == 0 || source == 3 || source == 6; }
bool RightSource(int source) { return source == 2 || source == 5 || source == 8; }
bool MiddleSource(int source) { return source == 4 || source == 7; }

} // namespace
} // namespace dual_paver_menus

using namespace dual_paver_menus;

int CDualPaver::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuBase = m_contextMenuBase = m_dualCalibrateMenuId = 0;
  const int n = CMachine::GetToolMenuIDs(firstId, menus);
  m_lpsHandoverMenuId = n;
  const bool leftPair = m_leftTS && m_leftStandbyTS && m_leftStandbyTS->InUse();
  const bool rightPair = m_rightTS && m_rightStandbyTS && m_rightStandbyTS->InUse();
  if (leftPair || rightPair || IsTervasc(PositionInput()))
    menus.push_back(MenuEntry(n, Text(kHandoverText, L"LPS Handover..."), CKorvelmMC::RadioConfigurationBitmapID()));
  return n + 1;
}

int CDualPaver::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  const int n = CMachine::GetControlMenuIDs(firstId, menus);
  m_controlMenuBase = n;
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
  return n + 3;
}

int CDualPaver::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus)
{
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  return CMachine::GetControlMenuIDsEnd(firstId, menus);
}

int CDualPaver::GetDualCalibrateSubMenus(int firstId, MenuTree& menu)
{
  m_lpsHandoverMenuId = m_contextMenuBase = 0;
  m_dualCalibrateMenuId = firstId;
  int last = firstId;
  if (PrimarySensor() && m_secondarySensor) {
    menu.children.push_back(MenuEntry(firstId, L"Range Pole", kRangePoleIcon));
    last = firstId;
  }
  if (m_primaryLPS && m_secondaryLPS) {
    menu.children.push_back(MenuEntry(firstId + 1, L"Totalstation", CKorvelmMC::RadioConfigurationBitmapID()));
    last = firstId + 1;
  }
  return std::max(firstId, last) + 1;
}

int CDualPaver::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_dualCalibrateMenuId = m_controlMenuBase = m_lpsHandoverMenuId = m_contextMenuBase = 0;
  const int b = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextMenuBase = b;
  const int area = static_cast<int>(source);
  const DWORD* flags = GetContextMenuFlags(source);
  const DWORD word = flags ? *flags : 0;
  const CString displayText = Text(kDisplayText, L"Display text");
  const bool inserts = !m_insertPoints.empty();
  int largest = b;
  for (MenuTree& item : menus) {
    if (item.text != displayText)
      continue;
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
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);

  if (m_controlMenuBase != 0 && command == m_controlMenuBase + kWorkingWindowOffset) {
    m_workingWindowsDlg.reset();
    if (m_paverController || m_steeringControl)
      m_workingWindowsDlg = std::make_unique<CWorkingWindowsDlg>(m_paverController, m_steeringControl, m_screed, parent);
    if (dialogOut)
      *dialogOut = m_workingWindowsDlg.get();
    return true;
  }

  if (m_contextMenuBase != 0 && command >= m_contextMenuBase &&
      command <= m_contextMenuBase + kInsertDistanceOffset) {
    const int offset = command - m_contextMenuBase;
    // The design slope belongs to source 1 whichever text field the menu was opened on.
    DWORD* flags = GetContextMenuFlags(offset == kDesignSlopeOffset ? static_cast<ContextSource>(kDesignSlopeSource)
                                                                    : m_contextSource);
    static constexpr DWORD kBitOf[] = {kDesignSlopeBit, kLeftThicknessBit, kRightThicknessBit, kInsertDistanceBit};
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
  const bool handled = CMachine::EndMenuRequest(id, result, save);
  // The controller forgets the flag whenever one of its dialogs closes: it is sent again.
  if (ControlType() == kGomacoGPlus)
    if (auto* gplus = dynamic_cast<CGomacoGPlus*>(m_paverController))
      gplus->SetElevation0WhenVelocity0(Elevation0WhenVelocity0());
  if (handled)
    return true;
  const int command = static_cast<int>(id);
  if (m_controlMenuBase != 0 && command == m_controlMenuBase + kWorkingWindowOffset) {
    SaveXML(true);
    m_workingWindowsDlg.reset();
    return true;
  }
  return m_contextMenuBase != 0 &&
         (command == m_contextMenuBase + kLeftThicknessOffset || command == m_contextMenuBase + kRightThicknessOffset);
}

void CDualPaver::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  std::vector<CString*> base;
  CMachine::GetMachineText(base, source);
  const DWORD* own = GetContextMenuFlags(source);
  const DWORD word = own ? *own : 0;
  const DWORD* slopeFlags = GetContextMenuFlags(static_cast<ContextSource>(kDesignSlopeSource));
  const int area = static_cast<int>(source);
  if (area == kDesignSlopeSource && slopeFlags && (*slopeFlags & kDesignSlopeBit))
    out.push_back(&m_paverTexts.designSlope);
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
