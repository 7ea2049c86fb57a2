// Runs the import dialogs one after the other, as the import runs them, on whichever display the
// window layer picked, and reports for a driver on the X server where to click and what came of
// each run:
//
//   wendlo_importdialogsdemo <screen.png> [give-up-milliseconds]
//
// The runs, in order: the cross-section layer choice three times over the layers "A" and "B"
// with the result preset to "A" (stages layers1 to layers3), the new-name dialog in number mode
// with the number -1 (stage number), twice in number mode for Skip and Cancel (stages skip,
// cancel) and once in name mode (stage name). One "key=value" line each on standard output,
// boxes as <left>,<top>,<right>,<bottom> in screen pixels:
//   stage=<name>                                   (a dialog is up, its boxes reported before)
//   <stage>.items=<entry>|<entry>...  <stage>.dialog=, .combo=, .ok=<box>  (layer choice)
//   <stage>.list=<box>  <stage>.itemheight=<pixels>                      (its list is down)
//   <stage>.picked=<entry>                                               (an entry was chosen)
//   <stage>.dialog=, .ok=, .cancel=, .okall=, .skip=, .edit=<box>        (new name)
//   boxes=<count>  boxtext=<text>  box=<box>       (a message box is up, the count-th so far)
//   closed=<count>                                 (the count-th box has gone)
//   shotbox=<box>  shot=<path>                     (the screen, saved with the first box up)
//   <stage>.result="<text>"  <stage>.number=<n>  <stage>.end=<DoModal result>
// A dialog ends with IDABORT when the give-up time (default 60000 ms) passes first; the program
// exits 0 when every run ended.
#include "wendlo/ImportDialogs.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "platform/mfc/MessageMap.h"
#include "wendlo/resources/WendloResource.h"

#include <initializer_list>
#include <iostream>
#include <string>

namespace {

using demo::Box;

std::string Utf8(const CString& text)
{
  return platform::ToUtf8(text);
}

// Reports the boxes of a dialog that is up and of its controls, then that its stage began. Said
// at the dialog's first watch tick: the dialog is shown and its loop takes input, so a click
// that follows the report is not sent before the dialog can take it.
void Announce(HWND dialog, const std::string& stage,
              std::initializer_list<std::pair<const char*, int>> controls)
{
  std::cout << stage << ".dialog=" << Box(dialog) << "\n";
  for (const auto& [key, id] : controls)
    std::cout << stage << "." << key << "=" << Box(::GetDlgItem(dialog, id)) << "\n";
  std::cout << "stage=" << stage << std::endl;
}

// What both dialogs' watch timers look for: the list of a combo box that went down and message
// boxes that came up over the dialog.
class Watcher {
public:
  Watcher(std::string stage, std::string shotPath)
      : m_stage(std::move(stage)), m_shotPath(std::move(shotPath))
  {
  }

