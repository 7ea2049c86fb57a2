// CSnowGroomer: the control menu's record form and the three shortcut buttons (data output,
// winch anchor, snow height at the body or the blade).
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineMenuTypes.h"

#include <cwchar>

namespace snowgroomer_menus {

// These are string resource ids, loaded through Text when a menu or shortcut is built.
constexpr UINT kPowerGisOutput = 13772;
constexpr UINT kCenter = 13244;
constexpr UINT kLeftAndRightEdge = 13569;
constexpr UINT kDudozActive = 13951;
constexpr UINT kAnchorOnOff = 14341;
constexpr UINT kSnowHeightBodyBlade = 14375;
// The context items run from the context base g to g + 10.
constexpr unsigned kContextItems = 10;

constexpr UINT kDisplayText = 13661;
constexpr UINT kDisplayTextPicture = 13294;
constexpr UINT kMachineImage = 13660;
constexpr UINT kTransparent = 13666;
constexpr UINT kCrossHair = 13655;
constexpr UINT kFocusBody = 13437;
constexpr UINT kFocusBlade = 14374;
constexpr const wchar_t* kSnowHeightLeft = L"Snow height left"; // its id holds another text

// One text item of "Display text": its offset from g, the bit of the area's flag word it shows
// and its text (string id, or the text itself).
struct TextItem {
  unsigned offset;
  int bit;
  UINT string;
  const wchar_t* text;
};
// Offset and bit must agree with kItemBit: the tick is read through this bit, while EndMenuRequest
// flips the bit found at the offset. Here offset 6 goes with bit 7 in both places.
constexpr TextItem kElevLeftEdge{6, 7, 13970, nullptr};
constexpr TextItem kSnowLeft{3, 3, 0, kSnowHeightLeft};
constexpr TextItem kElevation{5, 0, 13972, nullptr};
constexpr TextItem kSnowCentre{2, 14, 14381, nullptr};
constexpr TextItem kElevRightEdge{7, 8, 13974, nullptr};
constexpr TextItem kSnowRight{4, 4, 14380, nullptr};
constexpr TextItem kCrossSlope{8, 13, 13962, nullptr};

// The bit each of the items g to g + 8 flips: the render flags for g and g + 1, else the area's
// text flag word.
constexpr int kItemBit[] = {0, 1, 14, 3, 4, 0, 7, 8, 13};

constexpr int kPlanViewSource = 12;
constexpr int kTextViewSource = 9;
constexpr int kHDistanceBuffer = 65;

bool FocusSource(int source)
{
  // Accepts exactly the sources for which FocusDistance returns a pointer. Callers rely on this
  // when they dereference it without a null test, so the two must change together.
  return (source >= 3 && source <= 8) || source == kPlanViewSource;
}

// An id of 0 is used for headings that only hold child items.
MenuTree Item(unsigned id, const CString& text, bool ticked)
{
  MenuTree item;
  item.commandId = id;
  item.text = text;
  item.ticked = ticked;
  return item;
}

CString FormatHDistance(double metres, int decimals)
{
  // The buffer starts zeroed, so the result is an empty string when there is no units object.
  wchar_t buffer[kHDistanceBuffer] = {};
  if (CQuantityUnits* units = CQuantityUnits::Instance())
    units->FormatHDistance(metres, decimals, buffer, kHDistanceBuffer);
  return buffer;
}

constexpr const wchar_t* kOutputActive = L"ARENAACTIVE";
constexpr const wchar_t* kOutputNotActive = L"ARENANOTACTIVE";
constexpr const wchar_t* kAnchorOn = L"ANCHORON";
constexpr const wchar_t* kAnchorOff = L"ANCHOROFF";
constexpr const wchar_t* kAtBlade = L"SNOW_HEIGHT_AT_BLADE";
constexpr const wchar_t* kAtBody = L"SNOW_HEIGHT_AT_BODY";

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void Show(VU21BitmapButton& button, const wchar_t* image)
{
  button.Update(image, image, TRUE);
  // The image is set in any case, but enabling and showing need a window that already exists.
  if (button.GetSafeHwnd()) {
    button.EnableWindow(TRUE);
    button.ShowWindow(SW_SHOW);
  }
}

} // namespace snowgroomer_menus

