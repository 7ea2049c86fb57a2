// Shows wheel loaders in the machine views and reports, for a test on the X server:
//
//   rigvane_wheelloaderviewsdemo <screen.png> [give-up-milliseconds]
//
// Each loader has its main antenna 2.0 m above and 1.5 m behind the boom pivot on the centre line,
// the record's 2.0 m boom, a 5.0 m body 2.5 m wide, a 1.0 m bucket 3.0 m wide, and stands level at
// elevation 100 looking north with boom and bucket level; body colour blue, propulsion colour
// cyan, background black, 20 pixels a metre. Every window is centred on its loader's antenna but
// the section, which is centred on the middle of the bucket's cutting edge.
//   - "wheels" at north 1000, east 2000: `PivotHeight` 0 (wheel radius 0.6 m), a fixed bucket, no
//     hub sensors: plan, profile and section windows.
//   - "simulator" at north 2000, east 3000: in the simulator, a tilting bucket, all four hub
//     sensors (body, boom, bucket, tilt) present and offline: plan and profile windows.
//   - "tilt" at north 3000, east 4000: a fixed bucket, only the tilt sensor present, offline:
//     plan and profile windows.
//   - "upright" at north 5000, east 6000: a fixed bucket standing at a right angle (bucket angle
//     pi/2), its bucket inclinometer present and offline: a plan window.
//   - "arm" at north 4000, east 5000: a fixed bucket, boom 0.35 rad up as its online boom
//     inclinometer reads it, bucket 0.45 rad down: a profile window. Once the screen is saved and
//     the file "<screen.png>.offline" appears, the boom inclinometer goes offline and the profile
//     is drawn again ("offline=1").
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   wheelsplan=, wheelsprofile=, wheelssection=, simplan=, simprofile=, tiltplan=, tiltprofile=,
//   armprofile=, uprightplan=
//   armpivot=, armtip=, armedge=<ahead>,<up>   (the arm loader's boom pivot, boom tip and cutting
//                                  edge's middle from its antenna)
//   radius=<metres>               (the wheels loader's wheel radius)
//   pivot=<ahead>,<up>            (the boom pivot from the antenna)
//   edge=<left east>,<right east>,<up>   (the wheels loader's cutting edge from the edge middle and
//                                  the antenna)
//   shot=<path>                   (the screen was saved; the window stays up until the file
//                                  "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/tests/smallmachines/WheelLoaderFixtures.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace loadertest;

constexpr double kDemoPi = 3.14159265358979323846;
constexpr double kScale = 20.0;
constexpr int kWidth = 380, kHeight = 240;

std::string Numbers(std::initializer_list<double> values)
{
  std::string text;
  for (double value : values) {
    char item[32];
    std::snprintf(item, sizeof item, "%s%.4f", text.empty() ? "" : ",", value);
    text += item;
  }
  return text;
}

// A loader of the demo with the hub sensors it was given (offline ones of its own).
struct DemoLoader {
  std::unique_ptr<OwningLoader> loader;
  std::vector<std::unique_ptr<ScriptedInclinometer>> sensors;
  CGeoPoint antenna;

  ScriptedInclinometer* Offline()
  {
    sensors.push_back(std::make_unique<ScriptedInclinometer>());
    sensors.back()->online = false;
    return sensors.back().get();
  }
};

