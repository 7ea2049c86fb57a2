// The 3D simulation view in the program's main frame on a headless screen, over a project whose
// TIN (the first surface) is a level square 20 m a side about (north 5000, east 2000) at 10 m,
// with a level plane through (5000, 2000, 12) without a perimeter (the current plane) and a grid
// besides; the frames are drawn by
// calling the view's tick, not by its timer (whose period the fixture sets out of reach), and read back from
// the window's pixels.
#pragma once

#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/simulation/ContentArchive.h"

#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/render3d/IrrTerrainObject.h"
#include "velmora/render3d/TerrainSceneNode.h"
#include "velmora/simulation/SimulationFrame.h"
#include "velmora/simulation/SimulationScene.h"
#include "velmora/simulation/SimulationView.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace simulation_test {

// Screen colours (0x00RRGGBB) within `tolerance` in every channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 3)
{
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance)
      return false;
  }
  return true;
}

class SimulationViewFixture : public velmora::test::FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }

  void SetUp() override
  {
    FrameFixture::SetUp();
    m_savedPeriod = CSimulationView::TimerPeriod();
    CSimulationView::TimerPeriod() = 3600000; // frames are drawn by the test
  }
  void TearDown() override
  {
    FrameFixture::TearDown();
    CSimulationView::TimerPeriod() = m_savedPeriod;
  }

  // The project: surface 0 the TIN, 1 a plane, 2 a grid.
  void OpenProject()
  {
    CQJ3File project;
    auto* tin = new CGeoTIN;
    // Corners as the TIN stores them: east, north, elevation.
    const double corners[] = {1990, 4990, 10, 1990, 5010, 10, 2010, 5010, 10, 2010, 4990, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
    tin->SetName(L"Ground");
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    auto* plane = new CGeoPlane;
    plane->SetFlatPlane(geo_nee{5000, 2000, 12});
    plane->SetName(L"Pad");
    project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentPlaneIndex(0);
    auto* grid = new CGeoZGrid;
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
    const std::filesystem::path file = Folder() / "sim.qj3";
    ASSERT_TRUE(project.Write(Wide(file), nullptr));
    ASSERT_NE(AfxGetDocManager()->OpenDocumentFile(Wide(file)), nullptr);
    velmora::test::PumpMessages();
  }

  // The simulation view opened onto the active project with that target, its frame maximised.
  CSimulationView* Open(const ViewTarget& target)
  {
    CView* opened = OpenViewOfRow(6, 0, nullptr);
    auto* view = dynamic_cast<CSimulationView*>(opened);
    if (!view)
      return nullptr;
    frameWnd = view->GetParentFrame()->GetSafeHwnd();
    view->GetParentFrame()->ShowWindow(SW_SHOWMAXIMIZED);
    velmora::test::PumpMessages();
    view->SetViewTarget(target);
    return view;
  }
  CSimulationView* OpenOnTin()
  {
    ViewTarget target;
    target.surfaceIndex = 0;
    return Open(target);
  }
  // Whether the command is enabled as routed to `target` (the view or the main frame).
  static bool Enabled(CCmdTarget* target, UINT id)
  {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(target, FALSE);
    return ui.enabled;
  }
  // Whether the frame is gone once its queue is served.
  bool FrameClosed()
  {
    velmora::test::PumpMessages();
    return !::IsWindow(frameWnd);
  }

  // A pixel of the view's window (0x00RRGGBB).
  static std::uint32_t Pixel(CSimulationView* view, int x, int y)
  {
    HDC dc = ::GetDC(view->m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(view->m_hWnd, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

  // Where a scene point lands in the client area by the active camera's matrices.
  static irr::core::vector2df Project(CSimulationView* view, const irr::core::vector3df& p)
  {
    irr::scene::ICameraSceneNode* camera = view->Scene()->Camera()->Node();
    irr::core::matrix4 clip = camera->getProjectionMatrix() * camera->getViewMatrix();
    irr::f32 v[4] = {p.X, p.Y, p.Z, 1.0f};
    clip.multiplyWith1x4Matrix(v);
    const irr::core::dimension2du size = view->Device()->getVideoDriver()->getScreenSize();
    return {(v[0] / v[3] + 1) * 0.5f * size.Width, (1 - v[1] / v[3]) * 0.5f * size.Height};
  }
  // A site point in scene coordinates.
  static irr::core::vector3df Scene(CSimulationView* view, double north, double east, double elevation)
  {
    return view->Scene()->Terrain()->node->ToScene(north, east, elevation);
  }

  // The pixels of the client area for which `test` holds.
  static int Count(CSimulationView* view, const std::function<bool(std::uint32_t)>& test)
  {
    const FrameCopy& copy = view->Copy();
    int n = 0;
    for (int i = 0; i < copy.Width() * copy.Height(); ++i)
      n += test(copy.Bits()[i] & 0xFFFFFF) ? 1 : 0;
    return n;
  }
  // The mean place of those pixels; (-1, -1) for none.
  static irr::core::vector2df Centre(CSimulationView* view, const std::function<bool(std::uint32_t)>& test)
  {
    const FrameCopy& copy = view->Copy();
    double x = 0, y = 0;
    int n = 0;
    for (int j = 0; j < copy.Height(); ++j)
      for (int i = 0; i < copy.Width(); ++i)
        if (test(copy.Bits()[j * copy.Width() + i] & 0xFFFFFF)) {
          x += i;
          y += j;
          ++n;
        }
    return n ? irr::core::vector2df(static_cast<float>(x / n), static_cast<float>(y / n))
             : irr::core::vector2df(-1, -1);
  }

  HWND frameWnd = nullptr;

private:
  ContentArchive m_archive;
  UINT m_savedPeriod = CSimulationView::kDefaultTimerPeriod;
};

} // namespace simulation_test
