// The leaves of a render cache's image expressions: nodes that read one layer's rasters from the
// surface cache at the view's mip level, registered as the render cache's observer of that layer.
// "asbuilt" leaves read an as-built layer, "tin" leaves a layer drawn from the design TIN.
#pragma once

#include "AsBuiltClientView/ImageExpr.h"
#include "AsBuiltClientView/LayerManager.h"

#include <array>
#include <memory>
#include <string>

namespace surface_cache {
class SurfaceCacheL1;
}

namespace asbuilt_client_view {

class SurfaceManager;

// What the leaves of one configuration share with their render cache.
class RCExprContext {
public:
  bool observerFlag = false;
  SurfaceManager* surfaceManager = nullptr;
  // The observer the leaves register; the cycle with the cache is broken by an empty configuration.
  std::shared_ptr<SurfaceObserver> renderCache;
  double minMetersPerCell = 100.0;
  double maxMetersPerCell = 0.0;
  int levelOffset = 0;
};

class RenderCacheImageExpr : public asbuilt_core::image_expr::ImageExpr {
public:
  int GetMaxResolution() const override { return 2048; }
  // The view the cache is about to draw and the mip level it chose.
  virtual void SetView(const ViewMatrix& matrix, const ViewMotion& motion, int viewMip) = 0;
  // Ground size of one cell at mip level 0.
  virtual double GetMetersPerCell() const = 0;
};

class RenderCacheImageExprSCSurface : public RenderCacheImageExpr {
public:
  static constexpr int kMaxMipLevels = 7;

  // Keeps the surface manager's lock shared and one rectangle of tiles locked for read while it
  // lives.
  class SourceRasterLockSurface : public asbuilt_core::image_expr::SourceRasterLock {
  public:
    // Throws "could not lock tile memory" when the cache gives no lock.
    SourceRasterLockSurface(SurfaceManager& surfaces, std::int32_t surfaceId, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height);
    ~SourceRasterLockSurface() override;

    SurfaceManager& surfaces;
    void* lock = nullptr; // surface_cache::SurfaceCacheL1::Lock
  };

  RenderCacheImageExprSCSurface(std::uint32_t layerType, std::string layerName, std::uint32_t function,
                                std::uint32_t componentType, double metersPerCell);
  ~RenderCacheImageExprSCSurface() override;

  bool Prepare(RCExprContext& context, int& sourceCount) override;
  void LockSources(RCExprContext& context, const asbuilt_core::image_expr::ImageRegion& region,
                   asbuilt_core::image_expr::EvaluationInstance& instance) override;
  void Evaluate(const asbuilt_core::image_expr::ImageRegion& region,
                asbuilt_core::image_expr::EvaluationInstance& instance,
                const asbuilt_core::image_expr::ImageRect& rect, const asbuilt_core::image_expr::RasterRef& destination,
                asbuilt_core::image_expr::RasterRef& result) override;
  void SetView(const ViewMatrix& matrix, const ViewMotion& motion, int viewMip) override;
  double GetMetersPerCell() const override { return metersPerCell; }

  int MipOffset() const { return mipOffset; }
  int LockSlot() const { return lockSlot; }

protected:
  // Reads "layerName", "functionFourCC", "componentType" and "metersPerCell" in that order.
  template <typename Leaf> static asbuilt_core::Ptr<ImageExpr> CreateLeaf(const Json::Value& object);

private:
  std::shared_ptr<SurfaceObserver> observer;
  SurfaceManager* surfaceManager = nullptr;
  LayerManager* layerManager = nullptr;
  const std::uint32_t layerType;
  const std::string layerName;
  LayerManager::LayerInfo layerInfo;
  const std::uint32_t function;
  const std::uint32_t componentType;
  const double metersPerCell;
  int viewMip = 0;
  int mipOffset = 0;
  int mipLevelCount = 0;
  std::array<int, kMaxMipLevels> surfaceIds;
  std::int32_t tileEdge = 0;
  std::int32_t tilePitch = 0;
  int lockSlot = -1;
  bool registered = false;
};

class RenderCacheImageExprSCSurfaceAsBuilt : public RenderCacheImageExprSCSurface {
public:
  static constexpr std::uint32_t kLayerType = 0x61626C74; // 'ablt'
  RenderCacheImageExprSCSurfaceAsBuilt(std::string name, std::uint32_t function, std::uint32_t type, double mpc)
      : RenderCacheImageExprSCSurface(kLayerType, std::move(name), function, type, mpc)
  {
  }
  static asbuilt_core::Ptr<ImageExpr> Create(const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&);
};

class RenderCacheImageExprSCSurfaceTin : public RenderCacheImageExprSCSurface {
public:
  static constexpr std::uint32_t kLayerType = 0x74696E6D; // 'tinm'
  RenderCacheImageExprSCSurfaceTin(std::string name, std::uint32_t function, std::uint32_t type, double mpc)
      : RenderCacheImageExprSCSurface(kLayerType, std::move(name), function, type, mpc)
  {
  }
  static asbuilt_core::Ptr<ImageExpr> Create(const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&);
};

// The layer manager registered for a layer type, or null; takes no lock.
LayerManager* FindLayerManager(std::uint32_t layerType, SurfaceManager& surfaces);

// Calls visit on every source leaf of the tree, in depth-first order.
template <typename Visit> void ForEachSourceLeaf(asbuilt_core::image_expr::ImageExpr& root, Visit&& visit)
{
  asbuilt_core::image_expr::VisitTree(root, [&](asbuilt_core::image_expr::ImageExpr& node) {
    if (auto* leaf = dynamic_cast<RenderCacheImageExpr*>(&node))
      visit(*leaf);
  });
}

} // namespace asbuilt_client_view
