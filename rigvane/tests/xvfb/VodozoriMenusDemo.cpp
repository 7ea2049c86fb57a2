// Opens three items of the Vodozori dozer's cab menu in turn, as the cab does: "Pitch Rod
// Calibration", the wear wizard ("Wear Adjustment") and "Blade Height Adjustment", each run
// modally and handed back to the dozer's menu end; and reports, for a driver on the X server,
// where their controls lie, what the edits show and what the dozer holds afterwards:
//
//   rigvane_vodozorimenusdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   calibration=<the texts of "Blade calibration"'s entries, "|" between>
//   rod.length= rod.ok=<box>                            (the pitch-rod dialog is up)
//   focus=<rod.length, edge, roller, height or nothing>  <name>.text=<the edit's text>
//   rod.end=<result>  rod.stored=<the dozer's pitch rod length, 3 decimals>
//   wear.page=<the wizard's active page>  edge= roller= next= finish=<box> (when shown)
//   wear.end=<result>  edge.stored=  roller.stored=<the dozer's two wear values, 3 decimals>
//   height= height.ok=<box>                              (the height adjustment dialog is up)
//   height.end=<result>  height.stored=<the blade's height adjustment, 3 decimals>
// A dialog ends with IDABORT when the give-up time passes first. Exits 0 when the dialogs ended
// with OK and the wizard with its Finish (ID_WIZFINISH, as a sheet's modal loop reports it).
#include "dovrel/implement/Implement.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dialogs/AntennaHeightAdjustmentDlg.h"
#include "rigvane/dozers/PitchingRodLengthDlg.h"
#include "rigvane/dozers/RollerLinkageHeightDlg.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/dozers/VodozoriWearWizard.h"
#include "dovrel/sensor/MenuTree.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"
#include "rigvane/tests/xvfb/VodozoriDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

CWnd* g_open = nullptr; // the dialog or wizard shown
pagesdemo::TypedControls g_rodTyped;
pagesdemo::TypedControls g_wearTyped;
pagesdemo::TypedControls g_heightTyped;
bool g_rodReported = false;
bool g_heightReported = false;
int g_wearPage = -1;

std::string Decimals(double value)
{
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

void WatchRod(CPitchingRodLengthDlg& dlg)
{
  auto item = [&dlg](UINT id) { return ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id)); };
  if (!g_rodReported) {
    g_rodReported = true;
    std::cout << "rod.ok=" << demo::Box(item(CPitchingRodLengthDlg::kOk)) << "\n"
              << "rod.length=" << demo::Box(item(CPitchingRodLengthDlg::kLength)) << std::endl;
  }
  g_rodTyped.Report({{"rod.length", item(CPitchingRodLengthDlg::kLength)}});
}

void WatchWear(CVodozoriWearWizard& sheet)
{
  const int page = sheet.GetActiveIndex();
  CPropertyPage* active = sheet.GetActivePage();
  if (!active || !active->GetSafeHwnd())
    return;
  HWND edit = ::GetDlgItem(active->m_hWnd, static_cast<int>(CWearHeightPage::kHeight));
  const char* name = page == 0 ? "edge" : "roller";
  vodozoridemo::ReportBox(name, edit);
  vodozoridemo::ReportBox("next", ::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT));
  vodozoridemo::ReportBox("finish", ::GetDlgItem(sheet.m_hWnd, ID_WIZFINISH));
  if (page != g_wearPage) {
    g_wearPage = page;
    std::cout << "wear.page=" << page << std::endl;
  }
  g_wearTyped.Report({{name, edit}});
}

void WatchHeight(CAntennaHeightAdjustmentDlg& dlg)
{
  auto item = [&dlg](UINT id) { return ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id)); };
  if (!g_heightReported) {
    g_heightReported = true;
    std::cout << "height.ok=" << demo::Box(item(CAntennaHeightAdjustmentDlg::kOk)) << "\n"
              << "height=" << demo::Box(item(CAntennaHeightAdjustmentDlg::kAdjustment)) << std::endl;
  }
  g_heightTyped.Report({{"height", item(CAntennaHeightAdjustmentDlg::kAdjustment)}});
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_open || !g_open->GetSafeHwnd() || !::IsWindowVisible(g_open->m_hWnd))
    return;
  if (auto* rod = dynamic_cast<CPitchingRodLengthDlg*>(g_open))
    WatchRod(*rod);
  else if (auto* wear = dynamic_cast<CVodozoriWearWizard*>(g_open))
    WatchWear(*wear);
  else if (auto* height = dynamic_cast<CAntennaHeightAdjustmentDlg*>(g_open))
    WatchHeight(*height);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (auto* dlg = dynamic_cast<CDialog*>(g_open); dlg && dlg->GetSafeHwnd())
    dlg->EndDialog(IDABORT);
  else if (auto* sheet = dynamic_cast<CPropertySheet*>(g_open); sheet && sheet->GetSafeHwnd())
    sheet->EndDialog(IDABORT);
}

// Requests item `offset` of the dozer's menu, runs what it opens modally and ends the item.
template <class Shown> int RunItem(CVodozoriDozer& dozer, unsigned offset, long giveUp)
{
  CWnd* dialog = nullptr;
  unsigned message = 0;
  if (!dozer.MenuRequest(dozer.MenuIdBase() + offset, &dialog, nullptr, 0, message))
    return -1;
  auto* shown = dynamic_cast<Shown*>(dialog);
  if (!shown)
    return -1;
  g_open = shown;
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
  const int result = static_cast<int>(shown->DoModal());
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  g_open = nullptr;
  bool save = false;
  dozer.EndMenuRequest(dozer.MenuIdBase() + offset, result, save);
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  // Lengths are typed into their edits (no on-screen keypad), in metres.
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  int rod = 0, wear = 0, height = 0;
  {
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"VodozoriDozer"))
      return 2;
    // No receiver: the dozer keeps what the dialogs end with and neither sends nor saves it.
    CVodozoriDozer dozer(L"Rig 1", file);
    dozer.UpdateParametersFromXML(file);
    std::vector<MenuTree> menus;
    dozer.GetControlMenuIDs(1000, menus);
    std::string calibration;
    if (!menus.empty())
      for (const MenuTree& entry : menus.back().children) {
        if (!calibration.empty())
          calibration += '|';
        calibration += platform::ToUtf8(entry.text);
      }
    std::cout << "calibration=" << calibration << std::endl;

    rod = RunItem<CPitchingRodLengthDlg>(dozer, CVodozoriDozer::kPitchRodItem, giveUp);
    std::cout << "rod.end=" << rod << "\n"
              << "rod.stored=" << Decimals(dozer.PitchingRodLength()) << std::endl;
    wear = RunItem<CVodozoriWearWizard>(dozer, CVodozoriDozer::kWearItem, giveUp);
    std::cout << "wear.end=" << wear << "\n"
              << "edge.stored=" << Decimals(dozer.CuttingEdgeLength()) << "\n"
              << "roller.stored=" << Decimals(dozer.TrackRollerLinkageHeight()) << std::endl;
    // The blade's present adjustment presets the dialog; the dozer saves nowhere (no file path).
    dozer.Implement()->SetWearAdjustment(0.02);
    dozer.DontSaveXML();
    height = RunItem<CAntennaHeightAdjustmentDlg>(dozer, CVodozoriDozer::kHeightAdjustmentItem, giveUp);
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "height.end=" << height << "\n"
              << "height.stored=" << Decimals(dozer.Implement()->GetWearAdjustment()) << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return rod == IDOK && wear == ID_WIZFINISH && height == IDOK ? 0 : 1;
}
