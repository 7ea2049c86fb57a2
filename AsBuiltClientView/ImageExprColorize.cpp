/*
 * Turns the values of a child raster into colours by means of a colour map. Create validates the
 * JSON and sorts the control points; Prepare turns them into a lookup table and selects a row
 * function that fits the child's cell layout. Evaluate has the child compute its cells and passes
 * them row by row to that function, which writes one colour per cell. The table is filled in
 * Prepare and only read in Evaluate, so Prepare has to come first.
 */
#include "AsBuiltClientView/ImageExprColorize.h"

#include "AsBuiltCore/Json.h"
#include "MultiStream/Log.h"

#include <json/value.h>

#include <algorithm>
#include <stdexcept>

namespace asbuilt_core::image_expr {

namespace {

// Members of something that is not an object read as null, like missing members.
const Json::Value& AsObject(const Json::Value& value)
{
  return value.isObject() ? value : Json::Value::nullSingleton();
}

// Names are matched exactly, including case; a missing or misspelt one is an error and does not
// fall back to a default.
SampleType SampleTypeFromName(const std::string& name)
{
  if (name == "last")
    return SampleType::Last;
  if (name == "nearest")
    return SampleType::Nearest;
  if (name == "linear")
    return SampleType::Linear;
  throw std::runtime_error("unexpected sample type, must be (last|nearest|linear)");
}

} // namespace

template <typename Traits>
ImageExprColorize<Traits>::ImageExprColorize(const Ptr<ImageExpr>& child, std::vector<ColorMapPoint> colorMap,
                                             std::uint32_t colorKey, SampleType sample, bool clamp)
    : child(child), colorMap(std::move(colorMap)), colorKey(colorKey), sample(sample), clamp(clamp)
{
}

// The child is created last, after the node's own fields have passed their checks, so an error in
// these is reported before any error further down the tree.
template <typename Traits>
Ptr<ImageExpr> ImageExprColorize<Traits>::Create(const Json::Value& object, ImageExprFactory& factory)
{
  const std::uint32_t key = HexColor(JsonGetString(object, "color_key"));
  // A missing member reads as null here and is refused by the next check.
  const Json::Value& points = object["color_map"];
  if (!points.isArray() || points.isNull())
    throw std::runtime_error("Expecting \"color_map\" array");
  std::vector<ColorMapPoint> map;
  map.reserve(points.size());
  for (const Json::Value& point : points) {
    ColorMapPoint entry;
    entry.key = JsonGetReal(AsObject(point), "key");
    entry.color = HexColor(JsonGetString(AsObject(point), "color"));
    map.push_back(entry);
  }
  if (map.size() < 2)
    throw std::runtime_error("\"color_map\" requires at least 2 control points");
  // Prepare takes the first and last points as the lowest and highest keys, so the order in the
  // JSON does not matter. Points with equal keys are all kept, but their order among themselves is
  // not guaranteed.
  std::sort(map.begin(), map.end(), [](const ColorMapPoint& a, const ColorMapPoint& b) { return a.key < b.key; });
  // After sorting, equal ends mean that all keys are equal and the map spans no range: keys 3, 3
  // are refused, while 0, 0, 5 pass.
  if (map.front().key == map.back().key)
    throw std::runtime_error("\"color_map\" requires at least 2 control points with different map values");
  const bool clamp = JsonGetClamp(object);
  const SampleType sample = SampleTypeFromName(JsonGetString(object, "sample"));
  Ptr<ImageExpr> child = factory.Create(JsonGetObject(object, "expr"));
  return Ptr<ImageExpr>(new ImageExprColorize(child, std::move(map), key, sample, clamp));
}

template <typename Traits> int ImageExprColorize<Traits>::GetChildren(ImageExpr** children) const
{
  children[0] = child.get();
  return 1;
}

template <typename Traits>
bool ImageExprColorize<Traits>::Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount)
{
  // Prepares the child first, since its layout decides the offsets, the stride and the kernel
  // below.
  ImageExpr::Prepare(context, sourceCount);
  const InterleavedCellDescription& source = child->Layout();
  if (source.elementCount > InterleavedCellDescription::kMaxElements)
    throw std::runtime_error("too many cell elements");
  // The output is a single colour element whose type follows the size of the destination pixel:
  // two bytes give uint16, otherwise uint32.
  CellElement own{sizeof(Dst) == 2 ? kUInt16 : kUInt32, 1, 0, kColorFourCC};
  std::uint32_t stride = 0;
  InterleavedRaster::ComputeLayout(1, &own, false, stride);
  SetLayout(&own, 1, stride);

  BuildColorTable<Traits>(colorMap, sample, table.owned.get(), table.count);
  table.keyColor = Traits::FromColor(colorKey);
  // Keeps the keys and colours of both ends of the map, converted to the destination's pixel
  // format, beside the table.
  table.lo = colorMap.front().key;
  table.loColor = Traits::FromColor(colorMap.front().color);
  table.hi = colorMap.back().key;
  table.hiColor = Traits::FromColor(colorMap.back().color);
  table.stride = source.stride;
  // A child without elements has nothing to colour; this is logged and reported by the return
  // value, not by an exception, and no kernel is selected.
  if (source.elementCount == 0) {
    VELMORA_LOG(Poco::Logger::get("AsBuiltCore.InterleavedRasterColorize"), Poco::Message::PRIO_ERROR,
                "ImageExprColorize", "function not found");
    return false;
  }
  // Only the first element is coloured; the others matter only as a possible alpha channel.
  const CellElement& coloured = source.elements[0];
  table.offset = coloured.offset;
  bool alpha = false;
  table.alphaOffset = 0;
  // Takes the first element that has both the alpha code and type uint8; an alpha element of
  // another type is passed over. Without a match the offset stays 0 and the kernel is selected
  // with alpha off.
  for (std::uint32_t i = 0; i < source.elementCount; ++i)
    if (source.elements[i].fourcc == kAlphaFourCC && source.elements[i].type == kUInt8) {
      alpha = true;
      table.alphaOffset = source.elements[i].offset;
      break;
    }
  table.kernel = SelectColorizeKernel<Traits>(coloured.type, alpha, clamp);
  return true;
}

template <typename Traits>
void ImageExprColorize<Traits>::Evaluate(const ImageRegion& region, EvaluationInstance& instance,
                                         const ImageRect& rect, const RasterRef& destination, RasterRef& result)
{
  if (!table.kernel)
    throw std::runtime_error("function not found");
  // Sized by the child's stride, not the output's, because it is offered to the child for its own
  // cells. It is given back on leaving, also when the child throws.
  ScopedIntermediateRaster scratch(rect.height, std::int32_t(table.stride), rect.width, *instance.context);
  RasterRef source;
  child->Evaluate(region, instance, rect, scratch.Ref(), source);
  // Source and destination advance by their own pitch, and the source pitch is the one the child
  // reported, as its cells need not lie in the scratch raster.
  for (std::int32_t row = 0; row < rect.height; ++row)
    table.kernel(table, reinterpret_cast<Dst*>(destination.data + std::ptrdiff_t(row) * destination.pitch),
                 source.data + std::ptrdiff_t(row) * source.pitch, rect.width);
  result = destination;
}

// The member templates are defined in this source file, so code elsewhere can link only against
// the variants instantiated here; a further traits type needs its own line.
template class ImageExprColorize<ColorTraits16SrcDst>;
template class ImageExprColorize<ColorTraitsUBSrcDst>;

} // namespace asbuilt_core::image_expr
