// Opens "Totalstation" from a four-track asphalt paver's control menu, as the cab does, with a
// conventional total station on the instrument peer of a pseudo-terminal as the paver's left
// station (a second, unconnected one on channel 1 as its right), runs the sheet modally, hands
// its result to the paver's menu end and reports, for a driver on the X server, where the pages'
// Measure buttons, coordinate edits and the sheet's buttons lie; when the command has ended,
// reports what the table, the tracks and the saved machine file hold:
//
//   rigvane_asphaltstationcalibrationdemo <screen.png> <give-up-milliseconds> <machine file>
//
// The instrument stands at (1000, 2000, 100), 1.5 m high. Whenever a page that measures becomes
// active the peer's prism moves to that page's point of the scene below (the operator walks the
// prism there), so Measure on that page observes it:
//   tracks 1-4 (front left, front right, rear left, rear right) 2.5 m ahead / 3 m behind the left
//   edge, 0.5 m outside either edge; the left edge (1010, 2000, 100); the right edge 4.5 m east
//   of it; the left sensor 0.35 ahead, 2.2 above, 0.4 right of the left edge; the right sensor
//   0.3 ahead, 2.1 above, 0.45 left of the right edge. The paver heads grid north.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels; a page's boxes come before its "page=" line:
//   measure=, north=, east=, elevation=   (the active page's, "" when it has none)
//   next=, back=, finish=, cancel=        (the sheet's buttons)
//   page=<index>  focus=  north.text= east.text= elevation.text=  (as the edits show them)
//   pages=<page count>  start.width=  start.left=<above>,<ahead>,<right>  start.right=
//   start.<leg>=<ahead>,<right> for fl, fr, rl, rr
//   end=<the sheet's result>  open=<1 while the paver holds a sheet>
//   width=  left=<above>,<ahead>,<right>  right=  fl= fr= rl= rr=   (the table and the legs)
//   saves=<machine-file saves>  file.width=
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it ended.
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "platform/base/CodePage.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateReadSensorDlg.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "testsupport/WaitFor.h"
#include "zentha/Paths.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

namespace ids = implcal_ids;

// The asphalt paver heading grid north with stations of the demo's in place of its own, counting
// its machine-file saves.
class StationPaver : public CAsphaltPaver {
public:
  using CAsphaltPaver::CAsphaltPaver;
  double Bearing() override { return 0.0; }
  bool SaveXML(bool reapply) override
  {
    ++saves;
    return CAsphaltPaver::SaveXML(reapply);
  }
  using CAsphaltPaver::SaveXML;
  // The paver owns the two; each goes into its sensor list in place of the one it replaces.
  void UseStations(CTotalStation* left, CTotalStation* right)
  {
    const auto place = [&](CTotalStation*& member, CTotalStation* station) {
      CPositionSensor* old = member;
      bool listed = false;
      for (CPositionSensor*& entry : m_positionSensors)
        if (old && entry == old) {
          entry = station;
          listed = true;
        }
      if (!listed)
        m_positionSensors.push_back(station);
      for (CPositionSensor** role : {&m_primarySensor, &m_secondarySensor, &m_primaryLPS, &m_secondaryLPS})
        if (old && *role == old)
          *role = station;
      delete member;
      member = station;
    };
    place(m_leftTS, left);
    place(m_rightTS, right);
    m_primaryLPS = left;
    m_secondaryLPS = right;
  }
  size_t saves = 0;
};

// The scene's points by the page that measures them (grid north, east, elevation).
const std::map<int, geo_nee> kScene = {
    {1, {1012.5, 1999.5, 99.6}},  {2, {1012.5, 2005.0, 99.6}},  {3, {1007.0, 1999.5, 99.6}},
    {4, {1007.0, 2005.0, 99.6}},  {5, {1010.0, 2000.0, 100.0}}, {6, {1010.0, 2004.5, 100.0}},
    {7, {1010.35, 2000.4, 102.2}}, {8, {1010.3, 2004.05, 102.1}},
};

