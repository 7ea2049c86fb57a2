// Runs the machine setup wizard over the custom machine's points-of-interest page on a new
// machine file, and reports, for a driver on the X server, where the page's list and buttons and
// the wizard's buttons lie, where the point entry dialog's name edit and OK lie when it is up, and
// which points the page lists; when the wizard ends, writes the machine file:
//
//   rigvane_pointsofinterestdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   list= add= edit= next= cancel=<box>       (the page is up)
//   points=<name>|<name>...                   (the page's list changed)
//   entry=<box of the name edit>  ok=<box>    (the entry dialog came up)
//   focus=<entry or nothing>  entry.text=     (the focus moved or the name changed; the dialog is up)
//   active=<page index>                       (the sheet showed another page)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/dialogs/AddPOIDialog.h"
#include "rigvane/factory/CustomMachinePages.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/views/POISetupDialog.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

CPOISetupDialog* g_page = nullptr;
bool g_pageReported = false;
HWND g_entryReported = nullptr;
int g_active = -1;
std::string g_points = "-";
pagesdemo::TypedControls g_typed;

// The visible child of `dialog` with control id `id` (a text button over a template control
// shares its id).
HWND Visible(HWND dialog, UINT id)
{
  for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
      return w;
  return nullptr;
}

void ReportPage(CWizardSheet& sheet)
{
  HWND list = g_page->List().GetSafeHwnd();
  if (g_pageReported || !list || !::IsWindowVisible(list))
    return;
  g_pageReported = true;
  std::cout << "list=" << demo::Box(list) << "\n"
            << "add=" << demo::Box(Visible(g_page->m_hWnd, CPOISetupDialog::kAdd)) << "\n"
            << "edit=" << demo::Box(Visible(g_page->m_hWnd, CPOISetupDialog::kEdit)) << "\n"
            << "next=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet.m_hWnd, IDCANCEL)) << std::endl;
}

void ReportEntry()
{
  HWND active = ::GetActiveWindow();
  HWND name = active ? ::GetDlgItem(active, static_cast<int>(CAddPOIDialog::kName)) : nullptr;
  if (!name)
    return;
  g_typed.Report({{"entry", name}});
  if (active == g_entryReported)
    return;
  g_entryReported = active;
  std::cout << "entry=" << demo::Box(name) << "\n"
            << "ok=" << demo::Box(Visible(active, CAddPOIDialog::kOk)) << std::endl;
}

void ReportPoints()
{
  std::string points;
  for (const XMLOffset3D& point : g_page->Points()) {
    if (!points.empty())
      points += '|';
    points += platform::ToUtf8(point.Name);
  }
  if (points != g_points) {
    g_points = points;
    std::cout << "points=" << points << std::endl;
  }
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  ReportPage(*sheet);
  ReportEntry();
  ReportPoints();
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (HWND active = ::GetActiveWindow(); active && active != CRigvanePage::m_wizardSheet->GetSafeHwnd())
    ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
  if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->GetSafeHwnd())
    sheet->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <machine file>");
  if (giveUp == 0)
    return 2;
  // The name is typed into its edit (no on-screen keypad).
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    CXMLMachineFile file;
    XMLMachine header;
    header.Name = L"Rig 1";
    header.Type = L"Custom Machine";
    if (!file.NewDocument() || !file.CreateHeader(header))
      return 2;
    const std::unique_ptr<CPOISetupDialog> points(custom_machine_pages::NewPointsOfInterestPage());
    CRigvanePage after(CPOISetupDialog::IDD);
    g_page = points.get();
    status =
        pagesdemo::RunWizardOverPages(file, {points.get(), &after}, Watch, GiveUp, giveUp, argv[1], argv[3]);
    g_page = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
