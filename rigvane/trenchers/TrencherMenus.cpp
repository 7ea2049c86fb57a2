// The trencher in the cab: its control, tool and context menus and what their commands do, the
// "Trencher Zero" shortcut button, the depth-of-cut text, its diagnostics tab and its one sensor
// button combination. Every setting a command changes is saved at once.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/trenchers/TrencherDiagnosticsDlg.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

namespace trencher_menus {
namespace {

// Control menu offsets from its base.
constexpr int kLeft = 0;
constexpr int kMiddle = 1;
constexpr int kRight = 2;
constexpr int kKeypadClosed = 3; // never handed out; ends the keypad like "Offset Right"
constexpr int kOffsetRight = 4;
constexpr int kWorkingWindow = 5;
constexpr unsigned kLastControlOffset = 6;
// Context menu offsets from its base.
constexpr int kFocusBody = 0;
constexpr int kFocusBoom = 1;
constexpr int kFocusSteerPoint = 2;
constexpr int kDepthOfCut = 3;
constexpr unsigned kContextOffsets = 4;

// Focus values.
constexpr int kFocusOnBoom = 0;
constexpr int kFocusOnBody = 1;
constexpr int kFocusOnSteerPoint = 2;

// Bit 24 of a text area's flag word shows the depth of cut there.
constexpr DWORD kDepthOfCutBit = 0x1000000;

constexpr UINT kElevReferenceText = 13392;
constexpr UINT kElevReferenceIcon = 13165;
constexpr UINT kLeftText = 13568;
constexpr UINT kMiddleText = 13668;
constexpr UINT kRightText = 13848;
constexpr UINT kOffsetRightText = 13858;
constexpr UINT kWorkingWindowText = 14293;
constexpr UINT kWorkingWindowIcon = 13320;
constexpr UINT kHandoverText = 13605;
constexpr UINT kFocusBodyText = 13422;
constexpr UINT kFocusBoomText = 13423;
constexpr UINT kFocusSteerPointText = 13425;
constexpr UINT kDisplayText = 13661;
constexpr UINT kZeroShortcutText = 14248;
constexpr UINT kBenchmarkSet = 13138;
constexpr UINT kBenchmarkFailed = 13137;
constexpr unsigned kElevationOnlyCombination = 13010;
constexpr const wchar_t* kZeroBitmap = L"TRENCHERZERO";
constexpr const wchar_t* kZeroShortcutName = L"Trencher Zero";
// The "Depth of Cut" item's text: its number in the library's string table names another text.
constexpr const wchar_t* kDepthOfCutText = L"Depth of Cut";

constexpr int kTextBuffer = 65;
constexpr const wchar_t* kUnknownText = L" ?";

// The hand-over dialog calls the two stations "Main" and "Aux" under the body mount.
constexpr int kHandoverLayout = 3;
constexpr int kNewPrimaryMount = 5;   // "Implement Left"
constexpr int kNewSecondaryMount = 6; // "Implement Right"
constexpr SensorMountPoint kDualSensorsMount = static_cast<SensorMountPoint>(13);

CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

MenuTree Item(int id, const CString& text, UINT bitmap, bool ticked = false)
{
  MenuTree item;
  item.commandId = static_cast<UINT>(id);
  item.text = text;
  item.bitmapId = bitmap;
  item.ticked = ticked;
  return item;
}

bool ProfileSource(int source)
{
  return source >= 3 && source <= 5;
}

bool PlanSource(int source)
{
  return (source >= 6 && source <= 8) || source == 12;
}

// The longest leading part of `text` that reads as a decimal number ([sign] digits [. digits]),
// 0 when there is none.
double LeadingNumber(const CString& text)
{
  const std::wstring s(text.GetString());
  size_t i = 0;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i])))
    ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-'))
    ++i;
  size_t digits = 0;
  while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i])))
    ++i, ++digits;
  if (i < s.size() && s[i] == L'.') {
    ++i;
    while (i < s.size() && std::iswdigit(static_cast<wint_t>(s[i])))
      ++i, ++digits;
  }
  if (digits == 0)
    return 0.0;
  return std::wcstod(s.substr(start, i - start).c_str(), nullptr);
}

} // namespace
} // namespace trencher_menus

