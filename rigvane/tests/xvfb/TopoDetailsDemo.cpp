// Opens the topo point details dialog over a project with the layers "Rock", "Topo" and "Clay"
// ("Rock" preset, no machine: no attribute list) and reports, for a driver on the X server, where
// its layer list and buttons lie, which layer is chosen and where the focus is:
//
//   rigvane_topodetailsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   display=<back end>  list=<1 shown, 0 hidden>  layer=<box>  ok=<box>  cancel=<box>  (it is up)
//   chosen=<layer name>          (the layer list's choice changed)
//   focus=<layer or nothing>     (the focus moved)
//   result.layer=<name>  result.codes=<attribute codes>  end=<DoModal result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "project/QJ3File.h"
#include "rigvane/views/TopoPointDetailsDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::string LayerName(CQJ3File& project, int layer)
{
  if (layer < 0 || layer >= project.NumberOfLayers())
    return "-";
  return platform::ToUtf8(CString(project.LayerName(static_cast<std::uint16_t>(layer))));
}

class CTopoDetailsDemoDlg : public CTopoPointDetailsDlg {
public:
  CTopoDetailsDemoDlg(CQJ3File& project, UINT giveUp)
      : CTopoPointDetailsDlg(nullptr, nullptr, 0), m_demoProject(project), m_giveUp(giveUp)
  {
    SetProject(&project);
  }

protected:
  BOOL OnInitDialog() override
  {
    CTopoPointDetailsDlg::OnInitDialog();
    CenterWindow();
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  // The boxes once the buttons are in place (the dialog base moves them after its first step).
  void ReportBoxes()
  {
    HWND ok = Visible(kOk);
    HWND cancel = Visible(kCancel);
    if (m_reported || !ok || !cancel || !::IsWindowVisible(m_hWnd))
      return;
    m_reported = true;
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "list=" << (::IsWindowVisible(List().m_hWnd) ? 1 : 0) << "\n"
              << "layer=" << demo::Box(LayerCombo().m_hWnd) << "\n"
              << "ok=" << demo::Box(ok) << "\n"
              << "cancel=" << demo::Box(cancel) << std::endl;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    ReportBoxes();
    const std::string chosen =
        LayerName(m_demoProject, static_cast<std::int16_t>(LayerCombo().GetCurLayer()));
    if (chosen != m_chosen) {
      m_chosen = chosen;
      std::cout << "chosen=" << chosen << std::endl;
    }
    HWND focus = ::GetFocus();
    HWND combo = LayerCombo().m_hWnd;
    const std::string at = focus && (focus == combo || ::IsChild(combo, focus)) ? "layer" : "nothing";
    if (at != m_focus) {
      m_focus = at;
      std::cout << "focus=" << at << std::endl;
    }
  }

  DECLARE_MESSAGE_MAP()

private:
  HWND Visible(UINT id) const
  {
    for (HWND w = ::GetWindow(m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
        return w;
    return nullptr;
  }

  CQJ3File& m_demoProject;
  UINT m_giveUp;
  std::string m_chosen = "?";
  std::string m_focus = "?";
  bool m_reported = false;
};

BEGIN_MESSAGE_MAP(CTopoDetailsDemoDlg, CTopoPointDetailsDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  int status = 1;
  {
    CQJ3File project;
    const std::uint16_t rock = project.CreateNewLayer(L"Rock", 1, L"1", L"");
    project.CreateNewLayer(L"Topo", 2, L"1", L"");
    project.CreateNewLayer(L"Clay", 3, L"1", L"");
    CTopoDetailsDemoDlg dialog(project, static_cast<UINT>(giveUp));
    dialog.m_layer = static_cast<std::int16_t>(rock);
    const INT_PTR result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "result.layer=" << LayerName(project, dialog.m_layer) << "\n"
              << "result.codes=" << platform::ToUtf8(dialog.m_attributeCodes) << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
