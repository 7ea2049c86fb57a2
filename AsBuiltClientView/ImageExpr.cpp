/*
 * Supplies what expression nodes share: stack-like scratch memory, default tree walks and creation
 * from JSON by type name. A tree is built through the factory, then given a resolution, then
 * prepared, and only after that evaluated. The defaults of these steps pass the call on to the
 * children that GetChildren reports, so a node overriding a step calls the base version if its
 * children are to take part.
 */
#include "AsBuiltClientView/ImageExpr.h"

#include "AsBuiltCore/Json.h"

#include <json/value.h>

#include <algorithm>
#include <stdexcept>

namespace asbuilt_core::image_expr {

IntermediateRaster AllocateIntermediateRaster(std::int32_t height, std::int32_t stride, std::int32_t width,
                                              asbuilt_client_view::RCEvalContext& scratch)
{
  const std::int64_t pitch = std::int64_t(width) * stride;
  // Rounds the new mark up to a multiple of 8 so that the next raster starts aligned within the
  // buffer: from mark 0, one row of 5 cells of 3 bytes takes 15 bytes and moves the mark to 16.
  const std::int64_t end = (std::int64_t(scratch.fillMark) + pitch * height + 7) & ~std::int64_t(7);
  if (width < 0 || height < 0 || stride < 0 || end > scratch.capacity)
    throw std::runtime_error("intermediate raster overflow");
  IntermediateRaster raster{std::int32_t(pitch), scratch.data.get() + scratch.fillMark, &scratch, scratch.fillMark};
  scratch.fillMark = int(end);
  return raster;
}

void ReleaseIntermediateRaster(const IntermediateRaster& raster)
{
  // Resets the mark to where this raster began, which also gives up everything allocated after it;
  // rasters must therefore be released in reverse order.
  raster.scratch->fillMark = raster.mark;
}

int ImageExpr::GetChildren(ImageExpr**) const
{
  return 0;
}

int ImageExpr::GetMaxResolution() const
{
  // GetChildren gets no array size, so an override must not write more than kMaxChildren pointers.
  ImageExpr* children[kMaxChildren] = {};
  const int count = GetChildren(children);
  int best = 0;
  for (int i = 0; i < count; ++i) {
    const int child = children[i]->GetMaxResolution();
    // A child's 0 means it names no resolution and is passed over: 0 and 512 give 512, 256 and 512
    // give 256.
    if (child != 0 && (best == 0 || child < best))
      best = child;
  }
  return best;
}

void ImageExpr::SetResolution(asbuilt_client_view::RCExprContext& context, int value)
{
  // Checked before the assignment, so a rejected value leaves the node as it was. As 0 is refused
  // here, Prepare can take it to mean that no resolution was set.
  if (value <= 0 || value > 2048 || value % 8 != 0)
    throw std::runtime_error("invalid resolution");
  resolution = value;
  ImageExpr* children[kMaxChildren] = {};
  const int count = GetChildren(children);
  for (int i = 0; i < count; ++i)
    children[i]->SetResolution(context, value);
}

bool ImageExpr::Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount)
{
  if (resolution == 0)
    throw std::runtime_error("invalid resolution");
  ImageExpr* children[kMaxChildren] = {};
  const int count = GetChildren(children);
  for (int i = 0; i < count; ++i)
    children[i]->Prepare(context, sourceCount);
  return true;
}

void ImageExpr::LockSources(asbuilt_client_view::RCExprContext& context, const ImageRegion& region,
                            EvaluationInstance& instance)
{
  ImageExpr* children[kMaxChildren] = {};
  const int count = GetChildren(children);
  for (int i = 0; i < count; ++i)
    children[i]->LockSources(context, region, instance);
}

void ImageExpr::SetLayout(const CellElement* source, std::uint32_t count, std::uint32_t stride)
{
  count = std::min<std::uint32_t>(count, kMaxOutputElements);
  // Copies into the node's own array, to which layout.elements has pointed since construction; the
  // pointer itself stays unchanged.
  std::copy(source, source + count, elements.begin());
  layout.elementCount = count;
  layout.stride = stride;
}

// The map is not locked, so registration has to be finished before several threads create
// expressions.
void ImageExprFactory::Register(const std::string& type, Creator creator)
{
  m_creators[type] = creator;
}

Ptr<ImageExpr> ImageExprFactory::Create(const Json::Value& object)
{
  const std::string type = JsonGetString(object, "type");
  auto found = m_creators.find(type);
  if (found == m_creators.end())
    throw std::runtime_error("No Image Expression type registered for id: " + type);
  return found->second(object, *this);
}

ImageExprFactory& ClientViewExprFactory()
{
  // Deliberately never destroyed: render caches may still build expressions while static
  // destructors run at process exit.
  static auto* factory = new ImageExprFactory;
  return *factory;
}

} // namespace asbuilt_core::image_expr