using namespace trencher_menus;

struct CTrencher::CabDialogs {
  std::unique_ptr<CNumericKeypad> keypad;
  std::unique_ptr<CWorkingWindowsDlg> workingWindow;
  std::unique_ptr<CLPSHandoverLRBtDlg> handover;
  std::unique_ptr<CTrencherDiagnosticsDlg> diagnostics;
};

void CTrencher::CabDialogsDeleter::operator()(CabDialogs* dialogs) const
{
  delete dialogs;
}

CTrencher::CabDialogs& CTrencher::Cab()
{
  if (!m_cab)
    m_cab.reset(new CabDialogs);
  return *m_cab;
}

CNumericKeypad* CTrencher::OffsetKeypad() const
{
  return m_cab ? m_cab->keypad.get() : nullptr;
}

CLPSHandoverLRBtDlg* CTrencher::HandoverDialog() const
{
  return m_cab ? m_cab->handover.get() : nullptr;
}

CTrencherDiagnosticsDlg* CTrencher::DiagnosticsPage() const
{
  return m_cab ? m_cab->diagnostics.get() : nullptr;
}

// ---- menus ----

int CTrencher::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlBase = m_toolBase = m_contextBase = 0;
  const int c = CMachine::GetControlMenuIDs(firstId, menus);
  m_controlBase = c;

  TrencherAttachment* attachment = m_attachment;
  MenuTree reference = Item(0, Text(kElevReferenceText, L"Elev. Reference"), kElevReferenceIcon);
  reference.children.push_back(
      Item(c + kLeft, Text(kLeftText, L"Left"), 0, attachment && attachment->LeftIsPrimaryPOI()));
  reference.children.push_back(
      Item(c + kMiddle, Text(kMiddleText, L"Middle"), 0, attachment && attachment->MiddleIsPrimaryPOI()));
  reference.children.push_back(
      Item(c + kRight, Text(kRightText, L"Right"), 0, attachment && attachment->RightIsPrimaryPOI()));
  menus.push_back(std::move(reference));
  menus.push_back(Item(c + kOffsetRight, Text(kOffsetRightText, L"Offset Right"), 0));
  menus.push_back(Item(c + kWorkingWindow, Text(kWorkingWindowText, L"Working Window"), kWorkingWindowIcon));
  return std::max(firstId, c + kWorkingWindow) + 1;
}

int CTrencher::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlBase = m_toolBase = m_contextBase = 0;
  const int t = CMachine::GetToolMenuIDs(firstId, menus);
  m_toolBase = t;
  if (IsTervasc(m_positionInput))
    menus.push_back(
        Item(t, Text(kHandoverText, L"LPS Handover..."), CKorvelmMC::RadioConfigurationBitmapID()));
  return t + 1;
}

int CTrencher::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_controlBase = m_toolBase = m_contextBase = 0;
  m_contextSource = source;
  const int g = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextBase = g;
  const int area = static_cast<int>(source);
  int largest = g;
  if (ProfileSource(area) || PlanSource(area)) {
    const int focus = ProfileSource(area) ? m_profileFocus : m_planFocus;
    menus.push_back(Item(g + kFocusBody, Text(kFocusBodyText, L"Focus Body"), 0, focus == kFocusOnBody));
    menus.push_back(Item(g + kFocusBoom, Text(kFocusBoomText, L"Focus Boom"), 0, focus == kFocusOnBoom));
    menus.push_back(Item(g + kFocusSteerPoint, Text(kFocusSteerPointText, L"Focus SteerPoint"), 0,
                         focus == kFocusOnSteerPoint));
    largest = g + kFocusSteerPoint;
  }
  const CString displayText = Text(kDisplayText, L"Display text");
  for (MenuTree& item : menus) {
    if (item.text != displayText)
      continue;
    const DWORD* flags = GetContextMenuFlags(source);
    if (!flags)
      return largest + 1;
    item.children.push_back(Item(g + kDepthOfCut, kDepthOfCutText, 0, (*flags & kDepthOfCutBit) != 0));
    largest = g + kDepthOfCut;
  }
  return largest + 1;
}

