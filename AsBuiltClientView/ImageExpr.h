// Image expressions: trees of nodes that read rasters of the surface cache (leaves) and colour or
// combine them (inner nodes), evaluated block by block into a render cache's image. The base node,
// the records of the evaluation protocol, the scratch allocator of intermediate rasters and the
// registry that builds nodes from their JSON objects by type name.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/RefCount.h"

#include <boost/core/noncopyable.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace asbuilt_client_view {

class RCExprContext;

// The scratch buffer of one render cache's evaluation: intermediate rasters are carved from it in
// last-in, first-out order, so Evaluate allocates nothing.
struct RCEvalContext {
  static constexpr int kCapacity = 32768;
  RCEvalContext() : data(new unsigned char[kCapacity]) {}

  int fillMark = 0;
  int capacity = kCapacity;
  std::unique_ptr<unsigned char[]> data;
};

} // namespace asbuilt_client_view

namespace asbuilt_core::image_expr {

// A raster as a node reads or writes it: bytes per row and the first cell.
struct RasterRef {
  std::int32_t pitch = 0;
  unsigned char* data = nullptr;
};

// A raster taken from the scratch buffer, with the mark to give it back at.
struct IntermediateRaster {
  std::int32_t pitch = 0;
  unsigned char* data = nullptr;
  asbuilt_client_view::RCEvalContext* scratch = nullptr;
  int mark = 0;
};

// width x height cells of stride bytes; the mark moves on by the size rounded up to 8 bytes.
// Throws "intermediate raster overflow", leaving the mark, when the scratch buffer is too small.
IntermediateRaster AllocateIntermediateRaster(std::int32_t height, std::int32_t stride, std::int32_t width,
                                              asbuilt_client_view::RCEvalContext& scratch);
void ReleaseIntermediateRaster(const IntermediateRaster& raster);

// Gives an intermediate raster back when it leaves scope, also while an exception passes.
class ScopedIntermediateRaster {
public:
  ScopedIntermediateRaster(std::int32_t height, std::int32_t stride, std::int32_t width,
                           asbuilt_client_view::RCEvalContext& scratch)
      : raster(AllocateIntermediateRaster(height, stride, width, scratch))
  {
  }
  ScopedIntermediateRaster(const ScopedIntermediateRaster&) = delete;
  ScopedIntermediateRaster& operator=(const ScopedIntermediateRaster&) = delete;
  ~ScopedIntermediateRaster() { ReleaseIntermediateRaster(raster); }

  RasterRef Ref() const { return {raster.pitch, raster.data}; }

  IntermediateRaster raster;
};

// The world square of one render block and its first cell at the block's level.
struct ImageRegion {
  double x = 0;
  double y = 0;
  double edge = 0;
  std::int32_t cellX = 0;
  std::int32_t cellY = 0;
};

// Cells to compute, relative to the region's first cell.
struct ImageRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// What a source leaf keeps locked while one block is evaluated.
class SourceRasterLock : public RefCount {
};

// The state of one block's evaluation: the scratch buffer and the source leaves' locks, which are
// released when the instance is destroyed.
class EvaluationInstance : private boost::noncopyable {
public:
  static constexpr int kMaxSources = 8;

  explicit EvaluationInstance(asbuilt_client_view::RCEvalContext& context) : context(&context) {}
  virtual ~EvaluationInstance() = default;

  asbuilt_client_view::RCEvalContext* context;
  std::array<Ptr<SourceRasterLock>, kMaxSources> slots;
};

class ImageExpr : public RefCount {
public:
  using CellElement = InterleavedCellDescription::CellElement;
  static constexpr int kMaxChildren = 2;
  static constexpr int kMaxOutputElements = 2;

  ImageExpr() { layout.elements = elements.data(); }
  ImageExpr(const ImageExpr&) = delete;
  ImageExpr& operator=(const ImageExpr&) = delete;

  // Writes up to kMaxChildren children; returns their number.
  virtual int GetChildren(ImageExpr** children) const;
  // The smallest non-zero resolution of the children; 0 when there is none.
  virtual int GetMaxResolution() const;
  // Throws "invalid resolution" unless 0 < resolution <= 2048 and a multiple of 8.
  virtual void SetResolution(asbuilt_client_view::RCExprContext& context, int resolution);
  // Throws "invalid resolution" before SetResolution; prepares the children in order.
  virtual bool Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount);
  virtual void LockSources(asbuilt_client_view::RCExprContext& context, const ImageRegion& region,
                           EvaluationInstance& instance);
  // Computes rect into destination and reports where the cells are (the destination, or for a
  // source leaf possibly the cache's own tile memory).
  virtual void Evaluate(const ImageRegion& region, EvaluationInstance& instance, const ImageRect& rect,
                        const RasterRef& destination, RasterRef& result) = 0;

  const InterleavedCellDescription& Layout() const { return layout; }
  int Resolution() const { return resolution; }

protected:
  // Replaces the output layout by count elements (at most kMaxOutputElements) and stride.
  void SetLayout(const CellElement* source, std::uint32_t count, std::uint32_t stride);

  std::array<CellElement, kMaxOutputElements> elements{};
  InterleavedCellDescription layout;
  int resolution = 0;
};

// The registry of expression types: type name (byte-wise, case-sensitive) to the creator of its
// node. A creator builds its children through the same registry.
class ImageExprFactory {
public:
  using Creator = Ptr<ImageExpr> (*)(const Json::Value& object, ImageExprFactory& factory);

  // Replaces an existing creator of the type.
  void Register(const std::string& type, Creator creator);
  // Reads "type" and calls its creator; throws "No Image Expression type registered for id: "
  // followed by the type for an unknown type.
  Ptr<ImageExpr> Create(const Json::Value& object);
  bool Has(const std::string& type) const { return m_creators.count(type) != 0; }

private:
  std::map<std::string, Creator> m_creators;
};

// The client view's one registry, filled at start-up and kept to the end of the process.
ImageExprFactory& ClientViewExprFactory();

// Walks the tree depth first, children in order, calling visit on every node.
template <typename Visit> void VisitTree(ImageExpr& node, Visit&& visit)
{
  visit(node);
  ImageExpr* children[ImageExpr::kMaxChildren] = {};
  const int count = node.GetChildren(children);
  for (int i = 0; i < count; ++i)
    VisitTree(*children[i], visit);
}

} // namespace asbuilt_core::image_expr
