// A cab for the snow groomer: a window holding three free shortcut buttons, which the groomer
// takes for its data output, anchor and snow height buttons, and a "Focus body" button that runs
// the plan view's context item of that name as the cab's menu does (the item's keypad modal, then
// handed back to the groomer), and a "Control" button that pops up the groomer's control menu as
// the cab's menu would, the item chosen handed to the groomer. It reports, for a driver on the X
// server:
//
//   rigvane_snowgroomercabdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   output= anchor= height= focus= control=<box>   (the buttons are up)
//   names=<the shortcuts' names, "|" between>
//   state=<count>:<output on|off>,<anchored|free>,<blade|body>   (at the start and after each press)
//   press=<count>:<the message the press answered>
//   label=<the "Focus body" item's text>  blade.checked=<whether "Focus Blade" is checked>
//   keypad=, key1=, key2=, point=, key5=, ok=<box>   (the focus keypad is up)
//   typed=<the keypad's text>                   (each time it changes)
//   focus.end=<the keypad's result>  focus.stored=<the plan focus distance, 3 decimals>
//   menu.box=<box>  menu.open=<count>           (the control menu's pop-up is up, its count; its
//                                                items show their icons, 13288 on "PowerGis Output")
//   form=<centre|edges>  ticked=<the ticked item>   (at the start and before each menu.end)
//   menu.end=<count>:<base+N for the control menu's base + N chosen, none when nothing was>
//   shot=<path>                                 (the screen after each press and after the keypad)
// The program ends once the keypad has been handed back, or when the give-up time passes; it exits
// 0 when the keypad ended with OK.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/WinThread.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstButton = 200;
constexpr UINT kFocusButton = 210;
constexpr UINT kControlButton = 211;
constexpr int kControlBase = 6000;
constexpr int kButtonSide = 48;
constexpr int kPlanViewSource = 12;
constexpr unsigned kContextBase = 5000;

// A button of the cab's bar. A face leaves out its key colour, and a button fills its own ground
// only on a dialog of the control set: on the bar, the bar's ground is painted under each face, so
// that a new face does not stand over the old one.
class CCabButton : public VU21BitmapButton {
public:
  CCabButton(CWnd* parent, UINT id, CRect rect) : VU21BitmapButton(parent, id, rect, L"", L"", false) {}
  void DrawItem(LPDRAWITEMSTRUCT item) override
  {
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, ::GetSysColor(COLOR_BTNFACE));
    VU21BitmapButton::DrawItem(item);
  }
};

// The pop-up of a menu tree: items with children open their own pop-up, ticked ones are checked,
// an item's icon (its bitmap resource) stands beside its text. The icons are kept in `icons`,
// which must outlive the menu.
HMENU PopupOf(const std::vector<MenuTree>& items, std::vector<std::unique_ptr<CBitmap>>& icons)
{
  HMENU menu = ::CreatePopupMenu();
  for (const MenuTree& item : items) {
    if (!item.children.empty())
      ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(PopupOf(item.children, icons)), item.text);
    else
      ::AppendMenuW(menu, MF_STRING | (item.ticked ? MF_CHECKED : MF_UNCHECKED), item.commandId, item.text);
    auto icon = std::make_unique<CBitmap>();
    if (item.bitmapId == 0 || !icon->LoadBitmap(item.bitmapId))
      continue;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = static_cast<HBITMAP>(icon->GetSafeHandle());
    ::SetMenuItemInfoW(menu, static_cast<UINT>(::GetMenuItemCount(menu) - 1), TRUE, &info);
    icons.push_back(std::move(icon));
  }
  return menu;
}

std::unique_ptr<CXMLMachineFile> CabFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSnowGroomer::StaticIdentifier();
  header.Name = L"Groomer";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorInput = L"None";
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = L"Body";
  header.CurrentControlType = L"None";
  file->CreateHeader(header);
  XMLImplement blade;
  blade.Name = CSnowGroomer::kBladeName;
  blade.Type = CSnowPlough::StaticIdentifier();
  blade.Width = 3.6;
  file->CreateRecord(blade);
  return file;
}