using namespace snowgroomer_menus;

int CSnowGroomer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // The base class takes its ids first and returns the next free one. If that is 500, centre gets
  // 500, the edges get 501 and 502 is returned for whoever comes next.
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  // Kept so that EndMenuRequest can recognise the two ids when one is chosen.
  m_controlMenuBase = static_cast<unsigned>(base);
  // Read once, so that exactly one of the two items is ticked even if the flag changes meanwhile.
  const bool twoEdges = m_twoEdgeOutput.load();
  MenuTree output;
  output.commandId = static_cast<UINT>(base);
  output.text = Text(kPowerGisOutput);
  output.bitmapId = kMenuIconId;
  MenuTree centre;
  centre.commandId = static_cast<UINT>(base);
  centre.text = Text(kCenter);
  centre.ticked = !twoEdges;
  MenuTree edges;
  edges.commandId = static_cast<UINT>(base + 1);
  edges.text = Text(kLeftAndRightEdge);
  edges.ticked = twoEdges;
  output.children = {centre, edges};
  menus.push_back(output);
  return base + 2;
}

// Returns a pointer into m_record, so writing through it changes the stored setting. Sources 3 to
// 5 share the profile distance, 6 to 8 and 12 the plan distance, and others get null.
double* CSnowGroomer::FocusDistance(int source)
{
  if (source >= 3 && source <= 5)
    return &m_record.ProfileViewFocusDistFromBoomPivot;
  if ((source >= 6 && source <= 8) || source == kPlanViewSource)
    return &m_record.PlanViewFocusDistFromBoomPivot;
  return nullptr;
}

int CSnowGroomer::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_alignmentCalibrateId = 0;
  m_controlMenuEndBaseId = 0;
  m_positionCheckId = 0;
  // Source and base id are remembered because the later requests bring only a command id, which is
  // decoded against these two.
  m_contextSource = source;
  m_contextBaseId = firstId;
  const unsigned g = static_cast<unsigned>(firstId);
  const int area = static_cast<int>(source);
  if (area >= 0 && area <= kTextViewSource) {
    const DWORD flags = *GetContextMenuFlags(source);
    MenuTree display = Item(0, Text(kDisplayText), false);
    display.bitmapId = kDisplayTextPicture;
    const auto add = [&](const TextItem& item) {
      display.children.push_back(
          Item(g + item.offset, item.text ? CString(item.text) : Text(item.string), (flags >> item.bit) & 1u));
    };
    // This test must precede the modulo tests, because 9 % 3 is 0 and the text view would
    // otherwise get the left edge items.
    if (area == kTextViewSource) {
      add(kSnowCentre);
    } else if (area % 3 == 0) {
      // Areas repeat in threes as left, centre and right. Area 7 gives 7 % 3 = 1, and so the
      // elevation and the snow height at the centre.
      add(kElevLeftEdge);
      add(kSnowLeft);
    } else if (area % 3 == 1) {
      add(kElevation);
      add(kSnowCentre);
    } else {
      add(kElevRightEdge);
      add(kSnowRight);
    }
    add(kCrossSlope);
    menus.push_back(display);
  }
  if (area >= 6 && area <= 8) {
    const DWORD render = *RenderFlags();
    MenuTree image = Item(0, Text(kMachineImage), false);
    image.bitmapId = kMenuIconId;
    // Transparency and cross hair are bits 0 and 1 of the render flags, not of the area's text
    // flags, and they take the offsets 0 and 1.
    image.children = {Item(g, Text(kTransparent), render & 0x1u), Item(g + 1, Text(kCrossHair), render & 0x2u)};
    menus.push_back(image);
  }
  if (FocusSource(area)) {
    const double distance = *FocusDistance(area);
    const bool set = distance != GEO_UNSET;
    CString label;
    // The loaded text serves as the format string and must hold one wide string placeholder. The
    // casts are needed because a CString object should not be passed through variable arguments.
    label.Format(static_cast<const wchar_t*>(Text(kFocusBody)),
                 static_cast<const wchar_t*>(FormatHDistance(set ? distance : 0.0, 1)));
    // The two focus items exclude each other: a stored distance ticks the first, GEO_UNSET ticks
    // the second.
    menus.push_back(Item(g + 9, label, set));
    menus.push_back(Item(g + 10, Text(kFocusBlade), !set));
    // The return value reserves the ids whether or not each is shown. With a first id of 100 it is
    // 111 here, 109 for the text view and 101 for an area without items.
    return firstId + 11;
  }
  if (area >= 0 && area <= kTextViewSource)
    return firstId + 9;
  return firstId + 1;
}

