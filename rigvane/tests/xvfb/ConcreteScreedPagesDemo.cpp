// Runs the machine setup wizard over the concrete screed dimensions page (both sides shown, the
// sensors prisms, the screed 3 m wide in the file) and reports, for a driver on the X server, where
// the wizard's buttons and the page's edits lie, where the focus is and what the edits show; when
// the wizard ends, writes the machine file:
//
//   rigvane_concretescreedpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// A plain page comes before and after the dimensions page. One "key=value" line each on standard
// output, boxes as <left>,<top>,<right>,<bottom> in screen pixels:
//   next= cancel=<box>                                    (the wizard is up)
//   leftHeight= leftOffset= rightHeight= rightOffset= width=<box>   (the page is up)
//   focus=<one of those or empty>   leftHeight.text= ...=<the edit's text>
//   active=<page index>   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>

namespace {

using Dims = CConcreteScreedDimensionsDlg;
Dims* g_page = nullptr;
bool g_wizardReported = false;
bool g_pageReported = false;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND Edit(UINT id)
{
  return ::GetDlgItem(g_page->GetSafeHwnd(), static_cast<int>(id));
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  if (!g_wizardReported && ::IsWindowVisible(sheet->m_hWnd)) {
    g_wizardReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << std::endl;
  }
  const bool shown = sheet->GetActiveIndex() == 1 && g_page->GetSafeHwnd() && ::IsWindowVisible(g_page->m_hWnd);
  if (shown) {
    const std::vector<pagesdemo::TypedControl> edits = {{"leftHeight", Edit(Dims::kLeftHeight)},
                                                        {"leftOffset", Edit(Dims::kLeftOffset)},
                                                        {"rightHeight", Edit(Dims::kRightHeight)},
                                                        {"rightOffset", Edit(Dims::kRightOffset)},
                                                        {"width", Edit(Dims::kWidth)}};
    if (!g_pageReported) {
      g_pageReported = true;
      for (const auto& e : edits)
        std::cout << e.name << "=" << demo::Box(e.wnd) << "\n";
      std::cout << std::flush;
    }
    g_typed.Report(edits);
  }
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
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CXMLMachineFile file;
  if (!pagesdemo::NewMachineFile(file, L"Concrete Screed"))
    return 2;
  XMLImplement screed;
  screed.Name = L"Screed";
  screed.Type = L"Screed";
  screed.Width = 3.0;
  file.CreateRecord(screed);
  CRigvanePage before(CCompletedDlg::IDD);
  Dims page;
  page.m_totalStation = true;
  CRigvanePage after(CCompletedDlg::IDD);
  g_page = &page;
  const int status = pagesdemo::RunWizardOverPages(file, {&before, &page, &after}, Watch, pagesdemo::GiveUp, giveUp,
                                                   argv[1], argv[3]);
  g_page = nullptr;
  return status;
}