class CGroomerCab : public CFrameWnd {
public:
  explicit CGroomerCab(UINT giveUp, std::string shotPath) : m_giveUp(giveUp), m_shotPath(std::move(shotPath))
  {
  }
  int keypadResult = -1;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)))
      return false;
    m_file = CabFile();
    m_groomer = std::make_unique<CSnowGroomer>(L"Groomer", *m_file);
    m_groomer->UpdateParametersFromXML(*m_file);
    // The cab keeps what the items end with and saves it nowhere.
    m_groomer->DontSaveXML();
    CGeoPoint antenna(1000.0, 2000.0, 100.0);
    m_groomer->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);

    for (int i = 0; i < 3; ++i) {
      CRect place(20 + i * (kButtonSide + 20), 20, 20 + i * (kButtonSide + 20) + kButtonSide,
                  20 + kButtonSide);
      m_buttons.push_back(std::make_unique<CCabButton>(this, kFirstButton + i, place));
    }
    std::vector<VU21BitmapButton*> free;
    for (auto& button : m_buttons)
      free.push_back(button.get());
    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    int next = 0;
    m_groomer->GetShortcutButtons(manager, free, next);
    std::string names;
    for (const CAppShortcut& shortcut : manager)
      names += (names.empty() ? "" : "|") + platform::ToUtf8(shortcut.m_strKey);
    m_focus.Create(L"Focus body", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 100, 180, 130), this,
                   kFocusButton);
    m_control.Create(L"Control", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(200, 100, 300, 130), this,
                     kControlButton);

    std::cout << "output=" << demo::Box(m_buttons[0]->GetSafeHwnd()) << "\n"
              << "anchor=" << demo::Box(m_buttons[1]->GetSafeHwnd()) << "\n"
              << "height=" << demo::Box(m_buttons[2]->GetSafeHwnd()) << "\n"
              << "focus=" << demo::Box(m_focus.GetSafeHwnd()) << "\n"
              << "control=" << demo::Box(m_control.GetSafeHwnd()) << "\n"
              << "names=" << names << std::endl;
    ReportState();
    ReportMenu();
    ReportForm();
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= kFirstButton && id < kFirstButton + m_buttons.size()) {
      unsigned message = 0;
      bool flag = false;
      MachineShortcutAction action{};
      m_groomer->OnMachineShortcutButton(m_buttons[id - kFirstButton].get(), message, flag, action);
      std::cout << "press=" << ++m_presses << ":" << message << std::endl;
      ReportState();
      Shot();
      return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == kFocusButton) {
      RunFocusKeypad();
      return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == kControlButton) {
      RunControlMenu();
      return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
  }

  void OnTimer(UINT_PTR id)
  {
    if (id == demo::kGiveUpTimer) {
      KillTimer(demo::kGiveUpTimer);
      if (m_keypad && m_keypad->GetSafeHwnd())
        m_keypad->EndDialog(IDABORT);
      DestroyWindow();
      ::PostQuitMessage(0);
    }
  }
  void OnClose()
  {
    DestroyWindow();
    ::PostQuitMessage(0);
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  void ReportState()
  {
    std::cout << "state=" << m_presses << ":" << (m_groomer->DataOutputOn() ? "on" : "off") << ","
              << (m_groomer->IsAnchored() ? "anchored" : "free") << ","
              << (m_groomer->BladeCenterPrimary() ? "blade" : "body") << std::endl;
  }
  // The plan view's context menu as the groomer gives it: the focus items' texts and checks.
  void ReportMenu()
  {
    std::vector<MenuTree> menus;
    m_groomer->GetContextMenuIDs(static_cast<ContextSource>(kPlanViewSource), kContextBase, menus);
    for (const MenuTree& item : menus) {
      if (item.commandId == kContextBase + 9)
        std::cout << "label=" << platform::ToUtf8(item.text) << std::endl;
      if (item.commandId == kContextBase + 10)
        std::cout << "blade.checked=" << (item.ticked ? 1 : 0) << std::endl;
    }
  }
  void Shot()
  {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (platform::gui::SaveScreenPng(m_shotPath.c_str()))
      std::cout << "shot=" << m_shotPath << std::endl;
  }

  // The record form the groomer keeps and the item its control menu ticks.
  void ReportForm()
  {
    std::vector<MenuTree> menus;
    m_groomer->GetControlMenuIDs(kControlBase, menus);
    std::string ticked;
    for (const MenuTree& item : menus.back().children)
      if (item.ticked)
        ticked += (ticked.empty() ? "" : "|") + platform::ToUtf8(item.text);
    std::cout << "form=" << (m_groomer->TwoEdgeOutput() ? "edges" : "centre") << "\n"
              << "ticked=" << ticked << std::endl;
  }

  // "Control" pressed: the groomer's control menu pops up beside the button, away from the
  // pointer, and the item chosen goes to the groomer as the cab hands it a finished request.
  void RunControlMenu()
  {
    std::vector<MenuTree> menus;
    m_groomer->GetControlMenuIDs(kControlBase, menus);
    std::vector<std::unique_ptr<CBitmap>> icons;
    HMENU popup = PopupOf(menus, icons);
    CRect button;
    m_control.GetWindowRect(&button);
    ++m_menus;
    s_opened = this;
    m_menuSaid = false;
    // The loop dispatches timers only once the pop-up is up: the first one says so.
    const UINT_PTR watch = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, SayMenuOpen);
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, button.right + 10,
                                                           button.top - 80, 0, GetSafeHwnd(), nullptr));
    ::KillTimer(nullptr, watch);
    s_opened = nullptr;
    ::DestroyMenu(popup);
    if (chosen) {
      bool save = false;
      m_groomer->EndMenuRequest(chosen, 1, save);
    }
    const unsigned base = m_groomer->ControlMenuBase();
    // The form first, so that a driver that has seen the end reads this opening's form.
    ReportForm();
    std::cout << "menu.end=" << m_menus << ":"
              << (chosen ? "base+" + std::to_string(chosen - base) : std::string("none")) << std::endl;
  }
  static void CALLBACK SayMenuOpen(HWND, UINT, UINT_PTR, DWORD)
  {
    if (s_opened && !s_opened->m_menuSaid) {
      s_opened->m_menuSaid = true;
      std::cout << "menu.box=" << demo::Box(::FindWindowW(L"#32768", nullptr)) << std::endl;
      std::cout << "menu.open=" << s_opened->m_menus << std::endl;
    }
  }

  static void CALLBACK WatchKeypad(HWND, UINT, UINT_PTR, DWORD);
  static CGroomerCab* s_watched;
  static CGroomerCab* s_opened;

  // "Focus body" chosen: the groomer hands out its keypad, which runs modally and is handed back.
  void RunFocusKeypad()
  {
    std::vector<MenuTree> menus;
    m_groomer->GetContextMenuIDs(static_cast<ContextSource>(kPlanViewSource), kContextBase, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    if (!m_groomer->MenuRequest(kContextBase + 9, &dialog, this, 0, result) || !dialog)
      return;
    m_keypad = dynamic_cast<CNumericKeypad*>(dialog);
    if (!m_keypad)
      return;
    s_watched = this;
    m_keypadReported = false;
    const UINT_PTR watch = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, WatchKeypad);
    keypadResult = static_cast<int>(m_keypad->DoModal());
    ::KillTimer(nullptr, watch);
    s_watched = nullptr;
    m_keypad = nullptr;
    bool save = false;
    m_groomer->EndMenuRequest(kContextBase + 9, keypadResult, save);
    char stored[32];
    std::snprintf(stored, sizeof stored, "%.3f", m_groomer->GroomerRecord().PlanViewFocusDistFromBoomPivot);
    std::cout << "focus.end=" << keypadResult << "\n"
              << "focus.stored=" << stored << std::endl;
    ReportMenu();
    Shot();
    // The cab's work is done once the keypad has been handed back.
    DestroyWindow();
    ::PostQuitMessage(0);
  }
  void Watch()
  {
    HWND keypad = m_keypad ? m_keypad->GetSafeHwnd() : nullptr;
    if (!keypad || !::IsWindowVisible(keypad))
      return;
    if (!m_keypadReported) {
      m_keypadReported = true;
      auto key = [keypad](int id) { return demo::Box(::GetDlgItem(keypad, id)); };
      std::cout << "keypad=" << demo::Box(keypad) << "\n"
                << "key1=" << key(IDC_KEY_0 + 1) << "\n"
                << "key2=" << key(IDC_KEY_0 + 2) << "\n"
                << "point=" << key(IDC_KEY_POINT) << "\n"
                << "key5=" << key(IDC_KEY_0 + 5) << "\n"
                << "ok=" << key(IDC_KEYPAD_OK) << std::endl;
    }
    demo::ReportTyped(keypad, m_typed);
  }

  UINT m_giveUp;
  std::string m_shotPath;
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<CSnowGroomer> m_groomer;
  std::vector<std::unique_ptr<VU21BitmapButton>> m_buttons;
  CButton m_focus;
  CButton m_control;
  int m_menus = 0;
  bool m_menuSaid = false;
  CNumericKeypad* m_keypad = nullptr;
  bool m_keypadReported = false;
  std::wstring m_typed;
  int m_presses = 0;

public:
  ~CGroomerCab() override
  {
    m_buttons.clear();
    m_groomer.reset();
  }
};

CGroomerCab* CGroomerCab::s_watched = nullptr;
CGroomerCab* CGroomerCab::s_opened = nullptr;

void CALLBACK CGroomerCab::WatchKeypad(HWND, UINT, UINT_PTR, DWORD)
{
  if (s_watched)
    s_watched->Watch();
}

BEGIN_MESSAGE_MAP(CGroomerCab, CFrameWnd)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    CGroomerCab cab(static_cast<UINT>(giveUp), argv[1]);
    if (!cab.Start())
      return 1;
    // The program's own loop: windows see their messages first (a button takes a quick second
    // press, which arrives as a double click, as a press).
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (AfxPreTranslateMessage(&msg))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    status = cab.keypadResult == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