bool CTrencher::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;

  // A base of 0 belongs to a menu that was not built last.
  if (m_controlBase != 0 && id - static_cast<unsigned>(m_controlBase) <= kLastControlOffset) {
    switch (static_cast<int>(id - static_cast<unsigned>(m_controlBase))) {
    case kLeft:
    case kMiddle:
    case kRight:
      if (m_attachment) {
        const int offset = static_cast<int>(id - static_cast<unsigned>(m_controlBase));
        if (offset == kLeft)
          m_attachment->SetLeftAsPrimaryPOI();
        else if (offset == kMiddle)
          m_attachment->SetMiddleAsPrimaryPOI();
        else
          m_attachment->SetRightAsPrimaryPOI();
        // The machine's elevation point follows, so that the file keeps the choice: reading
        // the file sets the attachment's primary point from it.
        m_poiName[POI_TYPE_CONTROL] = m_attachment->GetPrimaryPOIName();
        m_poiImplement[POI_TYPE_CONTROL] = m_attachment->Name();
      }
      SaveXML(true);
      break;
    case kOffsetRight: {
      CabDialogs& cab = Cab();
      cab.keypad.reset();
      cab.keypad = std::make_unique<CNumericKeypad>(nullptr, 0.0, 0, true, true, false);
      wchar_t buffer[kTextBuffer] = {};
      if (const CQuantityUnits* units = CQuantityUnits::Instance())
        cab.keypad->m_text = units->FormatHDistance(m_offsetRight, 3, buffer, kTextBuffer);
      if (dialogOut)
        *dialogOut = cab.keypad.get();
      break;
    }
    case kWorkingWindow: {
      // The working windows of the machine's implement and steering controllers.
      CImplementControlInterface* implement = nullptr;
      CSteeringControlInterface* steering = nullptr;
      for (CControlInterface* controller : ControlInterfaces()) {
        if (!implement)
          implement = dynamic_cast<CImplementControlInterface*>(controller);
        if (!steering)
          steering = dynamic_cast<CSteeringControlInterface*>(controller);
      }
      CabDialogs& cab = Cab();
      cab.workingWindow.reset();
      cab.workingWindow = std::make_unique<CWorkingWindowsDlg>(implement, steering, parent);
      if (dialogOut)
        *dialogOut = cab.workingWindow.get();
      break;
    }
    default:
      break;
    }
    return true;
  }

  if (m_toolBase != 0 && id == static_cast<unsigned>(m_toolBase)) {
    CabDialogs& cab = Cab();
    cab.handover.reset();
    // The dialog works on the primary station: without one there is nothing to hand over.
    if (!m_primaryStation)
      return true;
    std::vector<CHalvexRoboticTS*> candidates;
    for (const auto& [name, station] : m_stations)
      if (station && station != m_primaryStation && station != m_secondaryStation && station->InUse())
        candidates.push_back(station);
    cab.handover = std::make_unique<CLPSHandoverLRBtDlg>(this, kHandoverLayout, m_primaryStation,
                                                         m_secondaryStation, candidates, nullptr, 0);
    CLPSHandoverLRBtDlg& dialog = *cab.handover;
    dialog.m_firstTransitionDistance = m_link.LeftLPSTransitionRate;
    dialog.m_secondTransitionDistance = m_link.RightLPSTransitionRate;
    dialog.m_elevationTolerance = m_link.LPSElevationTolerance;
    dialog.m_horizontalTolerance = m_link.LPSHorizontalTolerance;
    dialog.m_prismSeparationTolerance = m_link.LPSPrismSeparationTolerance;
    dialog.m_transitionElevation = m_link.TransitionLPSElevation;
    for (const XMLTransitionError& error : m_link.TransitionErrors) {
      LPSHandoverEntry entry;
      entry.time = error.Time;
      entry.from = error.From;
      entry.side = error.Side;
      entry.to = error.To;
      entry.northing = error.Northing;
      entry.easting = error.Easting;
      entry.elevation = error.Elevation;
      dialog.AddHandoverEntry(entry);
    }
    if (dialogOut)
      *dialogOut = &dialog;
    return true;
  }

  if (m_contextBase == 0)
    return false;
  const int area = static_cast<int>(m_contextSource);
  switch (static_cast<int>(id) - m_contextBase) {
  case kFocusBody:
  case kFocusBoom:
  case kFocusSteerPoint: {
    static constexpr int kFocusOf[] = {kFocusOnBody, kFocusOnBoom, kFocusOnSteerPoint};
    const int focus = kFocusOf[static_cast<int>(id) - m_contextBase];
    if (ProfileSource(area))
      m_profileFocus = focus;
    else if (PlanSource(area))
      m_planFocus = focus;
    else
      return false;
    SaveXML(true);
    return true;
  }
  case kDepthOfCut:
    if (DWORD* flags = GetContextMenuFlags(m_contextSource)) {
      *flags ^= kDepthOfCutBit;
      SaveXML(true);
    }
    return true;
  default:
    return false;
  }
}

