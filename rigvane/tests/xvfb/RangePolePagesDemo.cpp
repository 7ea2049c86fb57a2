// Runs the machine setup wizard over the range pole's receiver page, prism page and prism
// connection page on a machine file whose pole names a robotic station, and reports, for a driver on the X
// server, where their controls and the wizard's buttons lie; when the wizard ends, writes the
// machine file:
//
//   rigvane_rangepolepagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   page=<index>                  (the sheet showed another page; its boxes follow)
//   antenna.text=, aheight=, measured=, measured.items=   (the receiver page's Dimensions tab)
//   height=, constant=            (the prism page's Dimensions tab: the two edits)
//   via=, via.items=              (the connection page: the connect-via combo and its entries)
//   next=, back=, cancel=         (the wizard's buttons, after each page's own boxes)
//   focus=, <name>.text=, via.dropped=   (as pagesdemo::TypedControls reports them; before a new
//                                         page's page= and boxes)
//   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/RangePoleGPSDlg.h"
#include "rigvane/smallmachines/RangePolePrismConnectionDlg.h"
#include "rigvane/smallmachines/RangePolePrismDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>

namespace {

CRangePoleGPSDlg* g_gps = nullptr;
CRangePolePrismDlg* g_prism = nullptr;
CRangePolePrismConnectionDlg* g_connection = nullptr;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND ReceiverItem(UINT id)
{
  return ::GetDlgItem(g_gps->Dimensions()->m_hWnd, static_cast<int>(id));
}

HWND TabItem(UINT id)
{
  return ::GetDlgItem(g_prism->Dimensions()->m_hWnd, static_cast<int>(id));
}

HWND ViaCombo()
{
  return ::GetDlgItem(g_connection->m_hWnd, static_cast<int>(CRangePolePrismConnectionDlg::kConnectVia));
}

void ReportPage(CWizardSheet& sheet, int active)
{
  std::cout << "page=" << active << "\n";
  if (active == 0) {
    std::cout << "antenna.text="
              << pagesdemo::ShownText(ReceiverItem(CRangePoleGPSDlgDimensionsTab::kAntenna), true) << "\n"
              << "aheight=" << demo::Box(ReceiverItem(CRangePoleGPSDlgDimensionsTab::kHeight)) << "\n"
              << "measured=" << demo::Box(ReceiverItem(CRangePoleGPSDlgDimensionsTab::kMeasuredTo)) << "\n"
              << "measured.items="
              << pagesdemo::ComboItems(ReceiverItem(CRangePoleGPSDlgDimensionsTab::kMeasuredTo)) << "\n";
  } else if (active == 1) {
    std::cout << "height=" << demo::Box(TabItem(CRangePolePrismDlgDimensionsTab::kHeight)) << "\n"
              << "constant=" << demo::Box(TabItem(CRangePolePrismDlgDimensionsTab::kConstant)) << "\n";
  } else {
    std::cout << "via=" << demo::Box(ViaCombo()) << "\n"
              << "via.items=" << pagesdemo::ComboItems(ViaCombo()) << "\n";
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
  const int active = sheet->GetActiveIndex();
  const bool fresh = active != g_active && active >= 0;
  if (fresh)
    g_active = active;
  if (g_active == 0 && g_gps->Dimensions())
    g_typed.Report({{"aheight", ReceiverItem(CRangePoleGPSDlgDimensionsTab::kHeight)},
                    {"measured", ReceiverItem(CRangePoleGPSDlgDimensionsTab::kMeasuredTo)}});
  if (g_active == 1 && g_prism->Dimensions())
    g_typed.Report({{"height", TabItem(CRangePolePrismDlgDimensionsTab::kHeight)},
                    {"constant", TabItem(CRangePolePrismDlgDimensionsTab::kConstant)}});
  if (g_active == 2)
    g_typed.Report({{"via", ViaCombo()}});
  // The page after what its controls show (a combo's list state above all): a test that saw the
  // page picks in its combo at once, and the pick waits for the list only when it is reported.
  if (fresh)
    ReportPage(*sheet, active);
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
    if (!pagesdemo::NewMachineFile(file, L"Range Pole"))
      return 2;
    XMLTotalStation station;
    station.Name = CRangePole::kSensorName;
    station.Type = CHalvexRoboticTS::StaticIdentifier();
    station.MountedOn = L"Range Pole";
    station.Comms.ConnectionType = L"Serial Cable";
    station.Comms.ComPortNum = 1;
    if (!file.CreateRecord(station))
      return 2;
    // Typed straight into the edits, in metres.
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CRangePoleGPSDlg gps;
    CRangePolePrismDlg prism;
    CRangePolePrismConnectionDlg connection;
    g_gps = &gps;
    g_prism = &prism;
    g_connection = &connection;
    status = pagesdemo::RunWizardOverPages(file, {&gps, &prism, &connection}, Watch, pagesdemo::GiveUp, giveUp, argv[1],
                                           argv[3]);
    g_gps = nullptr;
    g_prism = nullptr;
    g_connection = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
