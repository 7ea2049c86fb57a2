// Runs the machine setup wizard over the light-bar setup page on a machine file holding light
// bars 2 (cut/fill, 30 mm) and 5 (slope, 20 mm), and reports, for a driver on the X server, where
// the page's centred box, colour spin button and the wizard's buttons lie and what the page shows;
// when the wizard ends, writes the machine file:
//
//   rigvane_lightbardemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   centred= spin= next= cancel=<box>          (the page is up)
//   shown=<id>|<pattern>|<centred 1 or 0>      (what the page shows changed)
//   active=<page index>                        (the sheet showed another page)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/LightBarWizardDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>

namespace {

CLightBarWizardDlg* g_page = nullptr;
bool g_pageReported = false;
int g_active = -1;
std::string g_shown = "-";

void ReportPage(CWizardSheet& sheet)
{
  HWND spin = ::GetDlgItem(g_page->m_hWnd, static_cast<int>(light_bar::kPatternSpin));
  if (g_pageReported || !spin || !::IsWindowVisible(spin))
    return;
  g_pageReported = true;
  std::cout << "centred=" << demo::Box(::GetDlgItem(g_page->m_hWnd, static_cast<int>(light_bar::kCentred)))
            << "\n"
            << "spin=" << demo::Box(spin) << "\n"
            << "next=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet.m_hWnd, IDCANCEL)) << std::endl;
}

void ReportShown()
{
  CLightBarControls& controls = g_page->Controls();
  if (!controls.m_centred.m_hWnd)
    return;
  const std::string shown = platform::ToUtf8(g_page->CurrentId()) + "|" + std::to_string(controls.Pattern()) +
                            "|" + (controls.m_centred.GetCheck() == BST_CHECKED ? "1" : "0");
  if (shown != g_shown) {
    g_shown = shown;
    std::cout << "shown=" << shown << std::endl;
  }
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  ReportPage(*sheet);
  ReportShown();
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->GetSafeHwnd())
    sheet->EndDialog(IDABORT);
}

bool AddLightBar(CXMLMachineFile& file, const wchar_t* id, const wchar_t* name, double extents)
{
  XMLLightBar bar;
  bar.ID = id;
  bar.Name = name;
  bar.Extents = bar.Deadband = extents;
  return file.CreateRecord(bar);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"Custom Machine") || !AddLightBar(file, L"2", L"CutFill", 0.03) ||
        !AddLightBar(file, L"5", L"Slope", 0.02))
      return 2;
    CLightBarWizardDlg page;
    page.AddGuidanceSource(L"CutFill", 13323, {0.015, 0.015, 0.02, 0.02, 0.03, 0.03, 0.05, 0.05, 0.1, 0.1});
    page.AddGuidanceSource(L"Slope", 13994, {0.005, 0.005, 0.01, 0.01, 0.02, 0.02, 0.03, 0.03, 0.04, 0.04});
    CRigvanePage after(CLightBarWizardDlg::IDD);
    g_page = &page;
    status = pagesdemo::RunWizardOverPages(file, {&page, &after}, Watch, GiveUp, giveUp, argv[1], argv[3]);
    g_page = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
