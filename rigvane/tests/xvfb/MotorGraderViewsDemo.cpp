// Shows a motor grader in the machine views and turns its blade with the keys, for a test on the
// X server:
//
//   rigvane_motorgraderviewsdemo <screen.png> [give-up-milliseconds]
//
// The grader runs on a receiver at the blade's left, 3.277 m above the blade's edge with no
// offset across or along, the blade 3.658 m wide; it stands level at north 1000, east 2000,
// elevation 100 looking north with its simulator running (the blade keys turn the blade only
// then). Body colour blue, propulsion colour cyan, background black, 30 pixels a metre. Three
// windows of 400 x 300, each centred on the blade's middle edge: the plan (north up, machines
// layer), the profile along the grader (ahead to the right) and the section looking north.
// Every key that reaches the program goes to the grader as the simulation's view hands it on;
// the grader is posed again at the same place with its blade at the rotation sensor's reading,
// as its next position does, and the views drawn again.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels, points as <north>,<east>,<elevation> in grid:
//   middle=<point>         (the blade's middle edge at the start: the windows' centre)
//   origin=<point>         (the machine frame's origin, about which the profile wheels are drawn)
//   blade=<left>;<right>;<rotation degrees>   (the blade's edges now; again after every key)
//   plan=<box>, profile=<box>, section=<box>  (each window drew its frame)
//   keyed=<count>          (keys handed to the grader so far, after the views were redrawn)
//   shot=<path>            (the screen was saved; the window stays up until the file
//                           "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/graders/MotorGrader.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/implement/RotatingBlade.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr double kDemoPi = 3.14159265358979323846;
constexpr double kScale = 30.0;

std::unique_ptr<CXMLMachineFile> DemoFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CMotorGrader::StaticIdentifier();
  header.Name = L"Grader";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorInput = L"None";
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = L"Implement Left";
  header.CurrentControlType = L"None";
  file->CreateHeader(header);
  XMLImplement blade;
  blade.Name = L"Blade";
  blade.Type = CRotatingBlade::StaticIdentifier();
  blade.Width = 3.658;
  XMLOffset3D antenna;
  antenna.Name = L"Implement Left";
  antenna.Above = 3.277;
  blade.PointsOfInterest.push_back(antenna);
  file->CreateRecord(blade);
  return file;
}

std::string Point(CGeoPoint p)
{
  char text[96];
  std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", p.Northing(), p.Easting(), p.Elevation());
  return text;
}

// The grader with its simulator running, as the program's simulator start leaves it.
class DemoGrader : public CMotorGrader {
public:
  using CMotorGrader::CMotorGrader;
  using CMachine::SetSimulatorActive;
};

class CGraderDemoFrame : public CFrameWnd {
public:
  CGraderDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)))
      return false;
    m_file = DemoFile();
    m_grader = std::make_unique<DemoGrader>(L"Grader", *m_file);
    m_grader->UpdateParametersFromXML(*m_file);
    m_grader->SetBodyColor(RGB(0, 0, 255));
    m_grader->SetPropulsionColor(RGB(0, 255, 255));
    m_grader->SetSimulatorActive(true);
    if (!m_grader->Blade() || !m_grader->BladeRotationSensor())
      return false;
    m_grader->BladeRotationSensor()->SetSimulatorMode(true);
    m_grader->BladeRotationSensor()->SetRotationValid(true);
    m_grader->BladeRotationSensor()->NewRotation(0.0);
    Pose();
    m_grader->Blade()->MidEdge(m_middle, true);
    std::cout << "middle=" << Point(m_middle) << std::endl;
    CGeoPoint origin(0.0, 0.0, 0.0);
    origin.GridTransform(m_grader->Body());
    std::cout << "origin=" << Point(origin) << std::endl;
    ReportBlade();

    // A level design well below the grader.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 90.0}, kDemoPi / 2, 0.0, 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(
        m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);

    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 100))
      return false;
    m_section->SetMapBkColor(RGB(0, 0, 0));
    m_section->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 101))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 340, 420, 640), this, 102))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_grader.get());
    SetViews();
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }

  // A key the program took: to the grader, the grader posed again, the views drawn again.
  void Key(UINT key)
  {
    if (!m_grader || !m_plan)
      return;
    m_grader->KeyPressed(static_cast<unsigned char>(key));
    Pose();
    ReportBlade();
    SetViews();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "keyed=" << ++m_keys << std::endl;
  }

protected:
  void OnTimer(UINT_PTR id)
  {
    if (id == demo::kGiveUpTimer || (saved && demo::Released(m_shotPath))) {
      KillTimer(demo::kWatchTimer);
      KillTimer(demo::kGiveUpTimer);
      DestroyWindow();
      ::PostQuitMessage(0);
      return;
    }
    if (saved || m_section->DrawingThread().FrameCount() < 1 || m_profile->DrawingThread().FrameCount() < 1)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    m_plan->SetView(m_middle.Easting(), m_middle.Northing(), 0.0, kScale, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "section=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    std::cout << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    std::cout << "plan=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  // The grader at its place, its blade turned by the rotation sensor's reading as a position
  // pass turns it (the blade's heading the machine's less the rotation).
  void Pose()
  {
    CGeoPoint antenna(1000.0, 2000.0, 100.0);
    double rotation = 0.0;
    m_grader->BladeRotationSensor()->GetRotation(rotation);
    m_grader->UpdatePosition(antenna, 0.0, rotation, 0.0, 0.0);
  }
  void ReportBlade()
  {
    CGeoPoint left, right;
    m_grader->Blade()->LeftEdge(left, true, false);
    m_grader->Blade()->RightEdge(right, true, false);
    double rotation = 0.0;
    m_grader->BladeRotationSensor()->GetRotation(rotation);
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.2f", std::remainder(rotation, 2 * kDemoPi) * 180.0 / kDemoPi);
    std::cout << "blade=" << Point(left) << ";" << Point(right) << ";" << degrees << std::endl;
  }
  // Each window about the blade's middle edge at the start; a new view time lets the section and
  // the profile take it.
  void SetViews()
  {
    m_clock += VIEW_REQUEST_PERIOD;
    m_section->SetView(m_grader.get(), m_middle, 0.0, 0.0, kScale, 0);
    m_profile->SetView(m_grader.get(), m_middle, 0.0, 0.0, kScale, 0);
    m_plan->SetView(m_middle.Easting(), m_middle.Northing(), 0.0, kScale, planwnd_LayerMachines);
  }
  static void Close(CWnd* window)
  {
    if (window && ::IsWindow(window->GetSafeHwnd()))
      window->DestroyWindow();
    delete window;
  }

  std::string m_shotPath;
  UINT m_giveUp;
  std::atomic<std::uint64_t> m_clock{1000};
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<DemoGrader> m_grader;
  CGeoPoint m_middle;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  CSectionWnd* m_section = nullptr;
  CProfileWnd* m_profile = nullptr;
  CPlanWnd* m_plan = nullptr;
  int m_keys = 0;

public:
  ~CGraderDemoFrame() override
  {
    Close(m_section);
    Close(m_profile);
    Close(m_plan);
    if (m_grader)
      m_grader->SetSimulatorActive(false);
  }
};

BEGIN_MESSAGE_MAP(CGraderDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CGraderDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Whichever window has the focus, a key goes to the grader, as the simulation's view does.
    if (msg.message == WM_KEYDOWN) {
      frame.Key(static_cast<UINT>(msg.wParam));
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