// The sight from the instrument (1000, 2000, 100, 1.5 m high) to `p`.
TotalStationPeer::Target SightOf(const geo_nee& p)
{
  const double dn = p.north - 1000.0, de = p.east - 2000.0, dz = p.elev - 101.5;
  const double horizontal = std::hypot(dn, de);
  TotalStationPeer::Target t;
  // An instrument reads its horizontal circle from 0 to a full turn.
  t.horizontal = std::atan2(de, dn);
  if (t.horizontal < 0.0)
    t.horizontal += 2.0 * M_PI;
  t.vertical = std::atan2(horizontal, dz);
  t.distance = std::hypot(horizontal, dz);
  return t;
}

CImplementCalibrateWizard* g_sheet = nullptr;
TotalStationPeer* g_peer = nullptr;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND PageItem(UINT id)
{
  CPropertyPage* page = g_sheet->GetActivePage();
  if (!page || !page->GetSafeHwnd())
    return nullptr;
  HWND item = ::GetDlgItem(page->m_hWnd, static_cast<int>(id));
  return item && ::IsWindowVisible(item) ? item : nullptr;
}

// The active page's Measure button (a bitmap button the page makes over its placeholder).
HWND MeasureButton()
{
  CPropertyPage* page = g_sheet->GetActivePage();
  VU21BitmapButton* button = nullptr;
  if (auto* point = dynamic_cast<CImplementCalibrateEdgeTSDlg*>(page))
    button = point->Tools().MeasureButton();
  else if (auto* sensor = dynamic_cast<CImplementCalibrateReadSensorDlg*>(page))
    button = sensor->Tools().MeasureButton();
  return button && button->GetSafeHwnd() && ::IsWindowVisible(button->m_hWnd) ? button->m_hWnd : nullptr;
}

std::string BoxOrNone(HWND wnd)
{
  return wnd ? demo::Box(wnd) : std::string();
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd() || !::IsWindowVisible(g_sheet->m_hWnd))
    return;
  const int active = g_sheet->GetActiveIndex();
  if (active < 0)
    return;
  if (active != g_active) {
    g_active = active;
    if (const auto point = kScene.find(active); point != kScene.end())
      g_peer->SetTarget(SightOf(point->second));
    const HWND sheet = g_sheet->m_hWnd;
    std::cout << "measure=" << BoxOrNone(MeasureButton()) << "\nnorth=" << BoxOrNone(PageItem(ids::kNorth))
              << "\neast=" << BoxOrNone(PageItem(ids::kEast))
              << "\nelevation=" << BoxOrNone(PageItem(ids::kElevation))
              << "\nnext=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT))
              << "\nback=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK))
              << "\nfinish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH))
              << "\ncancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << "\npage=" << active << std::endl;
  }
  std::vector<pagesdemo::TypedControl> typed;
  for (const auto& [name, id] : {std::pair<const char*, UINT>{"north", ids::kNorth},
                                 {"east", ids::kEast},
                                 {"elevation", ids::kElevation}})
    if (HWND item = PageItem(id))
      typed.push_back({name, item});
  g_typed.Report(typed);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

void ReportPair(const char* key, double first, double second)
{
  std::printf("%s=%.6f,%.6f\n", key, first, second);
}

// The table's width, its sensors' offsets and the four legs, each key after `prefix`.
void ReportModel(StationPaver& paver, const std::string& prefix)
{
  CAsphaltTable& table = *paver.AsphaltTable();
  double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
  table.GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  std::printf("%swidth=%.6f\n%sleft=%.6f,%.6f,%.6f\n%sright=%.6f,%.6f,%.6f\n", prefix.c_str(), table.Width(),
              prefix.c_str(), lA, lH, lR, prefix.c_str(), rA, rH, rR);
  if (C4Track* tracks = paver.FourTrack()) {
    ReportPair((prefix + "fl").c_str(), tracks->FrontLeftLeg().ahead, tracks->FrontLeftLeg().right);
    ReportPair((prefix + "fr").c_str(), tracks->FrontRightLeg().ahead, tracks->FrontRightLeg().right);
    ReportPair((prefix + "rl").c_str(), tracks->RearLeftLeg().ahead, tracks->RearLeftLeg().right);
    ReportPair((prefix + "rr").c_str(), tracks->RearRightLeg().ahead, tracks->RearRightLeg().right);
  }
  std::fflush(stdout);
}

