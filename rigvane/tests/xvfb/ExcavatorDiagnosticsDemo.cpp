// Runs one of the excavator's diagnostics tabs in a host window over an excavator that drives on
// its own GNSS simulator under its event thread, with attitude sensors standing in for the sensor
// hub's, and reports for a driver on the X server what the tab shows as its own timer refreshes it:
//
//   rigvane_excavatordiagnosticsdemo <screen.png> <give-up-milliseconds> <tab> <period-milliseconds>
//
// <tab>: "excavator" (the excavator tab with a body sensor whose combined read fails, a boom
// sensor that reads, no others), "bare" (the excavator tab without sensors), "joint",
// "interface" (the machine interface's tab), "calibration", "receiver" (the machine
// interface's receiver tab over the excavator's simulated receiver) or "kordel" (the control
// box's dozer data tab over a control box emulated on loopback UDP, with the simulated
// receiver). <period-milliseconds>: the tab's refresh period.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   newmodelbox=<box>         (kordel: the receiver's new-model check box), then
//   fieldbox=<box>, secondbox=<box>   (the first two fields the tab reports), then
//   box=<box>                 (the tab is up: its window)
//   period=<ms>               (the period the tab's timer runs at)
//   f<control id>=<text>      (what a field shows: first shown, then each change)
//   check<control id>=<0|1>   (a check box: first shown, then each change)
//   keyed=<n>                 (the program took its n-th key: a simulator key to the excavator)
//   sent13736=<word>          (kordel: the box sent dozer data whose word at 10 is that, once at
//                              the start and again at each key)
//   newmodel=<0|1>            (kordel: the receiver's new-model switch, first and each change)
//   north=<northing>          (the simulated receiver's northing, each metre it drives)
//   shot=<path>, end=<status> (the screen was saved once the test released the demo, or gave up)
// The excavator drives north. A key press goes to the excavator as the simulation's view hands it
// over: F2 raises the arm 5 degrees at the boom.
// The framework first: the demo support's dialog helpers need its window calls.
#include "platform/mfc/Afx.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/gui/Display.h"
#include "project/SiteParameters.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/ExcavatorCalibrationDiagnosticsDlg.h"
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"
#include "rigvane/excavators/KomatsuDiagnosticsDlg.h"
#include "rigvane/excavators/KomatsuKordelDiagnosticsDlg.h"
#include "rigvane/tests/support/FakeHubSensors.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The fields each tab reports.
std::vector<UINT> Fields(const std::string& tab)
{
  using Tab = CExcavatorDiagnosticsDlg;
  using Calibration = CExcavatorCalibrationDiagnosticsDlg;
  if (tab == "excavator" || tab == "bare")
    return {Tab::kOrientation, Tab::kBodyPitch,  Tab::kBodyRoll,   Tab::kBoomPitch,
            Tab::kBoomRoll,    Tab::kBoomJoint,  Tab::kStickJoint, Tab::kBucketJoint,
            Tab::kTiltJoint,   Tab::kStickPitch, Tab::kLaserRaw,   Tab::kLaserPlumb};
  if (tab == "joint") {
    std::vector<UINT> ids;
    for (const auto& point : CExcavatorJointDiagnosticsDlg::kPoints)
      ids.insert(ids.end(), point.begin(), point.end());
    ids.insert(ids.end(), CExcavatorJointDiagnosticsDlg::kAngles.begin(),
               CExcavatorJointDiagnosticsDlg::kAngles.end());
    return ids;
  }
  if (tab == "interface") {
    std::vector<UINT> ids = {CExcavatorKomatsuDiagnosticsDlg::kHeading};
    ids.insert(ids.end(), CExcavatorKomatsuDiagnosticsDlg::kAngles.begin(),
               CExcavatorKomatsuDiagnosticsDlg::kAngles.end());
    ids.insert(ids.end(), CExcavatorKomatsuDiagnosticsDlg::kDistances.begin(),
               CExcavatorKomatsuDiagnosticsDlg::kDistances.end());
    return ids;
  }
  if (tab == "calibration")
    return {Calibration::kDistances.begin(), Calibration::kDistances.end()};
  if (tab == "receiver")
    return {CKomatsuDiagnosticsDlg::kTableIndex, CKomatsuDiagnosticsDlg::kTableValue,
            CKomatsuDiagnosticsDlg::kErrorCode,  CKomatsuDiagnosticsDlg::kErrorText,
            CKomatsuDiagnosticsDlg::kBody[0],    CKomatsuDiagnosticsDlg::kReals[0]};
  if (tab == "kordel")
    return {CKomatsuKordelDiagnosticsDlg::kWhole[0], CKomatsuKordelDiagnosticsDlg::kHundredths[0]};
  return {};
}

