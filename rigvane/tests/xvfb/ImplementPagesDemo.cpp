// Runs the machine setup wizard over the implement antenna page and the switches page on a new
// machine file, and reports, for a driver on the X server, where their controls and the wizard's
// buttons lie; when the wizard ends, writes the machine file:
//
//   rigvane_implementpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   page=<index>                   (the sheet showed another page; its boxes follow)
//   height=, inside=, behind=, radius=, voffset=   (the antenna page: three edits, the model's
//                                  radius and vertical offset in metres)
//   none=, serial=, i2c=, port=    (the switches page: the three choices and the port combo)
//   switch=<none, serial or i2c>   (the switches page's checked choice changed)
//   next=, back=, cancel=          (the wizard's buttons, after each page's own boxes)
//   focus=<height, inside, behind or nothing>   (the keyboard focus moved; the antenna page)
//   height.text=, inside.text=, behind.text=     (an edit's text changed; the antenna page)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/SwitchesDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>
#include <utility>

namespace {

CGPSImplementDlg* g_antenna = nullptr;
CSwitchesDlg* g_switches = nullptr;
int g_active = -1;
pagesdemo::TypedControls g_typed;

void ReportControls(HWND page, std::initializer_list<std::pair<const char*, UINT>> controls)
{
  for (const auto& [key, id] : controls)
    std::cout << key << "=" << demo::Box(::GetDlgItem(page, static_cast<int>(id))) << "\n";
}

void ReportPage(CWizardSheet& sheet, int active)
{
  std::cout << "page=" << active << "\n";
  if (active == 0) {
    ReportControls(g_antenna->m_hWnd, {{"height", CGPSImplementDlg::kHeight},
                                       {"inside", CGPSImplementDlg::kInside},
                                       {"behind", CGPSImplementDlg::kBehind}});
    if (const CGNSSAntenna* model = g_antenna->ActivationModel())
      std::cout << "radius=" << model->Radius() << "\nvoffset=" << model->VOffset() << "\n";
  } else {
    ReportControls(g_switches->m_hWnd, {{"none", CSwitchesDlg::kNoSwitch},
                                        {"serial", CSwitchesDlg::kSerialSwitch},
                                        {"i2c", CSwitchesDlg::kI2CSwitch},
                                        {"port", CSwitchesDlg::kPort}});
  }
  std::cout << "next=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) << "\n"
            << "back=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZBACK)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet.m_hWnd, IDCANCEL)) << std::endl;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  if (const int active = sheet->GetActiveIndex(); active != g_active && active >= 0) {
    g_active = active;
    ReportPage(*sheet, active);
  }
  if (g_active == 1) {
    // The checked choice, once it changes: a driver waits for its click to be taken before the
    // next one (a click that comes while a button still holds the mouse goes to that button).
    static std::string shown;
    std::string checked;
    for (const auto& [key, id] : {std::pair<const char*, UINT>{"none", CSwitchesDlg::kNoSwitch},
                                  {"serial", CSwitchesDlg::kSerialSwitch},
                                  {"i2c", CSwitchesDlg::kI2CSwitch}})
      if (::IsDlgButtonChecked(g_switches->m_hWnd, static_cast<int>(id)) == BST_CHECKED)
        checked = key;
    if (checked != shown) {
      shown = checked;
      std::cout << "switch=" << checked << std::endl;
    }
  }
  if (g_active == 0) {
    auto edit = [](UINT id) { return ::GetDlgItem(g_antenna->m_hWnd, static_cast<int>(id)); };
    g_typed.Report({{"height", edit(CGPSImplementDlg::kHeight)},
                    {"inside", edit(CGPSImplementDlg::kInside)},
                    {"behind", edit(CGPSImplementDlg::kBehind)}});
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  int status = 1;
  {
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"Generic Elevation"))
      return 2;
    // Typed straight into the edits, in metres.
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CGPSImplementDlg antenna;
    CSwitchesDlg switches;
    g_antenna = &antenna;
    g_switches = &switches;
    status = pagesdemo::RunWizardOverPages(file, {&antenna, &switches}, Watch, pagesdemo::GiveUp, giveUp, argv[1], argv[3]);
    g_antenna = nullptr;
    g_switches = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