  void Look(HWND dialog)
  {
    HWND active = ::GetActiveWindow();
    if (m_openBox && active != m_openBox && (active == dialog || !::IsWindow(m_openBox))) {
      m_openBox = nullptr;
      std::cout << "closed=" << s_boxes << std::endl;
    }
    if (!active || active == dialog || active == m_openBox)
      return;
    HWND yes = ::GetDlgItem(active, IDYES);
    HWND ok = ::GetDlgItem(active, IDOK);
    if (!yes && !ok)
      return;
    m_openBox = active;
    ++s_boxes;
    wchar_t text[256] = {};
    // The box's text is its one static control that has a text.
    for (HWND child = ::GetWindow(active, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t cls[32] = {};
      ::GetClassNameW(child, cls, 32);
      if (std::wstring(cls) == L"Static" && ::GetWindowTextW(child, text, 256) > 0)
        break;
    }
    std::cout << "boxtext=" << Utf8(CString(text)) << "\n"
              << "box=" << Box(active) << "\n"
              << "boxes=" << s_boxes << std::endl;
    if (!s_shotSaved) {
      ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      if (platform::gui::SaveScreenPng(m_shotPath.c_str())) {
        s_shotSaved = true;
        std::cout << "shotbox=" << Box(active) << "\n"
                  << "shot=" << m_shotPath << std::endl;
      }
    }
  }
  const std::string& Stage() const { return m_stage; }

private:
  static inline int s_boxes = 0;
  static inline bool s_shotSaved = false;
  std::string m_stage;
  std::string m_shotPath;
  // The message box up over the dialog, once reported.
  HWND m_openBox = nullptr;
};

class CLayerDemoDlg : public CImportXSectionLayerChoiceDlg {
public:
  CLayerDemoDlg(const std::string& stage, const std::string& shot, UINT giveUp)
      : CImportXSectionLayerChoiceDlg(nullptr), m_watch(stage, shot), m_giveUp(giveUp)
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    CImportXSectionLayerChoiceDlg::OnInitDialog();
    CenterWindow();
    std::string items;
    for (int i = 0; i < m_combo.GetCount(); ++i) {
      CString entry;
      m_combo.GetLBText(i, entry);
      items += (i ? "|" : "") + Utf8(entry);
    }
    std::cout << m_watch.Stage() << ".items=" << items << "\n";
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (!m_announced) {
      m_announced = true;
      Announce(m_hWnd, m_watch.Stage(), {{"combo", IDC_XSECT_LAYER_COMBO}, {"ok", IDOK}});
    }
    if (!m_listReported && m_combo.GetDroppedState()) {
      m_listReported = true;
      CRect list;
      m_combo.GetDroppedControlRect(&list);
      std::cout << m_watch.Stage() << ".list=" << list.left << "," << list.top << "," << list.right << ","
                << list.bottom << "\n"
                << m_watch.Stage() << ".itemheight=" << m_combo.GetItemHeight(0) << std::endl;
    }
  }
  void OnSelEndOk()
  {
    CString entry;
    m_combo.GetLBText(m_combo.GetCurSel(), entry);
    std::cout << m_watch.Stage() << ".picked=" << Utf8(entry) << std::endl;
  }
  DECLARE_MESSAGE_MAP()

private:
  Watcher m_watch;
  UINT m_giveUp;
  bool m_announced = false;
  bool m_listReported = false;
};

BEGIN_MESSAGE_MAP(CLayerDemoDlg, CImportXSectionLayerChoiceDlg)
ON_WM_TIMER()
ON_CBN_SELENDOK(IDC_XSECT_LAYER_COMBO, &CLayerDemoDlg::OnSelEndOk)
END_MESSAGE_MAP()

class CNewNameDemoDlg : public CPointFileImportNewNameDlg {
public:
  CNewNameDemoDlg(const std::string& stage, const std::string& shot, UINT giveUp)
      : CPointFileImportNewNameDlg(L"Import points", nullptr), m_watch(stage, shot), m_giveUp(giveUp)
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    CPointFileImportNewNameDlg::OnInitDialog();
    CenterWindow();
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (!m_announced) {
      m_announced = true;
      Announce(m_hWnd, m_watch.Stage(),
               {{"ok", IDC_NEW_NAME_OK},
                {"cancel", IDC_NEW_NAME_CANCEL},
                {"okall", IDC_NEW_NAME_OK_ALL},
                {"skip", IDC_NEW_NAME_SKIP},
                {"edit", m_bNameMode ? IDC_NEW_NAME_TEXT : IDC_NEW_NAME_NUMBER}});
    }
    m_watch.Look(m_hWnd);
  }
  DECLARE_MESSAGE_MAP()

private:
  Watcher m_watch;
  UINT m_giveUp;
  bool m_announced = false;
};

BEGIN_MESSAGE_MAP(CNewNameDemoDlg, CPointFileImportNewNameDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

bool RunLayers(const std::string& stage, const std::string& shot, UINT giveUp)
{
  CLayerDemoDlg dialog(stage, shot, giveUp);
  dialog.m_layerNames = {L"A", L"B"};
  // As the loader presets it: the first layer, which closing without OK keeps.
  dialog.SetResultText(L"A");
  const INT_PTR end = dialog.DoModal();
  std::cout << stage << ".result=\"" << Utf8(CString(dialog.ResultText())) << "\"\n"
            << stage << ".end=" << end << std::endl;
  return end != IDABORT;
}

bool RunNewName(const std::string& stage, const std::string& shot, UINT giveUp, bool nameMode, int number)
{
  wchar_t oldName[] = L"P#1";
  CNewNameDemoDlg dialog(stage, shot, giveUp);
  dialog.m_bNameMode = nameMode;
  dialog.SetOldPointName(oldName);
  dialog.SetNewPointNumber(number);
  dialog.SetNewPointName(L"CP1");
  const INT_PTR end = dialog.DoModal();
  std::cout << stage << ".result=\"" << Utf8(dialog.GetNewPointName()) << "\"\n"
            << stage << ".number=" << dialog.GetNewPointNumber() << "\n"
            << stage << ".end=" << end << std::endl;
  return end != IDABORT;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1);
  if (giveUp < 0)
    return 2;
  const std::string shot = argv[1];
  const UINT ms = static_cast<UINT>(giveUp);
  // Typing mode: a click in an edit selects its text for typing instead of opening the keypad.
  CQuantityUnits::Instance()->EnablePopUps(0);
  bool ended = RunLayers("layers1", shot, ms) && RunLayers("layers2", shot, ms) &&
               RunLayers("layers3", shot, ms) && RunNewName("number", shot, ms, false, -1) &&
               RunNewName("skip", shot, ms, false, 5) && RunNewName("cancel", shot, ms, false, 5) &&
               RunNewName("name", shot, ms, true, 0);
  CQuantityUnits::DestroyInstance();
  return ended ? 0 : 1;
}
