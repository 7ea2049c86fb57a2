// The 3D view's terrain of a 1,000,000-triangle TIN, as ratios against plain engine meshes of the
// same triangles measured in the same run (min and median over interleaved pairs):
// - build: TerrainSceneNode::BuildRenderGeometry (tree, leaf meshes, picking selector) over
//   filling one engine mesh (SMesh of SMeshBuffers of at most 65,536 vertices, the engine's own
//   16-bit meshes) with the same triangles; beside it, the engine's picking octree over that
//   mesh alone against the same reference, the part of the build that is the engine's;
// - frame: one frame of the engine's software renderer looking down at about 5 % of the terrain,
//   the node selecting and drawing its leaves (the camera moves past the selection margin every
//   frame, so every frame selects afresh), over the same frame drawing the whole terrain as that
//   one engine mesh.
#include "velmora/bench/BenchRatio.h"
#include "velmora/bench/RollingTin.h"
#include "velmora/render3d/TerrainSceneNode.h"

#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <irrlicht/SIrrCreationParameters.h>
#include <irrlicht/irrlicht.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

using velmora_bench::Clock;
using velmora_bench::Of;
using velmora_bench::Ratio;
using velmora_bench::Since;
using irr::core::vector3df;
using qelv_3d_render::TerrainSceneNode;

constexpr unsigned kCells = 708; // 708 x 708 squares of 1 m: 1,002,528 triangles
constexpr int kBuildPairs = 3;
constexpr int kFramePairs = 5;
constexpr float kFar = 92;

CGeoTIN* MakeTin()
{
  return velmora_bench::MakeRollingTin(kCells);
}

// The same triangles as the engine's own meshes: consecutive triangles fill a buffer until its
// vertices would pass 65,536, each buffer numbering its own vertices.
irr::scene::SMesh* EngineMesh(CGeoTIN& tin, const TerrainSceneNode::SiteOrigin& origin)
{
  auto* mesh = new irr::scene::SMesh();
  std::vector<std::int32_t> local(tin.NumberOfPoints(), -1);
  std::vector<std::uint32_t> used;
  irr::scene::SMeshBuffer* buffer = nullptr;
  auto open = [&] {
    if (buffer) {
      buffer->recalculateBoundingBox();
      mesh->addMeshBuffer(buffer);
      buffer->drop();
    }
    for (std::uint32_t v : used)
      local[v] = -1;
    used.clear();
    buffer = new irr::scene::SMeshBuffer();
    buffer->Material.Lighting = false;
  };
  open();
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    if (used.size() + 3 > 65536)
      open();
    for (std::uint32_t p : tri->point) {
      if (local[p] < 0) {
        local[p] = static_cast<std::int32_t>(used.size());
        used.push_back(p);
        const geo_nee& n = tin.NthPoint(p)->nee;
        const vector3df pos(static_cast<float>(n.east - origin.East),
                            static_cast<float>(n.elev - origin.Elevation),
                            static_cast<float>(n.north - origin.North));
        buffer->Vertices.push_back(
            irr::video::S3DVertex(pos, {0, 0, 0}, 0xFFFFFFFF, {pos.X * 0.5f, pos.Z * 0.5f}));
      }
      buffer->Indices.push_back(static_cast<irr::u16>(local[p]));
    }
  }
  open();
  buffer->drop();
  mesh->recalculateBoundingBox();
  return mesh;
}

// The engine's console device with its software renderer, drawing to the null stream.
class SoftwareDevice {
public:
  SoftwareDevice()
  {
    struct sigaction saved[3];
    const int signals[3] = {SIGINT, SIGTERM, SIGABRT};
    for (int i = 0; i < 3; ++i)
      sigaction(signals[i], nullptr, &saved[i]);
    m_null = std::fopen("/dev/null", "w");
    irr::SIrrlichtCreationParameters p;
    p.DeviceType = irr::EIDT_CONSOLE;
    p.DriverType = irr::video::EDT_BURNINGSVIDEO;
    p.WindowSize = {320, 240};
    p.WindowId = m_null;
    p.LoggingLevel = irr::ELL_NONE;
    m_device = irr::createDeviceEx(p);
    for (int i = 0; i < 3; ++i)
      sigaction(signals[i], &saved[i], nullptr);
  }
  ~SoftwareDevice()
  {
    if (m_device) {
      m_device->closeDevice();
      m_device->drop();
    }
    if (m_null)
      std::fclose(m_null);
  }
  irr::IrrlichtDevice* operator->() const { return m_device; }
  explicit operator bool() const { return m_device != nullptr; }

private:
  std::FILE* m_null = nullptr;
  irr::IrrlichtDevice* m_device = nullptr;
};

