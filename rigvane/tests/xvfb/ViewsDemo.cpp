// Shows the multi-surface profile window of the machine views on a frame window and reports, for a
// test on the X server, where the view lies and what it was asked to draw:
//
//   rigvane_viewsdemo <screen.png> [give-up-milliseconds]
//
// Three plane TINs lie under a test machine standing at north 1050, east 2000, elevation 100,
// looking north at 10 pixels a metre: "Top" flat at 98 m (blue), "Middle" at 96 m rising 5 % to
// the north (yellow), "Bottom" flat at 94 m (magenta). The machine is handed to the view twice,
// 150 ms apart on the view's own clock, because the window draws each request's section in the
// frame after it.
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   display=<back end>   view=<box>          (the window is up)
//   frames=<count>                           (the view has drawn its frames)
//   shot=<path>                              (the screen was saved; the window stays up until the
//                                             file "<screen.png>.release" appears or the give-up
//                                             time)
// The program exits 0 when the screen was saved.
#include "platform/mfc/Afx.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/gui/Display.h"
#include "project/QJ3Surface.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/views/MultiProfile.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kStepTimer = 7;

// A plane as a TIN: z = z0 + gn (north - 1050) over north 900..1200, east 1900..2100.
CGeoTIN* PlaneTIN(double z0, double gn)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (double n : {900.0, 1050.0, 1200.0})
    for (double e : {1900.0, 2000.0, 2100.0})
      points.push_back(geo_nee{n, e, z0 + gn * (n - 1050.0)});
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// The machine: a red 9 x 9 pixel square at its position, looking north.
class DemoMachine : public CDefaultMachine {
public:
  explicit DemoMachine(CXMLMachineFile& file) : CDefaultMachine(L"Demo", file) {}
  double DrawingBearing() override { return 0.0; }
  double Bearing() override { return 0.0; }
  void DrawProfileToDC(CDC* dc, COLORREF, CGeo7PTrans& viewTrans) override
  {
    geo_nee centre = viewTrans.Origin();
    viewTrans.Transform(centre);
    dc->FillSolidRect(static_cast<int>(centre.elev) - 4, static_cast<int>(centre.north) - 4, 9, 9, RGB(255, 0, 0));
  }
};

class CViewsDemoFrame : public CFrameWnd {
public:
  CViewsDemoFrame(std::string shotPath, UINT giveUp) : m_shotPath(std::move(shotPath)), m_giveUp(giveUp) {}
  bool saved = false;
  bool done = false;

  bool Start(CMultiProfileWindow& view, CMachine& machine)
  {
    m_view = &view;
    m_machine = &machine;
    if (!Create(nullptr, L"Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 400)))
      return false;
    if (!view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(20, 20, 620, 320), this, 100))
      return false;
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "view=" << demo::Box(view.GetSafeHwnd()) << std::endl;
    SetTimer(kStepTimer, 50, nullptr);
    SetTimer(demo::kGiveUpTimer, m_giveUp, nullptr);
    return true;
  }
  std::atomic<std::uint64_t> clock{1000};

protected:
  afx_msg void OnTimer(UINT_PTR id)
  {
    if (id == demo::kGiveUpTimer || (saved && demo::Released(m_shotPath))) {
      KillTimer(kStepTimer);
      KillTimer(demo::kGiveUpTimer);
      done = true;
      return;
    }
    if (id != kStepTimer || saved)
      return;
    ++m_steps;
    if (m_steps <= 2) {
      clock += 150;
      CGeoPoint position(geo_nee{1050.0, 2000.0, 100.0});
      m_view->SetView(m_machine, position, 0.0, 0.0, 10.0, 0);
      return;
    }
    if (m_view->DrawingThread().FrameCount() < 2)
      return;
    std::cout << "frames=" << m_view->DrawingThread().FrameCount() << std::endl;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }
  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  int m_steps = 0;
  CMultiProfileWindow* m_view = nullptr;
  CMachine* m_machine = nullptr;
};

BEGIN_MESSAGE_MAP(CViewsDemoFrame, CFrameWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

CQJ3Surface* Surface(std::vector<std::unique_ptr<CQJ3Surface>>& owned, const wchar_t* name, double z0, double gn,
                     COLORREF colour)
{
  owned.push_back(std::make_unique<CQJ3Surface>(nullptr, PlaneTIN(z0, gn), geosurf_TIN));
  owned.back()->SetName(name);
  owned.back()->SetProfileColor(colour);
  return owned.back().get();
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 5000, 1);
  if (giveUp < 0 || argc < 2)
    return 2;
  CQuantityUnits::Instance();
  int status = 1;
  {
    std::vector<std::unique_ptr<CQJ3Surface>> owned;
    std::vector<CQJ3Surface*> surfaces = {Surface(owned, L"Top", 98.0, 0.0, RGB(0, 0, 255)),
                                          Surface(owned, L"Middle", 96.0, 0.05, RGB(255, 255, 0)),
                                          Surface(owned, L"Bottom", 94.0, 0.0, RGB(255, 0, 255))};
    std::vector<CGeoSurfaceIterator> iterators(surfaces.size());
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      iterators[i].Set(surfaces[i]);
    CXMLMachineFile file;
    file.NewDocument();
    XMLMachine header;
    header.Name = L"Demo";
    file.CreateHeader(header);
    DemoMachine machine(file);

    auto* frame = new CViewsDemoFrame(argv[1], static_cast<UINT>(giveUp));
    CMultiProfileWindow view([frame] { return frame->clock.load(); });
    view.SetQJ3Data(surfaces, iterators.data(), L"", 0.001);
    if (frame->Start(view, machine)) {
      MSG msg;
      while (!frame->done && ::GetMessageW(&msg, nullptr, 0, 0)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      status = frame->saved ? 0 : 1;
    }
    view.DestroyWindow();
    frame->DestroyWindow();
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
