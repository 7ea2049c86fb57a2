// The 3D simulation view's frame at 1920 x 1080: a 1,000,000-triangle terrain with ten machine
// models under the sky, drawn by the engine's software renderer and copied into a window through
// the view's DIB section and the window DC, as a ratio against drawing the same frame alone,
// measured in the same run (min and median over interleaved pairs).
#include "velmora/bench/BenchRatio.h"
#include "velmora/bench/RollingTin.h"
#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/simulation/FrameCopy.h"
#include "velmora/simulation/SimulationScene.h"

#include "platform/mfc/Afx.h"
#include "rigvane/dozers/BullDozer.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/SIrrCreationParameters.h>
#include <irrlicht/irrlicht.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace {

using velmora_bench::Clock;
using velmora_bench::Of;
using velmora_bench::Ratio;
using velmora_bench::Since;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr unsigned kCells = 708; // 708 x 708 squares of 1 m: 1,002,528 triangles
constexpr int kMachines = 10;
constexpr int kPairs = 9;

class BenchDozer : public CBullDozer {
public:
  BenchDozer() = default;
};

CGeoTIN* MakeTin()
{
  return velmora_bench::MakeRollingTin(kCells);
}

void BM_SimulationFrameCopiedToTheWindow(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(kWidth + 40, kHeight + 80);
  // The view's device: the windowless console device and the software renderer at the frame's
  // size, its text frames to the null stream; the signal handlers it replaces put back.
  std::FILE* sink = std::fopen("/dev/null", "w");
  struct sigaction saved[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGABRT};
  for (int i = 0; i < 3; ++i)
    sigaction(signals[i], nullptr, &saved[i]);
  irr::SIrrlichtCreationParameters p;
  p.DeviceType = irr::EIDT_CONSOLE;
  p.DriverType = irr::video::EDT_BURNINGSVIDEO;
  p.WindowSize = {kWidth, kHeight};
  p.HighPrecisionFPU = true;
  p.WindowId = sink;
  p.LoggingLevel = irr::ELL_NONE;
  irr::IrrlichtDevice* device = irr::createDeviceEx(p);
  for (int i = 0; i < 3; ++i)
    sigaction(signals[i], &saved[i], nullptr);
  HWND window = ::CreateWindowExW(0, L"STATIC", L"3D frame", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
  qelv_3d_render::SimulationScene scene;
  CGeoSurface surface;
  surface.Set(MakeTin(), geosurf_TIN);
  std::vector<std::unique_ptr<BenchDozer>> dozers;
  if (!device || !window || !scene.Init(device) || !scene.SetTerrainSurface(&surface)) {
    state.SkipWithError("no device, window, content archive or terrain");
  } else {
    // Ten bulldozers in a row across the middle of the view.
    std::vector<qelv_3d_render::SiteMachineNews> list;
    for (int i = 0; i < kMachines; ++i) {
      dozers.push_back(std::make_unique<BenchDozer>());
      list.push_back({static_cast<irr::u32>(i + 1), L"Dozer", dozers.back().get()});
    }
    scene.SyncSiteMachines(list);
    int placed = 0;
    for (auto it = scene.SiteMachines().getIterator(); !it.atEnd(); it++)
      if (qelv_3d_render::IrrMachineObject* model = it->getValue().object) {
        model->GetRootNode()->setPosition({-45.0f + 10.0f * static_cast<float>(placed++), 5.0f, 0.0f});
        model->GetRootNode()->updateAbsolutePosition();
      }
    state.counters["machines"] = placed;
    scene.SetCamera(qelv_3d_render::kFreeCameraType, nullptr);
    scene.Camera()->Node()->setPosition({0, 40, -80});
    scene.Camera()->SetPitchYaw(25, 0);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    FrameCopy copy;
    auto render = [&] {
      scene.Update();
      driver->beginScene(false, true, irr::video::SColor(0, 0, 0, 0));
      scene.Render();
      driver->endScene();
    };
    render(); // the first frame loads the textures
    copy.Copy(driver, window);
    for (auto _ : state) {
      std::vector<double> ratios;
      for (int pair = 0; pair < kPairs; ++pair) {
        auto t = Clock::now();
        render();
        const double alone = Since(t);
        t = Clock::now();
        render();
        copy.Copy(driver, window);
        const double copied = Since(t);
        ratios.push_back(copied / alone);
      }
      const Ratio r = Of(ratios);
      state.counters["copied/rendered min"] = r.min;
      state.counters["copied/rendered median"] = r.median;
    }
  }
  scene.Shutdown();
  if (window)
    ::DestroyWindow(window);
  if (device) {
    device->closeDevice();
    device->drop();
  }
  if (sink)
    std::fclose(sink);
}
BENCHMARK(BM_SimulationFrameCopiedToTheWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
