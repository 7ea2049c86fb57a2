// Runs the machine setup wizard over the three drawing pages (plan, profile, section) on a new
// machine file with two points of interest, and reports, for a driver on the X server, where the
// plan page's drawing board and the wizard's buttons lie and what the board holds; when the
// wizard ends, writes the machine file:
//
//   rigvane_drawingpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   board=<box of the plan board's client area>   next=<box>   cancel=<box>   (the plan page is up)
//   active=<page index>          (the sheet showed another page)
//   vertices=<n>   polygons=<n>  (the plan board's open corners and finished polygons changed)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/views/MachineDrawingDesignPages.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>

namespace {

CMachinePlanviewDesignDlg* g_plan = nullptr;
bool g_boardReported = false;
int g_active = -1;
size_t g_vertices = 0, g_polygons = 0;

std::string ClientBox(HWND wnd)
{
  RECT r{};
  ::GetClientRect(wnd, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ClientToScreen(wnd, &a);
  ::ClientToScreen(wnd, &b);
  return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," + std::to_string(b.y);
}

void ReportBoard(CWizardSheet& sheet)
{
  HWND board = g_plan->Board().GetSafeHwnd();
  if (g_boardReported || !board || !::IsWindowVisible(board))
    return;
  g_boardReported = true;
  std::cout << "board=" << ClientBox(board) << "\n"
            << "next=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet.m_hWnd, IDCANCEL)) << std::endl;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  ReportBoard(*sheet);
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
  const CPolyWnd& board = g_plan->Board();
  if (board.Vertices().size() != g_vertices) {
    g_vertices = board.Vertices().size();
    std::cout << "vertices=" << g_vertices << std::endl;
  }
  if (board.Polygons().size() != g_polygons) {
    g_polygons = board.Polygons().size();
    std::cout << "polygons=" << g_polygons << std::endl;
  }
}

bool NewMachineFile(CXMLMachineFile& file)
{
  return pagesdemo::NewMachineFile(file, L"Custom Machine") && file.CreateRecord(XMLOffset3D{L"Left Edge", 0, 0.0, 1.0, -1.5}) &&
         file.CreateRecord(XMLOffset3D{L"Right Edge", 0, 0.0, 1.0, 1.5});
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
    if (!NewMachineFile(file))
      return 2;
    CMachinePlanviewDesignDlg plan;
    CMachineProfileviewDesignDlg profile;
    CMachineSectionviewDesignDlg section;
    g_plan = &plan;
    status = pagesdemo::RunWizardOverPages(file, {&plan, &profile, &section}, Watch, pagesdemo::GiveUp, giveUp, argv[1], argv[3]);
    g_plan = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
