// The colour-map node ("colorize16", "colorize32"): colours its child's first cell element through
// a 2048-entry table filled in Prepare, with the kernel chosen there too.
#pragma once

#include "AsBuiltClientView/ImageExpr.h"
#include "AsBuiltClientView/InterleavedRasterColorize.h"

#include <vector>

namespace asbuilt_core::image_expr {

template <typename Traits> class ImageExprColorize : public ImageExpr {
public:
  using Dst = typename Traits::Dst;
  static constexpr std::uint32_t kColorFourCC = 0x636F6C72; // 'colr'
  static constexpr std::uint32_t kAlphaFourCC = 0x616C7068; // 'alph'

  ImageExprColorize(const Ptr<ImageExpr>& child, std::vector<ColorMapPoint> colorMap, std::uint32_t colorKey,
                    SampleType sample, bool clamp);

  // Parses "color_key", "color_map", "clamp", "sample" and "expr" in that order.
  static Ptr<ImageExpr> Create(const Json::Value& object, ImageExprFactory& factory);

  int GetChildren(ImageExpr** children) const override;
  // False, with "function not found" logged, when the child has no elements.
  bool Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount) override;
  void Evaluate(const ImageRegion& region, EvaluationInstance& instance, const ImageRect& rect,
                const RasterRef& destination, RasterRef& result) override;

  const ColorTable<Dst>& Table() const { return table; }

private:
  Ptr<ImageExpr> child;
  std::vector<ColorMapPoint> colorMap;
  std::uint32_t colorKey;
  SampleType sample;
  bool clamp;
  ColorTable<Dst> table;
};

using ImageExprColorize16 = ImageExprColorize<ColorTraits16SrcDst>;
using ImageExprColorize32 = ImageExprColorize<ColorTraitsUBSrcDst>;

} // namespace asbuilt_core::image_expr