std::vector<UINT> Checks(const std::string& tab)
{
  if (tab == "interface")
    return {CExcavatorKomatsuDiagnosticsDlg::kSecondCheck};
  if (tab == "kordel")
    return {CKomatsuKordelDiagnosticsDlg::kKeptCheck, CKomatsuKordelDiagnosticsDlg::kNewModel};
  return {};
}

// The excavator made from the file as the factory makes it, its simulation switched on as the
// program's simulator menu does.
class DemoExcavator : public CExcavator {
public:
  explicit DemoExcavator(CXMLMachineFile& file) : CExcavator(L"Digger", file)
  {
    UpdateParametersFromXML(file);
  }
  void Simulate() { SetSimulatorActive(true); }
};

// An excavator on two antennas on its body with a 1.5 m bucket.
void FillFile(CXMLMachineFile& file)
{
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Digger";
  header.Type = L"Excavator";
  file.CreateHeader(header);
  XMLGPS gps;
  gps.Name = L"Body";
  file.CreateRecord(gps);
  XMLExcavator excavator;
  excavator.MainOffsetAhead = -1.0;
  excavator.MainOffsetRight = -1.0;
  excavator.MainOffsetAbove = 2.0;
  excavator.AuxOffsetAhead = -1.0;
  excavator.AuxOffsetRight = 1.0;
  excavator.AuxOffsetAbove = 2.0;
  excavator.BoomLength = 5.0;
  excavator.StickLength = 3.0;
  excavator.BoomSensorPitchOffset = 0.01;
  excavator.BodySensorPitchOffset = 0.02;
  XMLExcavatorAttachment bucket;
  bucket.Name = L"Ditch";
  bucket.Length = 1.5;
  bucket.Width = 1.0;
  bucket.UpdateCalculatedValues();
  excavator.Attachments = {bucket};
  excavator.CurrentBucket = L"Ditch";
  file.CreateRecord(excavator);
}

// The site's calibration: one point, so that the simulator's local positions have a place on the
// earth.
void Localize(jp_Calvoro::CStdTransform& transform)
{
  morvath_CalibrationPoint point{};
  std::wcsncpy(point.name, L"Base", 32);
  point.wgs84 = {47.37 * std::numbers::pi / 180.0, 8.54 * std::numbers::pi / 180.0, 450.0};
  point.local = {1000.0, 2000.0, 30.0};
  point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.hResidual = point.vResidual = GEO_UNSET;
  point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
  morvath_Error error{};
  transform.AddPoint(&point, &error);
  transform.SetDefaultScaleAndRotation(1.0, 0.0);
  CSiteParameters::Instance()->SetLocalization(transform);
}

struct Watch {
  CWnd* tab = nullptr;
  CGPSSimulator* simulator = nullptr;
  bool kordel = false;
  int newModel = -1;
  std::vector<UINT> fields, checks;
  std::map<UINT, std::string> shown;
  std::map<UINT, int> checked;
  bool reported = false;
  double lastNorth = -1e300;
};
Watch g_watch;

