// Drives a snow groomer on its simulator over a plane design TIN and shows it in the machine
// views, for a test on the X server:
//
//   rigvane_snowgroomersimdemo <screen.png> [give-up-milliseconds]
//
// The groomer is the reference machine of its outlines (3.6 m wide, the boom pivot 2.069 m ahead,
// the antenna on the centre line 2.9 m above the ground), blade primary, body colour blue,
// propulsion colour cyan. Its simulator starts at north 1000, east 2000, heading north, on a
// design rising 0.02 a metre northwards through elevation 28 at north 1000; the simulator's ticks
// come from a clock the program steps, and the event thread's passes follow them. Once the passes
// have settled (two in turn leave one pose) with the snow height at the blade equal to the design
// less the blade's point, the views open at 20 pixels a metre, black:
//   - plan (400 x 300, north up, machines layer) centred on the simulator's start (1000, 2000);
//   - profile (400 x 300) along north centred on (1000, 2000, 30);
//   - section (400 x 300) looking north centred on the blade's middle.
//
// One "key=value" line each on standard output, points as <north>,<east>,<elevation> in grid,
// boxes as <left>,<top>,<right>,<bottom> in screen pixels:
//   passes=<the simulator ticks it took>
//   antenna=<point>   (the body frame's origin, where the pass put the antenna)
//   blade=<left edge>;<right edge>;<middle>;<height>;<scoop width>   (the blade as the pass left it)
//   boom=<pivot>;<tip>                (the boom's ends in grid)
//   snow=<the snow height at the blade>;<the design less the blade's primary point>
//   plan=<box>  profile=<box>  section=<box>   (each window drew its frame)
//   shot=<path>      (the screen was saved; the window stays up until "<screen.png>.release"
//                     appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implements/SnowPlough.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/SnowGroomerDemoSupport.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using groomerdemo::Number;
using groomerdemo::Point;

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 20.0;
constexpr double kStartNorth = 1000.0, kStartEast = 2000.0;
constexpr double kGrade = 0.02;
constexpr int kMostPasses = 50;

double DesignElevation(double north)
{
  return 28.0 + kGrade * (north - kStartNorth);
}

// The groomer with what the views are checked against, read under the lock its passes hold.
class CDemoGroomer : public CSnowGroomer {
public:
  using CSnowGroomer::CSnowGroomer;
  struct Pose {
    CGeoPoint antenna, left, right, middle, primary, pivot, tip;
    double snow = 0.0;
  };
  // Everything under one hold of the lock, so that it all comes from one pass.
  Pose LockedPose()
  {
    CSingleLock hold(&m_machineLock, TRUE);
    Pose pose;
    pose.antenna = Grid(geo_nee{0.0, 0.0, 0.0});
    m_blade->LeftEdge(pose.left, true, false);
    m_blade->RightEdge(pose.right, true, false);
    m_blade->MidEdge(pose.middle, true);
    m_blade->GetPrimaryPOI(pose.primary, true);
    pose.snow = LeftCutFill();
    Kinematics k = GetKinematics();
    pose.pivot = Grid(geo_nee{k.boomPivot.Northing(), k.boomPivot.Easting(), k.boomPivot.Elevation()});
    pose.tip = Grid(geo_nee{k.boomTip.Northing(), k.boomTip.Easting(), k.boomTip.Elevation()});
    return pose;
  }

private:
  CGeoPoint Grid(geo_nee p)
  {
    Body().Transform(p);
    return CGeoPoint(p.north, p.east, p.elev);
  }
};