void ReportFileWidth(const CString& path)
{
  CXMLMachineFile saved;
  XMLMachine header;
  if (!saved.ReadFromFile(path) || !saved.ExtractHeader(header, 0)) {
    std::printf("file=unreadable\n");
    return;
  }
  XMLImplement screed;
  screed.Name = CScreed::StaticIdentifier();
  if (saved.ExtractRecord(screed, 0))
    std::printf("file.width=%.6f\n", screed.Width);
}

int Run(const char* shot, long giveUp, const CString& path)
{
  // The instrument on the peer; the right station has no port and stays unconnected.
  testsupport::PtyLine line;
  testsupport::ScopedComName comName{tstest::kPort, line.SlavePath()};
  TotalStationPeer peer(line, TotalStationPeer::Model::Conventional);
  g_peer = &peer;
  CXMLMachineFile stations;
  stations.NewDocument();
  stations.CreateRecord(tstest::Record(L"L", L"Serial Cable"));
  XMLTotalStation unconnected = tstest::Record(L"R", L"Undefined");
  unconnected.Channel = 1;
  stations.CreateRecord(unconnected);

  pavertest::PaverFileSpec layout;
  layout.propulsion = L"4Track";
  layout.screedWidth = 3.0;
  auto file = pavertest::PaverFile(layout);
  StationPaver paver(L"Paver 3", *file);
  paver.UpdateParametersFromXML(*file);
  auto* left = new CHalvexTS(L"L", stations, nullptr);
  auto* right = new CHalvexTS(L"R", stations, nullptr);
  left->SetWaits(tstest::FastWaits());
  right->SetWaits(tstest::FastWaits());
  paver.UseStations(left, right);
  left->OpenComms(true);
  if (!testsupport::WaitForQuickly([&] { return left->CommsConnected() && !left->Connecting(); }, tstest::kPatience,
                                   std::chrono::milliseconds(1))) {
    std::cout << "end=unconnected" << std::endl;
    return 2;
  }
  paver.AsphaltTable()->SetWidth(3.0);
  paver.AsphaltTable()->DualCalibrationComplete(2.0, 0.0, 0.5, 2.0, 0.0, -0.5);
  paver.SaveXML(path, false);
  const size_t saves = paver.saves;
  ReportModel(paver, "start.");

  std::vector<MenuTree> menus;
  paver.GetControlMenuIDs(1000, menus);
  const auto id = static_cast<unsigned>(paver.DualCalibrateMenuId() + 1);
  CWnd* dialog = nullptr;
  unsigned message = 0;
  g_sheet = paver.DualCalibrateMenuId() != 0 && paver.MenuRequest(id, &dialog, nullptr, 0, message)
                ? dynamic_cast<CImplementCalibrateWizard*>(dialog)
                : nullptr;
  if (!g_sheet) {
    std::cout << "end=none" << std::endl;
    return 2;
  }
  std::cout << "pages=" << g_sheet->GetPageCount() << std::endl;
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
  const int result = static_cast<int>(g_sheet->DoModal());
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  if (platform::gui::SaveScreenPng(shot))
    std::cout << "shot=" << shot << "\n";
  g_sheet = nullptr;
  bool save = false;
  paver.EndMenuRequest(id, result, save);
  std::printf("open=%d\n", paver.DualCalibrateWizard() ? 1 : 0);
  ReportModel(paver, "");
  std::printf("saves=%zu\n", paver.saves - saves);
  ReportFileWidth(path);
  std::fflush(stdout);
  std::cout << "end=" << result << std::endl;
  // Closed before the peer and the line go.
  left->CloseComms();
  right->CloseComms();
  g_peer = nullptr;
  return result == IDABORT ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <machine file>");
  if (giveUp == 0)
    return 2;
  const CString path = platform::FromUtf8(argv[3]);
  _setHalvexApplicationVersion(L"11.2.0");
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  units->SetLength(length_Meters);
  units->SetDimension(dimension_3D);
  const int status = Run(argv[1], giveUp, path);
  CQuantityUnits::DestroyInstance();
  return status;
}