bool CTrencher::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;

  if (m_controlBase != 0 && id - static_cast<unsigned>(m_controlBase) <= kLastControlOffset) {
    switch (static_cast<int>(id - static_cast<unsigned>(m_controlBase))) {
    case kOffsetRight:
      if (OffsetKeypad() && result == IDOK) {
        const double typed = LeadingNumber(OffsetKeypad()->m_text);
        const CQuantityUnits* units = CQuantityUnits::Instance();
        m_offsetRight = units ? units->HDistanceToMetres(typed) : typed;
        SaveXML(true);
      }
      [[fallthrough]];
    case kKeypadClosed:
      if (m_cab)
        m_cab->keypad.reset();
      break;
    case kWorkingWindow:
      SaveXML(true);
      if (m_cab)
        m_cab->workingWindow.reset();
      break;
    default:
      break;
    }
    return true;
  }

  if (m_toolBase != 0 && id == static_cast<unsigned>(m_toolBase)) {
    CLPSHandoverLRBtDlg* dialog = HandoverDialog();
    if (!dialog)
      return true;
    bool exchanged = false;
    // The control loop must never see a half-exchanged pair: it stays held until the file is
    // saved, and the stations are exchanged and the file saved and read back between two of its
    // passes (an inhibited pass still works out the heading from the sensors).
    InhibitControlLoop(true);
    {
      // The loop is let go on every way out of the exchange, a failed save included.
      struct Release {
        CTrencher& trencher;
        ~Release() { trencher.InhibitControlLoop(false); }
      } release{*this};
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      const auto take = [&](mc::CLPS*& station, CString& name, CHalvexRoboticTS* chosen, int mount) {
        auto* next = dynamic_cast<mc::CLPS*>(chosen);
        if (!next || next == station)
          return;
        const double offset = station ? station->AdditionalElevationOffset() : 0.0;
        station = next;
        station->SetMountPosition(mount);
        station->SetElevationOffset(offset);
        name = station->Name();
        exchanged = true;
      };
      // The dialog names the stations that took over only when it was closed with OK; closed
      // otherwise, a hand-over made in it has still happened (the old station is on standby), and
      // the station that took over is the one offered candidate no longer on standby.
      const auto taker = [&](CHalvexRoboticTS* named) -> CHalvexRoboticTS* {
        if (named)
          return named;
        CHalvexRoboticTS* found = nullptr;
        for (CHalvexRoboticTS* offered : dialog->StatusList()) {
          if (!offered || offered == m_primaryStation || offered == m_secondaryStation ||
              handover::IsStandby(offered))
            continue;
          if (found)
            return nullptr; // two could have taken over: neither is assumed
          found = offered;
        }
        return found;
      };
      if (dialog->FirstHandoverRequested())
        take(m_primaryStation, m_primaryStationName, taker(dialog->m_newFirst), kNewPrimaryMount);
      if (m_currentMountPoint == kDualSensorsMount && dialog->SecondHandoverRequested())
        take(m_secondaryStation, m_secondaryStationName, taker(dialog->m_newSecond), kNewSecondaryMount);

      m_link.TransitionErrors.clear();
      CString time, side, from, to;
      double northing = 0.0, easting = 0.0, elevation = 0.0;
      for (bool restart = true;
           dialog->GetNextHandoverEntry(time, side, from, to, northing, easting, elevation, restart);
           restart = false) {
        XMLTransitionError error;
        error.Time = time;
        error.Side = side;
        error.From = from;
        error.To = to;
        error.Northing = northing;
        error.Easting = easting;
        error.Elevation = elevation;
        m_link.TransitionErrors.push_back(error);
      }
      if (result == IDOK) {
        m_link.LeftLPSTransitionRate = dialog->m_firstTransitionDistance;
        m_link.RightLPSTransitionRate = dialog->m_secondTransitionDistance;
        m_link.LPSElevationTolerance = dialog->m_elevationTolerance;
        m_link.LPSHorizontalTolerance = dialog->m_horizontalTolerance;
        m_link.LPSPrismSeparationTolerance = dialog->m_prismSeparationTolerance;
        m_link.TransitionLPSElevation = dialog->m_transitionElevation;
      }
      if (m_primaryStation)
        m_primaryStation->SetAuxiliaryLPS(m_secondaryStation, false, false);
      if (m_primaryStation)
        m_primarySensor = m_primaryStation;
      if (m_secondaryStation)
        m_secondarySensor = m_secondaryStation;
      SaveXML(true);
    }
    m_cab->handover.reset();
    if (exchanged) {
      PopulateSensorButtonList();
      NotifyAll(MM_SENSORS_CHANGED, 0, 0);
    }
    return true;
  }

  return m_contextBase != 0 && id - static_cast<unsigned>(m_contextBase) < kContextOffsets;
}

