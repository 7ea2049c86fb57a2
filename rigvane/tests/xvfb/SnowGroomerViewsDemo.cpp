// Shows snow groomers in the machine views and reports, for a test on the X server:
//
//   rigvane_snowgroomerviewsdemo <screen.png> [give-up-milliseconds]
//
// The groomers are the reference machine of their outlines: 3.6 m wide, the boom pivot 2.069 m
// ahead, the antenna on the centre line 2.9 m above the ground and 0.619 m behind the outlines'
// origin, so that every outline stands at its own size; the body is 3.6 m wide and 1.8 m high. Each stands
// level at elevation 100 looking north; body colour blue, propulsion colour cyan, background black, 20 pixels
// a metre.
//   - The first (blade primary) at north 1000, east 2000: a section window (400 x 300) looking
//     north centred on the blade's middle, and a profile window (400 x 300) along it centred on
//     its antenna. It is anchored 6 m east of its body centre.
//   - The plan window (400 x 300, north up, machines layer) shows the first, centred on its
//     antenna, with the winch cable.
//   - The second (body primary) at north 2000, east 3000: a section window centred on the body's
//     middle.
//   - The third (blade primary) at north 3000, east 4000, its antenna on the ground line (0 m
//     above the ground): a profile window (400 x 300) along it centred on its antenna.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels, points as <north>,<east>,<elevation> in grid:
//   antenna=<point>                 (the first groomer's antenna)
//   blade=<left>;<right>;<height>;<scoop width>;<scoop height>   (the first's blade edges)
//   bodycentre=<point>              (the first's body centre, where the cable starts)
//   anchor=<point>
//   body=<left>;<right>;<height>;<body height>   (the second's body plough edges)
//   section=<box>, profile=<box>, plan=<box>, bodysection=<box>, flatprofile=<box>
//                                   (each window drew its frame)
//   shot=<path>                     (the screen was saved; the window stays up until the file
//                                    "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"

#include "dovrel/implements/SnowPlough.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/SnowGroomerDemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

using groomerdemo::Number;
using groomerdemo::Point;

constexpr double kDemoPi = 3.14159265358979323846;
constexpr double kScale = 20.0;

