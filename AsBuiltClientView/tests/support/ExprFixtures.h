// Test support of the image expressions: a leaf over a raster held in memory, JSON documents of
// the grammar, and evaluation of a tree over one rect.
#pragma once

#include "AsBuiltClientView/ImageExpr.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace asbuilt_view_test {

// A source leaf over width x height cells in memory (first cell at cell 0, 0 of the region); it
// copies the rect into the destination, or, when inPlace is set, reports a pointer into its cells.
class MemoryLeaf : public asbuilt_client_view::RenderCacheImageExpr {
public:
  MemoryLeaf(std::vector<CellElement> cellElements, std::uint32_t stride, int width, int height,
             double metersPerCell = 1.0)
      : width(width), height(height), metersPerCell(metersPerCell),
        cells(std::size_t(width) * std::size_t(height) * stride)
  {
    SetLayout(cellElements.data(), std::uint32_t(cellElements.size()), stride);
  }

  template <typename T> void Set(int x, int y, std::uint32_t offset, T value)
  {
    std::memcpy(&cells[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * layout.stride + offset], &value,
                sizeof value);
  }

  void SetView(const asbuilt_client_view::ViewMatrix&, const asbuilt_client_view::ViewMotion&, int mip) override
  {
    viewMip = mip;
    ++views;
  }
  double GetMetersPerCell() const override { return metersPerCell; }
  void Evaluate(const asbuilt_core::image_expr::ImageRegion& region, asbuilt_core::image_expr::EvaluationInstance&,
                const asbuilt_core::image_expr::ImageRect& rect, const asbuilt_core::image_expr::RasterRef& destination,
                asbuilt_core::image_expr::RasterRef& result) override
  {
    if (failWith)
      throw std::runtime_error(failWith);
    cellsEvaluated += std::int64_t(rect.width) * rect.height;
    const std::uint32_t stride = layout.stride;
    for (int row = 0; row < rect.height; ++row)
      for (int col = 0; col < rect.width; ++col) {
        const int x = Wrap(region.cellX + rect.x + col, width), y = Wrap(region.cellY + rect.y + row, height);
        std::memcpy(destination.data + std::ptrdiff_t(row) * destination.pitch + std::ptrdiff_t(col) * stride,
                    &cells[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * stride], stride);
      }
    result = destination;
  }

  static int Wrap(int value, int size) { return ((value % size) + size) % size; }

  int width, height;
  double metersPerCell;
  std::vector<unsigned char> cells;
  const char* failWith = nullptr;
  std::int64_t cellsEvaluated = 0;
  int viewMip = -1;
  int views = 0;
};

inline Json::Value ParseJson(const std::string& text)
{
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
    throw std::runtime_error(errors);
  return root;
}

inline asbuilt_core::InterleavedCellDescription::CellElement Element(std::uint32_t type, std::uint32_t fourcc,
                                                                    std::uint32_t offset = 0)
{
  return {type, 1, offset, fourcc};
}

inline constexpr std::uint32_t kHghtId = 0x68676874; // 'hght'
inline constexpr std::uint32_t kPassId = 0x70617373; // 'pass'
inline constexpr std::uint32_t kAlphId = 0x616C7068; // 'alph'

// Prepares a tree and evaluates rect (from cell 0, 0) into a raster of width x height cells of the
// root's stride; returns the cells.
inline std::vector<unsigned char> EvaluateTree(asbuilt_core::image_expr::ImageExpr& root, int width, int height)
{
  asbuilt_client_view::RCExprContext context;
  root.SetResolution(context, 256);
  int sources = 0;
  root.Prepare(context, sources);
  asbuilt_client_view::RCEvalContext scratch;
  asbuilt_core::image_expr::EvaluationInstance instance(scratch);
  std::vector<unsigned char> out(std::size_t(width) * std::size_t(height) * root.Layout().stride);
  const asbuilt_core::image_expr::RasterRef destination{std::int32_t(width * root.Layout().stride), out.data()};
  asbuilt_core::image_expr::RasterRef result;
  root.Evaluate({}, instance, {0, 0, width, height}, destination, result);
  if (result.data != destination.data)
    throw std::runtime_error("result elsewhere");
  return out;
}

} // namespace asbuilt_view_test