// ---- the zero button ----

void CTrencher::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons,
                                   int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  OrientationSensor* boom = m_chain ? m_chain->GetBoomOrientation() : nullptr;
  if (!boom || !boom->NeedsBenchmark() || next < 0 || next >= static_cast<int>(buttons.size()) ||
      ControlType().IsEmpty())
    return;
  VU21BitmapButton* button = buttons[static_cast<size_t>(next)];
  ++next;
  m_zeroButton = button;
  if (!button)
    return;
  button->Update(kZeroBitmap, kZeroBitmap, TRUE);
  if (button->GetSafeHwnd()) {
    button->EnableWindow(TRUE);
    button->ShowWindow(SW_SHOW);
  }
  manager.push_back(
      CAppShortcut(button, Text(kZeroShortcutText, L"Benchmark Trencher"), kZeroShortcutName, true, true));
}

bool CTrencher::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                        MachineShortcutAction& action)
{
  const bool handled = CMachine::OnMachineShortcutButton(button, dialogId, flag, action);
  if (!button || button != m_zeroButton)
    return handled;
  OrientationSensor* boom = m_chain ? m_chain->GetBoomOrientation() : nullptr;
  CString reason;
  CGeoPoint position;
  if (m_primarySensor && m_primarySensor->PositionDataValid(reason, true) &&
      m_primarySensor->GetPosition(position) && boom && boom->NeedsBenchmark()) {
    boom->SetBenchmark(position.Elevation());
    dialogId = kBenchmarkSet;
  } else {
    dialogId = kBenchmarkFailed;
  }
  return true;
}

