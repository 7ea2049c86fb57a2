// A running stack with the TIN layer manager, and reading the cells of its layers' tiles.
#pragma once

#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltClientView/LayerManagerTin.h"
#include "AsBuiltClientView/SurfaceUpdaterTin.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <Poco/BinaryWriter.h>

#include <bit>
#include <sstream>

namespace asbuilt_view_test {

inline constexpr char kPadLayer[] = "mnit\t\tjob7\t\tpad\t\tthgh";

class TinStack : public Stack {
public:
  explicit TinStack(const asbuilt_client_view::SurfaceManager::Config& config) : Stack(config)
  {
    tin =
        std::make_unique<asbuilt_client_view::LayerManagerTin>(worker, *surfaces, [this] { ++activations; });
    releaseManagers = [this] { tin.reset(); };
  }
  ~TinStack() override { ShutDown(); }

  // Defines a TIN layer of 'hght' cells on the worker and waits for it.
  std::shared_ptr<asbuilt_client_view::LayerTin> Define(const std::string& name, double metersPerCell = 1.0,
                                                        double globalMetersPerCell = 1.0)
  {
    const auto cells = HeightCells();
    tin->PostCreateLayer(name, cells.description.elements, 1, 4, metersPerCell, globalMetersPerCell);
    return OnWorker(worker, [&] { return tin->FindTinLayer(name); });
  }
  // Waits until every job queued so far, and every update pass they queue in turn, has run.
  void Drain()
  {
    while (OnWorker(worker, [this] {
      std::map<std::string, asbuilt_client_view::LayerManager::LayerInfo> infos;
      tin->GetLayerInfos(infos);
      for (const auto& [name, info] : infos)
        if (tin->FindTinLayer(name)->updatePending)
          return true;
      return false;
    })) {
    }
  }
  std::map<asbuilt_client_view::TileKey, bool> Records(const std::string& name)
  {
    return OnWorker(worker, [&] { return tin->FindTinLayer(name)->tileRecords; });
  }
  // The height bits of a cell of the layer's surface at the level.
  std::uint32_t Cell(const std::string& name, int level, std::int32_t x, std::int32_t y)
  {
    return OnWorker(worker, [&] {
      auto layer = tin->FindTinLayer(name);
      auto& cache = *surfaces->level1;
      auto* lock =
          cache.LockRegion(layer->surfaceIds[level], surface_cache::SurfaceCacheL1::kLockWait, x, y, 1, 1);
      std::uint32_t bits = 0;
      EXPECT_NE(lock, nullptr);
      if (lock) {
        lock->ReadRect(x, y, 1, 1, x, y, 1, 1, reinterpret_cast<unsigned char*>(&bits));
        cache.Unlock(lock);
      }
      return bits;
    });
  }
  // The meta data block the surface manager writes now.
  std::string MetaData()
  {
    return OnWorker(worker, [this] {
      std::ostringstream out;
      Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
      surfaces->WriteUserMetaData(writer);
      writer.flush();
      return out.str();
    });
  }

  std::unique_ptr<asbuilt_client_view::LayerManagerTin> tin;
  std::atomic<int> activations{0};
};

// A square mesh of two triangles over [lo, hi] in x and y, its height z0 + slope * x.
inline std::shared_ptr<asbuilt_client_view::DesignMesh> Square(double lo, double hi, double z0, double slope)
{
  auto mesh = std::make_shared<asbuilt_client_view::DesignMesh>();
  auto z = [&](double x) { return z0 + slope * x; };
  mesh->vertices = {{lo, lo, z(lo)}, {hi, lo, z(hi)}, {hi, hi, z(hi)}, {lo, hi, z(lo)}};
  mesh->triangles = {{0, 1, 2}, {0, 2, 3}};
  return mesh;
}

// A view whose square covers [lo, hi] meters in x and y.
inline asbuilt_client_view::ViewMatrix ViewOver(double lo, double hi)
{
  const double half = (hi - lo) / 2, centre = (hi + lo) / 2;
  return {half, 0, 0, centre, 0, half, 0, centre, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline float Height(std::uint32_t bits)
{
  return std::bit_cast<float>(bits);
}

} // namespace asbuilt_view_test