class CLoaderDemoFrame : public CFrameWnd {
public:
  CLoaderDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 790)))
      return false;
    XMLWheelLoader flat;
    flat.PivotHeight = 0.0;
    m_wheels = Make(CGeoPoint(1000.0, 2000.0, 100.0), {Bucket(L"Fixed", 1.0, 3.0)}, flat);
    m_simulator = Make(CGeoPoint(2000.0, 3000.0, 100.0), {Bucket(L"Tilting", 1.0, 3.0, 0.0, 1, 0.2)}, {});
    m_simulator.loader->UseSensors(m_simulator.Offline(), m_simulator.Offline(), m_simulator.Offline(),
                                   m_simulator.Offline());
    m_simulator.loader->SetSimulator(true);
    m_tilt = Make(CGeoPoint(3000.0, 4000.0, 100.0), {Bucket(L"Fixed", 1.0, 3.0)}, {});
    m_tilt.loader->UseSensors(nullptr, nullptr, nullptr, m_tilt.Offline());
    m_upright = Make(CGeoPoint(5000.0, 6000.0, 100.0), {Bucket(L"Fixed", 1.0, 3.0)}, {});
    m_upright.loader->UseSensors(nullptr, nullptr, m_upright.Offline());
    m_upright.loader->UpdateArmAngles(0.0, kDemoPi / 2, 0.0, 0.0, 0.0);
    m_upright.loader->UpdatePosition(m_upright.antenna, 0.0, 0.0, 0.0, 0.0);
    m_arm = Make(CGeoPoint(4000.0, 5000.0, 100.0), {Bucket(L"Fixed", 1.0, 3.0)}, {});
    m_boomSensor = m_arm.Offline();
    m_boomSensor->online = true;
    m_boomSensor->Set(0.35f, 0.0f);
    m_arm.loader->UseSensors(nullptr, m_boomSensor, nullptr);
    m_arm.loader->UpdateArmAngles(0.0, -0.45, 0.0, 0.0, 0.0);
    m_arm.loader->UpdatePosition(m_arm.antenna, 0.0, 0.0, 0.0, 0.0);
    for (const auto& [key, which] : {std::pair{"armpivot", CWheelLoader::kBoomPivot},
                                     std::pair{"armtip", CWheelLoader::kBoomTip},
                                     std::pair{"armedge", CWheelLoader::kEdgeCentre}}) {
      CGeoPoint p = m_arm.loader->BodyFramePoint(which);
      std::cout << key << "=" << Numbers({p.Northing(), p.Elevation()}) << std::endl;
    }

    CGeoPoint left, right, middle;
    CLoaderBucket* bucket = m_wheels.loader->Bucket();
    if (!bucket)
      return false;
    bucket->LeftEdge(left, true, false);
    bucket->RightEdge(right, true, false);
    bucket->MidEdge(middle, true);
    m_edgeMiddle = middle;
    CGeoPoint pivot = m_wheels.loader->BodyFramePoint(CWheelLoader::kBoomPivot);
    std::cout << "radius=" << Numbers({m_wheels.loader->WheelRadius()}) << std::endl;
    std::cout << "pivot=" << Numbers({pivot.Northing(), pivot.Elevation()}) << std::endl;
    std::cout << "edge="
              << Numbers({left.Easting() - middle.Easting(), right.Easting() - middle.Easting(),
                          middle.Elevation() - m_wheels.antenna.Elevation()})
              << std::endl;

    // A level design well below the machines.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 90.0}, kDemoPi / 2, 0.0, 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(
        m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
    m_clock += VIEW_REQUEST_PERIOD;

    const int columns[] = {10, 400, 790}, rows[] = {10, 260, 510};
    m_plans = {MakePlan(columns[0], rows[0], 100, m_wheels), MakePlan(columns[0], rows[1], 101, m_simulator),
               MakePlan(columns[0], rows[2], 102, m_tilt), MakePlan(columns[2], rows[2], 103, m_upright)};
    m_profiles = {MakeProfile(columns[1], rows[0], 110, m_wheels), MakeProfile(columns[1], rows[1], 111, m_simulator),
                  MakeProfile(columns[1], rows[2], 112, m_tilt), MakeProfile(columns[2], rows[1], 113, m_arm)};
    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE,
                           CRect(columns[2], rows[0], columns[2] + kWidth, rows[0] + kHeight), this, 120))
      return false;
    m_section->SetMapBkColor(RGB(0, 0, 0));
    m_section->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_section->SetView(m_wheels.loader.get(), m_edgeMiddle, 0.0, 0.0, kScale, 0);
    for (CWnd* window : {static_cast<CWnd*>(m_plans[0]), static_cast<CWnd*>(m_plans[1]),
                         static_cast<CWnd*>(m_plans[2]), static_cast<CWnd*>(m_plans[3]),
                         static_cast<CWnd*>(m_profiles[0]),
                         static_cast<CWnd*>(m_profiles[1]), static_cast<CWnd*>(m_profiles[2]),
                         static_cast<CWnd*>(m_profiles[3])})
      if (!window)
        return false;
    SetTimer(demo::kWatchTimer, demo::kWatchMilliseconds, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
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
    if (saved && !m_offline && std::filesystem::exists(m_shotPath + ".offline")) {
      // The boom inclinometer fails; the next frame (past the throttle) shows it.
      m_offline = true;
      m_boomSensor->online = false;
      m_clock += VIEW_REQUEST_PERIOD;
      m_profiles[3]->SetView(m_arm.loader.get(), m_arm.antenna, 0.0, 0.0, kScale, 0);
      std::cout << "offline=1" << std::endl;
    }
    if (saved || m_section->DrawingThread().FrameCount() < 1)
      return;
    for (CProfileWnd* profile : m_profiles)
      if (profile->DrawingThread().FrameCount() < 1)
        return;
    // The plans draw on the caller's thread: once more at their final size before the shot.
    DemoLoader* loaders[] = {&m_wheels, &m_simulator, &m_tilt, &m_upright};
    for (int i = 0; i < 4; ++i)
      m_plans[i]->SetView(loaders[i]->antenna.Easting(), loaders[i]->antenna.Northing(), 0.0, kScale,
                          planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const char* names[] = {"wheels", "sim", "tilt"};
    for (int i = 0; i < 3; ++i) {
      std::cout << names[i] << "plan=" << demo::Box(m_plans[i]->GetSafeHwnd()) << std::endl;
      std::cout << names[i] << "profile=" << demo::Box(m_profiles[i]->GetSafeHwnd()) << std::endl;
    }
    std::cout << "wheelssection=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    std::cout << "armprofile=" << demo::Box(m_profiles[3]->GetSafeHwnd()) << std::endl;
    std::cout << "uprightplan=" << demo::Box(m_plans[3]->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  static DemoLoader Make(CGeoPoint antenna, std::vector<XMLWheelLoaderBucket> buckets, XMLWheelLoader record)
  {
    DemoLoader made;
    made.antenna = antenna;
    const CString current = buckets.empty() ? CString() : buckets.front().Name;
    made.loader = MountedLoader(std::move(buckets), current, std::move(record));
    made.loader->SetBodyColor(RGB(0, 0, 255));
    made.loader->SetPropulsionColor(RGB(0, 255, 255));
    made.loader->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
    return made;
  }
  CPlanWnd* MakePlan(int x, int y, UINT id, DemoLoader& loader)
  {
    auto* plan = new CPlanWnd;
    if (!plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(x, y, x + kWidth, y + kHeight), this, id)) {
      delete plan;
      return nullptr;
    }
    plan->SetMapBkColor(RGB(0, 0, 0));
    plan->SetMachine(loader.loader.get());
    plan->SetView(loader.antenna.Easting(), loader.antenna.Northing(), 0.0, kScale, planwnd_LayerMachines);
    return plan;
  }
  CProfileWnd* MakeProfile(int x, int y, UINT id, DemoLoader& loader)
  {
    auto* profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(x, y, x + kWidth, y + kHeight), this, id)) {
      delete profile;
      return nullptr;
    }
    profile->SetMapBkColor(RGB(0, 0, 0));
    profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    profile->SetView(loader.loader.get(), loader.antenna, 0.0, 0.0, kScale, 0);
    return profile;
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
  DemoLoader m_wheels, m_simulator, m_tilt, m_arm, m_upright;
  ScriptedInclinometer* m_boomSensor = nullptr; // the arm loader's, owned by it
  bool m_offline = false;
  CGeoPoint m_edgeMiddle;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  std::vector<CPlanWnd*> m_plans;
  std::vector<CProfileWnd*> m_profiles;
  CSectionWnd* m_section = nullptr;

public:
  ~CLoaderDemoFrame() override
  {
    // The windows go before the loaders they draw.
    Close(m_section);
    for (CProfileWnd* profile : m_profiles)
      Close(profile);
    for (CPlanWnd* plan : m_plans)
      Close(plan);
  }
};

BEGIN_MESSAGE_MAP(CLoaderDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CLoaderDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