// ---- the depth-of-cut text ----

void CTrencher::DoMachineTextUpdate(bool clear)
{
  CMachine::DoMachineTextUpdate(clear);
  CString text;
  CString reason;
  if (clear) {
    text.Empty();
  } else if (m_primarySensor && m_primarySensor->PositionDataValid(reason, true)) {
    // The ground under the pivot and the attachment's edges, as the event thread last posed them.
    CGeoPoint ground(0.0, 0.0, -(m_mainOffsetAbove + m_pivotHeight));
    CGeoPoint left, right;
    bool edges = false;
    {
      std::lock_guard<std::mutex> hold(m_drawingLock);
      ground.GridTransform(m_bodyTrans);
      edges = m_implement->LeftEdge(left, true, false) && m_implement->RightEdge(right, true, false);
    }
    const double e0 = ground.Elevation();
    if (edges) {
      const double depth = std::max(e0 - left.Elevation(), e0 - right.Elevation());
      wchar_t buffer[kTextBuffer] = {};
      const CQuantityUnits* units = CQuantityUnits::Instance();
      text.Format(L"DoC %s",
                  units ? units->FormatVDistance(depth, units->VDistPrecision(), buffer, kTextBuffer) : L"");
    } else {
      text = kUnknownText;
    }
  } else {
    text = kUnknownText;
  }
  std::lock_guard hold(m_machineTextLock);
  m_depthOfCutText = text;
}

void CTrencher::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  CMachine::GetMachineText(out, source);
  if (const DWORD* flags = GetContextMenuFlags(source); flags && (*flags & kDepthOfCutBit))
    out.push_back(&m_depthOfCutText);
}

CString CTrencher::DepthOfCutText()
{
  std::lock_guard hold(m_machineTextLock);
  return m_depthOfCutText;
}

// ---- diagnostics ----

void CTrencher::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  CabDialogs& cab = Cab();
  cab.diagnostics.reset();
  cab.diagnostics = std::make_unique<CTrencherDiagnosticsDlg>(this, parent);
  pages.push_back(cab.diagnostics.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CTrencher::EndDiagnostics()
{
  if (m_cab)
    m_cab->diagnostics.reset();
  CMachine::EndDiagnostics();
}

void CTrencher::ReadArmPointsBetweenPasses(double& bearing, CGeoPoint& boomPivot, CGeoPoint& attachPoint,
                                           CGeoPoint& contact)
{
  // The chain's frames and the contact point are the event thread's: read between two passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  bearing = Bearing();
  GetArmPoints(boomPivot, attachPoint, contact);
}

void CTrencher::SetPrimaryPOI(PointOfInterestType type, const CString& point, const CString& implement)
{
  CMachine::SetPrimaryPOI(type, point, implement);
  if (type != POI_TYPE_CONTROL || !m_attachment || implement != m_attachment->Name())
    return;
  if (point == CImplement::kLeft)
    m_attachment->SetLeftAsPrimaryPOI();
  else if (point == CImplement::kMiddle)
    m_attachment->SetMiddleAsPrimaryPOI();
  else if (point == CImplement::kRight)
    m_attachment->SetRightAsPrimaryPOI();
}

void CTrencher::PopulateSensorButtonList()
{
  m_currentCombination = kElevationOnlyCombination;
  if (!m_sensorButtonList || !m_primarySensor)
    return;
  SensorButtonID primary;
  primary.identifier = m_primarySensor->Name();
  primary.mountPoint = static_cast<SensorMountPoint>(m_primarySensor->MountPosition());
  primary.is3D = true;
  std::vector<SensorButtonID> buttons{primary};
  m_sensorButtonList->RemoveButtonCombination(kElevationOnlyCombination);
  m_sensorButtonList->AddButtonCombination(kElevationOnlyCombination, buttons);
}
