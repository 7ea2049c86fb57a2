// Opens "Range Pole" from a two-track dual paver's control menu, as the cab does, runs the sheet
// modally, hands its result to the paver's menu end and reports, for a driver on the X server,
// where the pages' coordinate edits and the sheet's buttons lie; when the command has ended,
// reports what the screed, the tracks and the saved machine file hold:
//
//   rigvane_dualpavercalibrationdemo <screen.png> <give-up-milliseconds> <machine file> <paver>
//
// <paver> is "dual" (the dual paver of the tests, two tracks) or "asphalt" (the asphalt paver).
// The paver heads grid north; its sensors answer a static observation with (100, 200, 12) on the
// left and (100, 206, 12) on the right; the screed starts with each sensor 2 m above its edge and
// 0.5 m outside it (left 0.5 right of the left edge, right 0.5 left of the right edge), 4 m wide.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels; a page's boxes come before its "page=" line:
//   north=, east=, elevation=      (the active point page's coordinate edits, "" when none)
//   next=, back=, finish=, cancel= (the sheet's buttons)
//   page=<index>   focus=<north, east, elevation or nothing>   north.text= ...
//   start.track2=<ahead>,<right> (track 2's legs before)  pages=<the sheet's page count>
//   end=<the sheet's result>  open=<1 while the paver holds a sheet>
//   width=, left.above=, left.ahead=, left.right=, right.above=, right.right=   (the screed)
//   track1=<ahead>,<right>  track2=                                            (the legs)
//   saves=<machine-file saves>  file.width=  file.track1=  file.track2=        (the file)
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "platform/base/CodePage.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "zentha/Paths.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

namespace ids = implcal_ids;

// A receiver that answers a static observation with its point.
class ObservedReceiver : public pavertest::FixedReceiver {
public:
  using pavertest::FixedReceiver::FixedReceiver;
  bool MakeObservation(SensorObservation& observation) override
  {
    observation.point = position;
    return true;
  }
};

// A paver of `Base` heading grid north, with observed receivers in place of its two, that
// counts its machine-file saves.
template <class Base> class Calibrated : public Base {
public:
  using Base::Base;
  double Bearing() override { return 0.0; }
  bool SaveXML(bool reapply) override
  {
    ++saves;
    return Base::SaveXML(reapply);
  }
  using Base::SaveXML;
  size_t saves = 0;
  void UseObservedReceivers(CXMLMachineFile& file, const CGeoPoint& left, const CGeoPoint& right)
  {
    const auto replace = [&](CGPS*& receiver, CPositionSensor*& role, const CGeoPoint& point) {
      auto* observed = new ObservedReceiver(receiver->Name(), file, this->m_positionEvent);
      observed->position = point;
      observed->valid = true;
      for (CPositionSensor*& listed : this->m_positionSensors)
        if (listed == receiver)
          listed = observed;
      role = observed;
      delete receiver;
      receiver = observed;
    };
    replace(this->m_primaryGPS, this->m_primarySensor, left);
    replace(this->m_secondaryGPS, this->m_secondarySensor, right);
    this->SetupScreed();
  }
};