bool CSnowGroomer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  // The base class gets the first chance, and an id it handles never reaches the focus items.
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const unsigned g = static_cast<unsigned>(m_contextBaseId);
  const int source = static_cast<int>(m_contextSource);
  // Without a context menu, or for a source without focus distance, there is nothing to decode.
  // This test also keeps FocusDistance from returning null below.
  if (m_contextBaseId == 0 || !FocusSource(source))
    return false;
  if (id == g + 9) {
    const double distance = *FocusDistance(source);
    // A second request before the first ended replaces the first keypad.
    delete m_focusKeypad;
    m_focusKeypad = new CNumericKeypad(nullptr, 0.0, 0, true, true, false);
    // The keypad starts with three decimals, while the menu label shows one.
    m_focusKeypad->m_text = FormatHDistance(distance != GEO_UNSET ? distance : 0.0, 3);
    // The caller only borrows the dialog. It belongs to m_focusKeypad and is deleted in
    // EndMenuRequest, or by the next request.
    if (dialogOut)
      *dialogOut = m_focusKeypad;
    return true;
  }
  if (id == g + 10) {
    *FocusDistance(source) = GEO_UNSET;
    // Clearing the distance makes GetViewPoints centre on the blade again, and the save writes out
    // the changed setting.
    SaveXML(true);
    return true;
  }
  return false;
}

bool CSnowGroomer::EndMenuRequest(unsigned id, int result, bool& save)
{
  // A base of 0 stands for a control menu that has not been built, so id 0 is not taken for the
  // centre item.
  if (m_controlMenuBase != 0 && id == m_controlMenuBase) {
    m_twoEdgeOutput.store(false);
    return true;
  }
  if (m_controlMenuBase != 0 && id == m_controlMenuBase + 1) {
    m_twoEdgeOutput.store(true);
    return true;
  }
  // The subtraction is unsigned, so ids below the base wrap to huge values and one comparison
  // covers both ends. Id 95 with base 100 gives 4294967291, which exceeds 10 and goes to the base
  // class.
  const unsigned d = id - static_cast<unsigned>(m_contextBaseId);
  if (m_contextBaseId == 0 || d > kContextItems)
    return CMachine::EndMenuRequest(id, result, save);
  const int source = static_cast<int>(m_contextSource);
  // Exclusive or flips just the one bit, so choosing an item again undoes it. Offset 3 in the
  // branch below flips bit 3, which is 0x8.
  if (d <= 1) {
    *RenderFlags() ^= 1u << kItemBit[d];
  } else if (d <= 8) {
    if (DWORD* flags = GetContextMenuFlags(m_contextSource))
      *flags ^= 1u << kItemBit[d];
  } else if (d == 9) {
    // The keypad's number, read as far as it reads, in the user's horizontal unit; a text the
    // reader takes as not a number or infinite holds no number, as one without digits.
    if (m_focusKeypad && result == 1 && FocusDistance(source)) {
      const double typed = m_focusKeypad->TypedNumber();
      // The record holds metres. With no units object the typed number is taken as metres already.
      CQuantityUnits* units = CQuantityUnits::Instance();
      *FocusDistance(source) = units ? units->HDistanceToMetres(typed) : typed;
      SaveXML(true);
    } else if (result == 1) {
      SaveXML(true);
    }
    // The keypad goes away whatever the result was. Setting the pointer to null matters, since the
    // next request deletes it again before making a new one.
    delete m_focusKeypad;
    m_focusKeypad = nullptr;
  }
  return true;
}

