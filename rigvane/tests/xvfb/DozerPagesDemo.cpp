// Runs the machine setup wizard over the outside slope system's IMU page on a new machine file and
// reports, for a driver on the X server, where the page's "IMU Inside (2)" edit and the wizard's
// buttons lie; when the wizard ends, writes the machine file:
//
//   rigvane_dozerpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   inside= next= cancel=<box>   (the page is up)
//   active=<page index>          (the sheet showed another page)
//   focus=<inside or nothing>    (the keyboard focus moved; the page is up)
//   inside.text=                 (the edit's text changed)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dozers/RazorivDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <memory>

namespace {

CRazorivDlg* g_page = nullptr;
bool g_pageReported = false;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND Inside()
{
  return ::GetDlgItem(g_page->GetSafeHwnd(), static_cast<int>(CRazorivDlg::kEdits[CRazorivDlg::kIMUInside]));
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  if (!g_pageReported && Inside() && ::IsWindowVisible(Inside())) {
    g_pageReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << "\n"
              << "inside=" << demo::Box(Inside()) << std::endl;
  }
  if (g_pageReported && sheet->GetActiveIndex() == 0)
    g_typed.Report({{"inside", Inside()}});
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  // Lengths are typed into their edits (no on-screen keypad), in metres.
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"BullDozer"))
      return 2;
    auto page = std::make_unique<CRazorivDlg>();
    CRigvanePage after(CRazorivDlg::IDD);
    g_page = page.get();
    status = pagesdemo::RunWizardOverPages(file, {page.get(), &after}, Watch, pagesdemo::GiveUp, giveUp,
                                           argv[1], argv[3]);
    g_page = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