CImplementCalibrateWizard* g_sheet = nullptr;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND PageItem(UINT id)
{
  CPropertyPage* page = g_sheet->GetActivePage();
  if (!page || !dynamic_cast<CImplementCalibrateEdgeDlg*>(page) || !page->GetSafeHwnd())
    return nullptr;
  HWND item = ::GetDlgItem(page->m_hWnd, static_cast<int>(id));
  return item && ::IsWindowVisible(item) ? item : nullptr;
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
    const HWND sheet = g_sheet->m_hWnd;
    std::cout << "north=" << BoxOrNone(PageItem(ids::kNorth)) << "\neast=" << BoxOrNone(PageItem(ids::kEast))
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

void ReportLeg(const char* key, double ahead, double right)
{
  std::printf("%s=%.6f,%.6f\n", key, ahead, right);
}

// What the saved file holds: the screed's width and the two legs.
void ReportFile(const CString& path)
{
  CXMLMachineFile saved;
  XMLMachine header;
  // Reading the header makes the machine's element the current one.
  if (!saved.ReadFromFile(path) || !saved.ExtractHeader(header, 0)) {
    std::printf("file=unreadable\n");
    return;
  }
  XMLImplement screed;
  screed.Name = CScreed::StaticIdentifier();
  if (saved.ExtractRecord(screed, 0))
    std::printf("file.width=%.6f\n", screed.Width);
  XMLPropulsion propulsion;
  saved.ExtractRecord(propulsion, 0);
  for (const XMLOffset2D& leg : propulsion.Offsets) {
    if (leg.Name == C2Track::kLeftLeg)
      ReportLeg("file.track1", leg.Ahead, leg.Right);
    else if (leg.Name == C2Track::kRightLeg)
      ReportLeg("file.track2", leg.Ahead, leg.Right);
  }
}

// Runs "Range Pole" of a `Paver` to its end and reports; 0 when the sheet finished.
template <class Paver> int Run(const char* shot, long giveUp, const CString& path)
{
  pavertest::PaverFileSpec layout;
  layout.receivers = {{L"L"}, {L"R"}};
  layout.screedWidth = 4.0;
  auto file = pavertest::PaverFile(layout);
  Paver paver(L"Paver 3", *file);
  paver.UpdateParametersFromXML(*file);
  paver.UseObservedReceivers(*file, CGeoPoint(100.0, 200.0, 12.0), CGeoPoint(100.0, 206.0, 12.0));
  // The width first: a table with extensions keeps its sensors' offsets from its middle.
  paver.Screed()->SetWidth(4.0);
  paver.Screed()->DualCalibrationComplete(2.0, 0.0, 0.5, 2.0, 0.0, -0.5);
  // The machine file the command saves to.
  paver.SaveXML(path, false);
  const size_t saves = paver.saves;

  std::vector<MenuTree> menus;
  paver.GetControlMenuIDs(1000, menus);
  const auto id = static_cast<unsigned>(paver.DualCalibrateMenuId());
  CWnd* dialog = nullptr;
  unsigned message = 0;
  g_sheet = id != 0 && paver.MenuRequest(id, &dialog, nullptr, 0, message)
                ? dynamic_cast<CImplementCalibrateWizard*>(dialog)
                : nullptr;
  if (!g_sheet) {
    std::cout << "end=none" << std::endl;
    return 2;
  }
  if (C2Track* tracks = paver.TwoTrack())
    ReportLeg("start.track2", tracks->RightLeg().ahead, tracks->RightLeg().right);
  std::fflush(stdout);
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

  CScreed& screed = *paver.Screed();
  double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
  screed.GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  std::printf("open=%d\nwidth=%.6f\nleft.above=%.6f\nleft.ahead=%.6f\nleft.right=%.6f\nright.above=%.6f\n"
              "right.right=%.6f\n",
              paver.DualCalibrateWizard() ? 1 : 0, screed.Width(), lA, lH, lR, rA, rR);
  if (C2Track* tracks = paver.TwoTrack()) {
    ReportLeg("track1", tracks->LeftLeg().ahead, tracks->LeftLeg().right);
    ReportLeg("track2", tracks->RightLeg().ahead, tracks->RightLeg().right);
  }
  std::printf("saves=%zu\n", paver.saves - saves);
  ReportFile(path);
  std::fflush(stdout);
  std::cout << "end=" << result << std::endl;
  return result == ID_WIZFINISH ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <machine file> <dual or asphalt>");
  if (giveUp == 0)
    return 2;
  const CString path = platform::FromUtf8(argv[3]);
  // The program's version, which the machine files it writes carry (the asphalt table reads the
  // sensor offsets of a file without a version, or of an older release, in their older form).
  _setHalvexApplicationVersion(L"11.2.0");
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  units->SetLength(length_Meters);
  units->SetDimension(dimension_3D);
  const int status = std::string(argv[4]) == "asphalt"
                         ? Run<Calibrated<CAsphaltPaver>>(argv[1], giveUp, path)
                         : Run<Calibrated<pavertest::TestPaver>>(argv[1], giveUp, path);
  CQuantityUnits::DestroyInstance();
  return status;
}