class CSimulatorDemoFrame : public CFrameWnd {
public:
  CSimulatorDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)))
      return false;
    // A site calibrated on one point at the start, under control, so that the simulator's
    // positions are valid and the passes work out the snow height.
    morvath_CalibrationPoint point{};
    std::wcsncpy(point.name, L"Base", 32);
    point.wgs84 = {47.37 * kPi / 180.0, 8.54 * kPi / 180.0, 450.0};
    point.local = {kStartNorth, kStartEast, 30.0};
    point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    point.hResidual = point.vResidual = GEO_UNSET;
    point.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    morvath_Error error{};
    m_localization.AddPoint(&point, &error);
    m_localization.SetDefaultScaleAndRotation(1.0, 0.0);
    CSiteParameters::Instance()->SetLocalization(m_localization);
    CSiteParameters::Instance()->SetControlFlag(true);
    m_file = groomerdemo::ReferenceGroomerFile(L"");
    m_groomer = std::make_unique<CDemoGroomer>(L"Groomer", *m_file);
    m_groomer->UpdateParametersFromXML(*m_file);
    m_groomer->SetBodyColor(RGB(0, 0, 255));
    m_groomer->SetPropulsionColor(RGB(0, 255, 255));

    // The design: a plane TIN rising northwards, 200 m around the start.
    auto* tin = new CGeoTIN;
    std::vector<geo_nee> points;
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        const double n = kStartNorth - 200.0 + 100.0 * i, e = kStartEast - 200.0 + 100.0 * j;
        points.push_back(geo_nee{n, e, DesignElevation(n)});
      }
    tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error tinError = geotin_NoError;
    if (tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &tinError) != 1) {
      delete tin;
      return false;
    }
    m_design = std::make_unique<CGeoSurface>(tin, geosurf_TIN);
    m_viewIterator = std::make_unique<CGeoSurfaceIterator>(
        m_design.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);

    // The passes come from the simulator's ticks only, which this program steps.
    MachineEventTiming timing;
    timing.IdleTimeout = timing.SimulatorTimeout = timing.FastTimeout = 600000;
    m_groomer->SetEventTiming(timing);
    GPSSimulatorSeams seams;
    seams.Clock = &m_simulatorClock;
    m_groomer->SetSimulatorSeams(seams);
    if (!m_groomer->StartSimulator())
      return false;
    m_simulator = dynamic_cast<CGPSSimulator*>(m_groomer->PrimarySensor());
    if (!m_simulator)
      return false;
    m_groomer->SetElevationSurface(m_design.get(), false);
    m_simulator->SetSteadyElevation(true);
    m_simulator->SetSimulatorHeightOffset(0.0);
    m_simulator->AdjustSimulatorHeadingAbs(0.0);
    CGeoPoint start(kStartNorth, kStartEast, 30.0);
    m_simulator->ChangeSimulatorPos(start);
    m_groomer->OpenComms();
    if (!m_simulatorClock.AwaitWaits(1))
      return false;
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }

  void Stop()
  {
    if (m_groomer) {
      m_groomer->ShutDownEventThread(false);
      if (m_simulator)
        m_simulator->CloseComms();
      m_groomer->SetElevationSurface(nullptr, false);
    }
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
    if (saved)
      return;
    if (!m_plan) {
      Drive();
      return;
    }
    if (m_section->DrawingThread().FrameCount() < 1 || m_profile->DrawingThread().FrameCount() < 1)
      return;
    m_plan->SetView(kStartEast, kStartNorth, 0.0, kScale, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "plan=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
    std::cout << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    std::cout << "section=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  // One tick of the simulator and the pass it causes; once the pass has put the machine on the
  // design, the pose is reported and the views open on it.
  void Drive()
  {
    if (m_passes >= kMostPasses)
      return;
    ++m_passes;
    if (!m_simulatorClock.Cycle())
      return;
    CDemoGroomer::Pose pose = m_groomer->LockedPose();
    const double closedForm = DesignElevation(pose.primary.Northing()) - pose.primary.Elevation();
    // The simulator holds the machine still on the design: once a pass leaves the pose the last
    // one left, the event thread has handled every position the ticks gave.
    const bool settled = m_passes > 1 && pose.antenna.Northing() == m_last.antenna.Northing() &&
                         pose.antenna.Easting() == m_last.antenna.Easting() &&
                         pose.antenna.Elevation() == m_last.antenna.Elevation() &&
                         pose.tip.Elevation() == m_last.tip.Elevation();
    m_last = pose;
    if (!settled || pose.snow == GEO_UNSET || std::fabs(pose.snow - closedForm) > 1e-6)
      return;
    CSnowPlough* blade = m_groomer->Blade();
    std::cout << "passes=" << m_passes << std::endl;
    std::cout << "antenna=" << Point(pose.antenna) << std::endl;
    std::cout << "blade=" << Point(pose.left) << ";" << Point(pose.right) << ";" << Point(pose.middle) << ";"
              << Number(blade->Height(), 6) << ";" << Number(blade->ScoopWidth(), 6) << std::endl;
    std::cout << "boom=" << Point(pose.pivot) << ";" << Point(pose.tip) << std::endl;
    std::cout << "snow=" << Number(pose.snow, 6) << ";" << Number(closedForm, 6) << std::endl;
    OpenViews(pose);
  }
  void OpenViews(CDemoGroomer::Pose& pose)
  {
    m_clock += VIEW_REQUEST_PERIOD;
    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 100))
      return;
    m_section->SetMapBkColor(RGB(0, 0, 0));
    m_section->SetSurfaceData(m_design.get(), m_viewIterator.get());
    m_section->SetView(m_groomer.get(), pose.middle, 0.0, 0.0, kScale, 0);

    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 101))
      return;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_design.get(), m_viewIterator.get());
    CGeoPoint profileCentre(kStartNorth, kStartEast, 30.0);
    m_profile->SetView(m_groomer.get(), profileCentre, 0.0, 0.0, kScale, 0);

    auto* plan = new CPlanWnd;
    if (!plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 340, 420, 640), this, 102)) {
      delete plan;
      return;
    }
    plan->SetMapBkColor(RGB(0, 0, 0));
    plan->SetMachine(m_groomer.get());
    plan->SetView(kStartEast, kStartNorth, 0.0, kScale, planwnd_LayerMachines);
    m_plan = plan;
  }
  static void Close(CWnd* window)
  {
    if (window && ::IsWindow(window->GetSafeHwnd()))
      window->DestroyWindow();
    delete window;
  }

  std::string m_shotPath;
  UINT m_giveUp;
  int m_passes = 0;
  CDemoGroomer::Pose m_last;
  std::atomic<std::uint64_t> m_clock{1000};
  jp_Calvoro::CStdTransform m_localization;
  dovreltest::SteppedClock m_simulatorClock;
  std::unique_ptr<CXMLMachineFile> m_file;
  std::unique_ptr<CGeoSurface> m_design;
  std::unique_ptr<CGeoSurfaceIterator> m_viewIterator;
  std::unique_ptr<CDemoGroomer> m_groomer;
  CGPSSimulator* m_simulator = nullptr;
  CSectionWnd* m_section = nullptr;
  CProfileWnd* m_profile = nullptr;
  CPlanWnd* m_plan = nullptr;

public:
  ~CSimulatorDemoFrame() override
  {
    Close(m_section);
    Close(m_profile);
    Close(m_plan);
    Stop();
  }
};

BEGIN_MESSAGE_MAP(CSimulatorDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CSimulatorDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start()) {
    frame.Stop();
    return 1;
  }
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