void CSnowGroomer::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  // The base class takes its buttons from the pool first and moves next past them.
  CMachine::GetShortcutButtons(manager, buttons, next);
  // Hands out the next free button and advances next only when there is one, so the index never
  // runs beyond the pool.
  const auto take = [&]() -> VU21BitmapButton* {
    if (next < 0 || next >= static_cast<int>(buttons.size()))
      return nullptr;
    return buttons[static_cast<size_t>(next++)];
  };
  if (next >= static_cast<int>(buttons.size()) || m_controlInterfaceName.IsEmpty())
    return;
  // Buttons are taken in a fixed order: data output, anchor, snow height. If the pool runs out,
  // the later ones are null or not reached.
  if ((m_dataOutputButton = take()) != nullptr) {
    Show(*m_dataOutputButton, m_dataOutputOn.load() ? kOutputActive : kOutputNotActive);
    manager.push_back(CAppShortcut(m_dataOutputButton, Text(kDudozActive), L"Dudoz output", true, true));
  }
  if ((m_anchorButton = take()) == nullptr)
    return;
  Show(*m_anchorButton, IsAnchored() ? kAnchorOn : kAnchorOff);
  manager.push_back(CAppShortcut(m_anchorButton, Text(kAnchorOnOff), L"Snow anchor", true, true));
  if ((m_snowHeightButton = take()) == nullptr)
    return;
  // The image shows the present state, not what a press would do. OnMachineShortcutButton has to
  // switch the images by the same rule.
  Show(*m_snowHeightButton, m_bladeCenterPrimary ? kAtBlade : kAtBody);
  manager.push_back(CAppShortcut(m_snowHeightButton, Text(kSnowHeightBodyBlade), L"Snow height POI", true, true));
}

bool CSnowGroomer::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& message, bool& flag,
                                           MachineShortcutAction& action)
{
  if (CMachine::OnMachineShortcutButton(button, message, flag, action))
    return true;
  // Button members may be null when the pool ran out, and a null argument would then match one of
  // them.
  if (!button)
    return false;
  if (button == m_dataOutputButton) {
    const bool on = !m_dataOutputOn.load();
    m_dataOutputOn.store(on);
    Show(*button, on ? kOutputActive : kOutputNotActive);
    message = on ? kMsgOutputOn : kMsgOutputOff;
    return true;
  }
  if (button == m_anchorButton) {
    if (IsAnchored()) {
      // A default point is what releases the anchor.
      SetAnchorPoint(CGeoPoint());
      Show(*button, kAnchorOff);
      message = kMsgAnchorReleased;
    } else {
      CGeoPoint edge;
      if (m_blade) {
        // The lock covers only the reading of the edge and is released before SetAnchorPoint is
        // called. The edge is wanted in grid coordinates, as the anchor stays put while the
        // machine moves.
        CSingleLock hold(&m_machineLock, TRUE);
        m_blade->LeftEdge(edge, true, false);
      }
      SetAnchorPoint(edge);
      Show(*button, kAnchorOn);
      message = kMsgAnchorSet;
    }
    return true;
  }
  if (button == m_snowHeightButton && m_blade && m_body) {
    // The bars are switched off first, while the light bars still belong to the old implement.
    TurnOffLightBars();
    // The primary points change between two passes: the pass's lock before the machine's, in the
    // machine's lock order (the choice of a point takes both).
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    CSingleLock hold(&m_machineLock, TRUE);
    // The old state is kept in toBody, because m_bladeCenterPrimary flips on the next line and the
    // image and message below still depend on the direction.
    const bool toBody = m_bladeCenterPrimary;
    m_bladeCenterPrimary = !toBody;
    // Kinds 0 and 1 move together. The position check and topo kinds, 2 and 3, keep their own
    // points.
    for (PointOfInterestType type : {static_cast<PointOfInterestType>(0), static_cast<PointOfInterestType>(1)}) {
      if (toBody)
        SetBodyCenterAsPrimary(type);
      else
        SetBladeCenterAsPrimary(type);
    }
    (toBody ? m_blade : m_body)->RemoveLightBars();
    // Set up anew only after the implement that loses the primary point has given up its bars and
    // the new points are in place.
    SetupLightBars();
    Show(*button, toBody ? kAtBody : kAtBlade);
    message = toBody ? kMsgSnowHeightAtBody : kMsgSnowHeightAtBlade;
    return true;
  }
  return false;
}