class CGroomerDemoFrame : public CFrameWnd {
public:
  CGroomerDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1270, 700)))
      return false;
    m_bladeAntenna = CGeoPoint(1000.0, 2000.0, 100.0);
    m_bladeFile = groomerdemo::ReferenceGroomerFile(L"");
    m_blade = MakeGroomer(*m_bladeFile, m_bladeAntenna);
    m_bodyFile = groomerdemo::ReferenceGroomerFile(CSnowGroomer::kBodyName);
    m_body = MakeGroomer(*m_bodyFile, CGeoPoint(2000.0, 3000.0, 100.0));
    m_flatFile = groomerdemo::ReferenceGroomerFile(L"", 0.0);
    m_flat = MakeGroomer(*m_flatFile, m_flatAntenna);

    CGeoPoint left, right, centre, anchor, middle;
    CSnowPlough* blade = m_blade->Blade();
    blade->LeftEdge(left, true, false);
    blade->RightEdge(right, true, false);
    blade->MidEdge(middle, true);
    m_bladeMiddle = middle;
    std::cout << "antenna=" << Point(m_bladeAntenna) << std::endl;
    std::cout << "blade=" << Point(left) << ";" << Point(right) << ";" << Number(blade->Height()) << ";"
              << Number(blade->ScoopWidth()) << ";" << Number(blade->ScoopHeight()) << std::endl;
    m_blade->BodyCenterPOI(centre, true);
    anchor = CGeoPoint(centre.Northing(), centre.Easting() + 6.0, centre.Elevation());
    m_blade->SetAnchorPoint(anchor);
    std::cout << "bodycentre=" << Point(centre) << std::endl;
    std::cout << "anchor=" << Point(anchor) << std::endl;

    CSnowPlough* body = m_body->BodyImplement();
    body->LeftEdge(left, true, false);
    body->RightEdge(right, true, false);
    body->MidEdge(middle, true);
    m_bodyMiddle = middle;
    std::cout << "body=" << Point(left) << ";" << Point(right) << ";" << Number(body->Height()) << ";"
              << Number(m_body->BodyHeight()) << std::endl;

    // A level design well below the machines.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 90.0}, kDemoPi / 2, 0.0, 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(
        m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
    m_clock += VIEW_REQUEST_PERIOD;

    m_section = MakeSection(CRect(20, 20, 420, 320), 100, m_blade.get(), m_bladeMiddle);
    m_bodySection = MakeSection(CRect(440, 340, 840, 640), 103, m_body.get(), m_bodyMiddle);
    if (!m_section || !m_bodySection)
      return false;
    m_profile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_profile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(440, 20, 840, 320), this, 101))
      return false;
    m_profile->SetMapBkColor(RGB(0, 0, 0));
    m_profile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_profile->SetView(m_blade.get(), m_bladeAntenna, 0.0, 0.0, kScale, 0);

    m_flatProfile = new CProfileWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_flatProfile->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(860, 20, 1260, 320), this, 104))
      return false;
    m_flatProfile->SetMapBkColor(RGB(0, 0, 0));
    m_flatProfile->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_flatProfile->SetView(m_flat.get(), m_flatAntenna, 0.0, 0.0, kScale, 0);

    m_plan = new CPlanWnd;
    if (!m_plan->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 340, 420, 640), this, 102))
      return false;
    m_plan->SetMapBkColor(RGB(0, 0, 0));
    m_plan->SetMachine(m_blade.get());
    m_plan->SetView(m_bladeAntenna.Easting(), m_bladeAntenna.Northing(), 0.0, kScale, planwnd_LayerMachines);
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
    if (saved || m_section->DrawingThread().FrameCount() < 1 ||
        m_bodySection->DrawingThread().FrameCount() < 1 || m_profile->DrawingThread().FrameCount() < 1 ||
        m_flatProfile->DrawingThread().FrameCount() < 1)
      return;
    // The plan draws on the caller's thread: once more at its final size before the shot.
    m_plan->SetView(m_bladeAntenna.Easting(), m_bladeAntenna.Northing(), 0.0, kScale, planwnd_LayerMachines);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "section=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    std::cout << "profile=" << demo::Box(m_profile->GetSafeHwnd()) << std::endl;
    std::cout << "flatprofile=" << demo::Box(m_flatProfile->GetSafeHwnd()) << std::endl;
    std::cout << "plan=" << demo::Box(m_plan->GetSafeHwnd()) << std::endl;
    std::cout << "bodysection=" << demo::Box(m_bodySection->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  std::unique_ptr<CSnowGroomer> MakeGroomer(CXMLMachineFile& file, CGeoPoint antenna)
  {
    auto groomer = std::make_unique<CSnowGroomer>(L"Groomer", file);
    groomer->UpdateParametersFromXML(file);
    groomer->SetBodyColor(RGB(0, 0, 255));
    groomer->SetPropulsionColor(RGB(0, 255, 255));
    groomer->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
    return groomer;
  }
  CSectionWnd* MakeSection(const CRect& place, UINT id, CSnowGroomer* groomer, CGeoPoint& centre)
  {
    auto* section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, place, this, id)) {
      delete section;
      return nullptr;
    }
    section->SetMapBkColor(RGB(0, 0, 0));
    section->SetSurfaceData(m_surface.get(), m_iterator.get());
    section->SetView(groomer, centre, 0.0, 0.0, kScale, 0);
    return section;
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
  std::unique_ptr<CXMLMachineFile> m_bladeFile, m_bodyFile, m_flatFile;
  std::unique_ptr<CSnowGroomer> m_blade, m_body, m_flat;
  CGeoPoint m_flatAntenna{3000.0, 4000.0, 100.0};
  CGeoPoint m_bladeAntenna, m_bladeMiddle, m_bodyMiddle;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  CSectionWnd* m_section = nullptr;
  CSectionWnd* m_bodySection = nullptr;
  CProfileWnd* m_profile = nullptr;
  CProfileWnd* m_flatProfile = nullptr;
  CPlanWnd* m_plan = nullptr;

public:
  ~CGroomerDemoFrame() override
  {
    Close(m_section);
    Close(m_bodySection);
    Close(m_profile);
    Close(m_flatProfile);
    Close(m_plan);
  }
};

BEGIN_MESSAGE_MAP(CGroomerDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CGroomerDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