void BM_TerrainBuildAndFrame(benchmark::State& state)
{
  SoftwareDevice device;
  if (!device) {
    state.SkipWithError("no engine device");
    return;
  }
  irr::scene::ISceneManager* scene = device->getSceneManager();
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  CGeoSurface surface;
  surface.Set(MakeTin(), geosurf_TIN);
  auto* tin = static_cast<CGeoTIN*>(surface.Child());

  for (auto _ : state) {
    // Build: node against engine mesh, interleaved.
    std::vector<double> build, picking;
    TerrainSceneNode* node = nullptr;
    irr::scene::SMesh* whole = nullptr;
    for (int pair = 0; pair < kBuildPairs; ++pair) {
      if (node) {
        node->remove();
        node->drop();
      }
      auto t = Clock::now();
      node = new TerrainSceneNode(scene->getRootSceneNode(), scene);
      if (!node->BuildRenderGeometry(&surface)) {
        state.SkipWithError("the terrain did not build");
        return;
      }
      const double ours = Since(t);
      if (whole)
        whole->drop();
      t = Clock::now();
      whole = EngineMesh(*tin, node->Origin);
      const double engine = Since(t);
      build.push_back(ours / engine);
      // The engine's picking octree over the same triangles alone, which the node's build
      // includes.
      t = Clock::now();
      if (irr::scene::ITriangleSelector* selector = scene->createOctreeTriangleSelector(whole, nullptr, 128))
        selector->drop();
      picking.push_back(Since(t) / engine);
    }

    // Frames: the node's selection and drawing against the whole mesh, interleaved.
    irr::video::IImage* flat = driver->createImage(irr::video::ECF_A8R8G8B8, {4, 4});
    flat->fill(irr::video::SColor(0xFF40A040u));
    irr::video::ITexture* texture = driver->addTexture("bench-ground", flat);
    flat->drop();
    texture->grab();
    node->SetTexture(texture);
    irr::scene::IMeshSceneNode* reference = scene->addMeshSceneNode(whole);
    reference->setMaterialTexture(0, texture);
    // About 5 % of the terrain under the view: a camera 40 m up looking ahead and down, seeing
    // 92 m far.
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
    camera->setFarValue(kFar);
    std::vector<double> frame;
    for (int pair = 0; pair < kFramePairs; ++pair) {
      const float x = -150.0f + 40.0f * static_cast<float>(pair);
      camera->setPosition({x, 40, -100});
      camera->setTarget({x, 0, -40});
      auto draw = [&] {
        const auto t = Clock::now();
        driver->beginScene(true, true, irr::video::SColor(0xFF203040u));
        scene->drawAll();
        driver->endScene();
        return Since(t);
      };
      node->setVisible(true);
      reference->setVisible(false);
      const double ours = draw();
      node->setVisible(false);
      reference->setVisible(true);
      const double engine = draw();
      frame.push_back(ours / engine);
    }
    std::size_t shown = 0, all = 0, leaves = 0;
    for (const auto* mesh : node->Tree().VisibleTriangleMeshes)
      shown += mesh->Indices.size() / 3;
    node->Tree().ForEachLeaf([&](const qelv_3d_render::TerrainTree::Node& leaf) {
      ++leaves;
      for (const auto& mesh : leaf.TriangleMeshes)
        all += mesh->Indices.size() / 3;
    });
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["selected %"] = 100.0 * static_cast<double>(shown) / static_cast<double>(all);
    reference->remove();
    whole->drop();
    node->SetTexture(nullptr);
    node->remove();
    node->drop();
    camera->remove();

    const Ratio b = Of(build), f = Of(frame), p = Of(picking);
    state.counters["picking octree/engine median"] = p.median;
    state.counters["build/engine min"] = b.min;
    state.counters["build/engine median"] = b.median;
    state.counters["frame/whole min"] = f.min;
    state.counters["frame/whole median"] = f.median;
  }
}
BENCHMARK(BM_TerrainBuildAndFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