void CALLBACK OnWatch(HWND, UINT, UINT_PTR, DWORD)
{
  Watch& w = g_watch;
  if (!w.tab || !w.tab->GetSafeHwnd())
    return;
  if (!w.reported && ::IsWindowVisible(w.tab->m_hWnd)) {
    w.reported = true;
    if (w.kordel)
      std::cout << "newmodelbox="
                << demo::Box(
                       ::GetDlgItem(w.tab->m_hWnd, static_cast<int>(CKomatsuKordelDiagnosticsDlg::kNewModel)))
                << std::endl;
    std::cout << "fieldbox=" << demo::Box(::GetDlgItem(w.tab->m_hWnd, static_cast<int>(w.fields[0]))) << std::endl;
    std::cout << "secondbox=" << demo::Box(::GetDlgItem(w.tab->m_hWnd, static_cast<int>(w.fields[1]))) << std::endl;
    std::cout << "box=" << demo::Box(w.tab->m_hWnd) << std::endl;
  }
  for (UINT id : w.fields) {
    CString text;
    w.tab->GetDlgItemText(static_cast<int>(id), text);
    const std::string now = platform::ToUtf8(text);
    const auto found = w.shown.find(id);
    if (found == w.shown.end() || found->second != now) {
      w.shown[id] = now;
      std::cout << "f" << id << "=" << now << std::endl;
    }
  }
  for (UINT id : w.checks) {
    const int now = w.tab->IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED ? 1 : 0;
    const auto found = w.checked.find(id);
    if (found == w.checked.end() || found->second != now) {
      w.checked[id] = now;
      std::cout << "check" << id << "=" << now << std::endl;
    }
  }
  if (w.kordel && w.simulator && int(w.simulator->KFNewModel()) != w.newModel) {
    w.newModel = w.simulator->KFNewModel() ? 1 : 0;
    std::cout << "newmodel=" << w.newModel << std::endl;
  }
  if (w.simulator) {
    CGeoPoint at;
    if (w.simulator->GetPosition(at) && std::fabs(at.Northing() - w.lastNorth) >= 1.0) {
      w.lastNorth = at.Northing();
      std::cout << "north=" << at.Northing() << std::endl;
    }
  }
}

// The box's advanced dozer data with `n` in the byte that makes the word at 10; what it says.
void SendDozerData(kordeltest::Rig& rig, std::uint8_t n)
{
  std::vector<std::uint8_t> data(70);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i);
  data[12] = n;
  data[13] = 0;
  kordel_AdvDozerData sent;
  kordel::DecodeAdvDozerData(data, sent);
  rig.link->Push(kordel::Frame(kordel::PACKET_AdvDozerData, data));
  std::cout << "sent13736=" << sent.Word(10) << std::endl;
}

bool g_released = false;
std::string g_shot;
void CALLBACK OnRelease(HWND, UINT, UINT_PTR, DWORD)
{
  if (demo::Released(g_shot)) {
    g_released = true;
    ::PostQuitMessage(0);
  }
}

