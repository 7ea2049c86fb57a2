// Shows a section window across the plane z = 100 + 0.1 * (east - 2000) with a machine that draws
// a magenta square at its point, and reports, for a test on the X server:
//
//   rigvane_sectionviewsdemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   section=<box>                       (the window has drawn its first frame)
//   shot=<path>                         (the screen was saved; the window stays up until the file
//                                        "<screen.png>.release" appears or the give-up time)
//   click=<x>,<y> world=<east>,<north>,<elevation>   (each left click the window posted)
// The program exits 0 when the screen was saved.
#include "rigvane/tests/support/ViewTestMachine.h"
#include "rigvane/views/SectionWnd.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

class CViewsDemoFrame : public CFrameWnd {
public:
  CViewsDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;

  bool Start()
  {
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)))
      return false;
    // The demo's clock moves only when a view is asked for, so the throttle never holds one back.
    m_section = new CSectionWnd([this] { return m_clock.load(); }, VIEW_REQUEST_PERIOD);
    if (!m_section->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 420, 320), this, 100))
      return false;
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, 3.14159265358979323846 / 2, std::atan(0.1), 0.0);
    m_surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    m_iterator = std::make_unique<CGeoSurfaceIterator>(m_surface.get(), 0.0, CGeoSurfaceIterator::kNeverReassess,
                                                       0.001, false, false);
    m_section->SetSurfaceData(m_surface.get(), m_iterator.get());
    m_machine.mark = geo_nee{1000, 2000, 101};
    m_clock += VIEW_REQUEST_PERIOD;
    CGeoPoint point(1000, 2000, 101);
    m_section->SetView(&m_machine, point, 0.0, 0.0, 20.0, 0);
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
    if (saved || m_section->DrawingThread().FrameCount() < 1)
      return;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::cout << "section=" << demo::Box(m_section->GetSafeHwnd()) << std::endl;
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  LRESULT OnSectionClick(WPARAM wParam, LPARAM lParam)
  {
    const auto* point = reinterpret_cast<const POINT*>(wParam);
    const auto* world = reinterpret_cast<const geo_nee*>(lParam);
    if (!point || !world)
      return 0;
    char line[160];
    std::snprintf(line, sizeof line, "click=%ld,%ld world=%.3f,%.3f,%.3f", static_cast<long>(point->x),
                  static_cast<long>(point->y), world->east, world->north, world->elev);
    std::cout << line << std::endl;
    return 0;
  }
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  std::atomic<std::uint64_t> m_clock{1000};
  viewtest::MarkMachine m_machine;
  std::unique_ptr<CGeoSurface> m_surface;
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  CSectionWnd* m_section = nullptr;

public:
  ~CViewsDemoFrame() override
  {
    if (m_section && ::IsWindow(m_section->GetSafeHwnd()))
      m_section->DestroyWindow();
    delete m_section;
  }
};

BEGIN_MESSAGE_MAP(CViewsDemoFrame, CFrameWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_SECTIONVIEW_LBUTTONDOWN, &CViewsDemoFrame::OnSectionClick)
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0)
    return 2;
  CViewsDemoFrame frame(argv[1], static_cast<UINT>(giveUp));
  if (!frame.Start())
    return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return frame.saved ? 0 : 1;
}