void CALLBACK OnGiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = argc == 5 ? std::strtol(argv[2], nullptr, 10) : 0;
  const long period = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
  const std::string which = argc == 5 ? argv[3] : "";
  if (giveUp < 1 || giveUp > 600000 || period < 1 || period > 60000 || Fields(which).empty()) {
    std::cerr << "usage: " << argv[0]
              << " <screen.png> <give-up-milliseconds> "
                 "<excavator|bare|joint|interface|calibration|receiver|kordel> <period-milliseconds>\n";
    return 2;
  }
  g_shot = argv[1];
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  jp_Calvoro::CStdTransform localization;
  Localize(localization);
  int status = 1;
  {
    CXMLMachineFile file;
    FillFile(file);
    auto machine = std::make_unique<DemoExcavator>(file);
    // Its own simulator, a position every 20 ms, passes as soon as one comes.
    GPSSimulatorSeams seams;
    seams.TickMs = 20;
    machine->SetSimulatorSeams(seams);
    MachineEventTiming timing;
    timing.IdleTimeout = 20;
    timing.SimulatorTimeout = 20;
    machine->SetEventTiming(timing);
    if (!machine->StartSimulator()) {
      std::cerr << "the simulator did not start\n";
      return 1;
    }
    auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
    if (!simulator) {
      std::cerr << "no simulated receiver\n";
      return 1;
    }
    machine->Simulate();
    simulator->SetSteadyElevation(true);
    CGeoPoint start(1000.0, 2000.0, 30.0);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimulatorVelocity(1.0);
    machine->UpdateArmAngles(0.4, 0.0, -0.8, -1.6, 0.0);
    machine->OpenComms();

    // The sensor hub's stand-ins: the body's combined read fails (its pitch is not valid), the
    // boom's reads.
    rigvanetest::FakeTiltSensor body, boom;
    body.Set(0.05f, 0.03f, true, false, true);
    boom.Set(0.3f, -0.1f);

    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                  560, nullptr, nullptr, nullptr, nullptr);
    // The control box, emulated on loopback UDP (the kordel tab's).
    kordeltest::Rig rig;
    std::unique_ptr<CExcavatorRefreshedTab> tab;
    UINT templateId = 0;
    if (which == "excavator") {
      tab = std::make_unique<CExcavatorDiagnosticsDlg>(
          machine.get(),
          std::array<vendrak::CAttitudeSensor*, CExcavatorDiagnosticsDlg::kRoles>{&body, &boom}, nullptr);
      templateId = CExcavatorDiagnosticsDlg::IDD;
    } else if (which == "bare") {
      tab = std::make_unique<CExcavatorDiagnosticsDlg>(machine.get(),
                                                       std::array<vendrak::CAttitudeSensor*, 6>{}, nullptr);
      templateId = CExcavatorDiagnosticsDlg::IDD;
    } else if (which == "joint") {
      tab = std::make_unique<CExcavatorJointDiagnosticsDlg>(machine.get(), nullptr);
      templateId = CExcavatorJointDiagnosticsDlg::IDD;
    } else if (which == "interface") {
      tab = std::make_unique<CExcavatorKomatsuDiagnosticsDlg>(machine.get(), nullptr);
      templateId = CExcavatorKomatsuDiagnosticsDlg::IDD;
    } else if (which == "calibration") {
      auto calibration = std::make_unique<CExcavatorCalibrationDiagnosticsDlg>(machine.get(), nullptr);
      calibration->SetSlewForTest(false);
      tab = std::move(calibration);
      templateId = CExcavatorCalibrationDiagnosticsDlg::IDD;
    } else if (which == "receiver") {
      tab = std::make_unique<CKomatsuDiagnosticsDlg>(simulator, nullptr);
      templateId = CKomatsuDiagnosticsDlg::IDD;
    } else {
      if (!rig.Open()) {
        std::cerr << "the control box emulator did not answer\n";
        return 1;
      }
      tab = std::make_unique<CKomatsuKordelDiagnosticsDlg>(&rig.driver, simulator, true, nullptr);
      templateId = CKomatsuKordelDiagnosticsDlg::IDD;
    }
    tab->SetRefreshPeriod(static_cast<UINT>(period));
    if (host && tab->Create(templateId, CWnd::FromHandle(host))) {
      tab->ShowWindow(SW_SHOW);
      std::cout << "period=" << tab->RefreshPeriod() << std::endl;
      g_watch.tab = tab.get();
      g_watch.simulator = simulator;
      g_watch.kordel = which == "kordel";
      g_watch.fields = Fields(which);
      g_watch.checks = Checks(which);
      const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, OnWatch);
      const UINT_PTR releaseTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, OnRelease);
      const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), OnGiveUp);
      int keys = 0;
      if (which == "kordel")
        SendDozerData(rig, 0);
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Whichever window has the focus, a key goes to the excavator, as the simulation's view
        // hands it over.
        if (msg.message == WM_KEYDOWN) {
          if (machine->KeyPressed(static_cast<unsigned char>(msg.wParam))) {
            std::cout << "keyed=" << ++keys << std::endl;
            if (which == "kordel")
              SendDozerData(rig, static_cast<std::uint8_t>(10 * keys));
          }
          continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      status = static_cast<int>(msg.wParam);
      ::KillTimer(nullptr, watchTimer);
      ::KillTimer(nullptr, releaseTimer);
      ::KillTimer(nullptr, endTimer);
      if (platform::gui::SaveScreenPng(g_shot.c_str()))
        std::cout << "shot=" << g_shot << std::endl;
      g_watch = Watch{};
      tab->DestroyWindow();
    }
    tab.reset();
    rig.driver.CloseComms();
    if (host)
      ::DestroyWindow(host);
    machine->ShutDownEventThread(false);
    machine.reset();
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
