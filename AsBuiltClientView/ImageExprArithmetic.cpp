/*
 * Combines the rasters of two child expressions cell by cell, by addition or subtraction. Create
 * builds both children through the factory; Prepare compares their layouts, derives the output
 * layout and picks a row function for the first element's type. Evaluate then lets each child
 * compute its raster, with scratch memory on offer, and runs that function over each row. A second
 * element, if present, is not added or subtracted but averaged.
 */
#include "AsBuiltClientView/ImageExprArithmetic.h"

#include "AsBuiltCore/Json.h"

#include <json/value.h>

#include <cstring>
#include <stdexcept>

namespace asbuilt_core::image_expr {

namespace {

// Copies the bytes instead of casting the pointer, because an element's offset and stride need not
// suit the alignment of T.
template <typename T> T Load(const unsigned char* cell)
{
  T value;
  std::memcpy(&value, cell, sizeof value);
  return value;
}

// Handles one row of a single element; each pointer moves by its own stride, so the operands and
// the output may pad their cells differently. Integer sums wrap around, so 200 + 100 in uint8
// gives 44, while integer differences stop at 0, so 5 - 7 gives 0 and not 254. Floating-point
// differences may be negative.
template <typename T, bool kAdd>
void Row(unsigned char* destination, std::uint32_t destinationStride, const unsigned char* left,
         std::uint32_t leftStride, const unsigned char* right, std::uint32_t rightStride, int width)
{
  for (int i = 0; i < width; ++i) {
    const T l = Load<T>(left), r = Load<T>(right);
    T value;
    if constexpr (kAdd)
      value = T(l + r);
    else if constexpr (std::is_floating_point_v<T>)
      value = T(l - r);
    else
      value = r < l ? T(l - r) : T(0);
    // Both operands were loaded before this write, and only the element's own bytes are written,
    // leaving the rest of the output cell alone.
    std::memcpy(destination, &value, sizeof value);
    destination += destinationStride;
    left += leftStride;
    right += rightStride;
  }
}

// Turns the run-time component type into a function compiled for it, so the type is tested once
// per Prepare and not for each cell. Types without a case, such as signed integers, are refused
// with an error naming the operation.
template <bool kAdd> ImageExprArithmetic::Kernel Pick(std::uint32_t type)
{
  switch (type) {
  case kUInt8:
    return &Row<std::uint8_t, kAdd>;
  case kUInt16:
    return &Row<std::uint16_t, kAdd>;
  case kUInt32:
    return &Row<std::uint32_t, kAdd>;
  case kUInt64:
    return &Row<std::uint64_t, kAdd>;
  case kReal32:
    return &Row<float, kAdd>;
  case kReal64:
    return &Row<double, kAdd>;
  default:
    throw std::runtime_error(kAdd ? "unsupported operand type for arithmetic add image expression"
                                  : "unsupported operand type for arithmetic subtract image expression");
  }
}

} // namespace

ImageExprArithmetic::ImageExprArithmetic(const Ptr<ImageExpr>& left, std::string operation,
                                         const Ptr<ImageExpr>& right)
    : left(left), operation(std::move(operation)), right(right)
{
}

Ptr<ImageExpr> ImageExprArithmetic::Create(const Json::Value& object, ImageExprFactory& factory)
{
  Ptr<ImageExpr> left = factory.Create(JsonGetObject(object, "expr1"));
  std::string operation = JsonGetString(object, "operator");
  Ptr<ImageExpr> right = factory.Create(JsonGetObject(object, "expr2"));
  return Ptr<ImageExpr>(new ImageExprArithmetic(left, std::move(operation), right));
}

int ImageExprArithmetic::GetChildren(ImageExpr** children) const
{
  children[0] = left.get();
  children[1] = right.get();
  return 2;
}

bool ImageExprArithmetic::Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount)
{
  // The children go first: nodes like this one set their layout in Prepare, and the checks below
  // read those layouts.
  ImageExpr::Prepare(context, sourceCount);
  const InterleavedCellDescription& l = left->Layout();
  const InterleavedCellDescription& r = right->Layout();
  if (l.elementCount > InterleavedCellDescription::kMaxElements ||
      r.elementCount > InterleavedCellDescription::kMaxElements)
    throw std::runtime_error("too many cell elements");
  // One kernel reads both operands as the same type, so differing elements cannot be combined.
  if (!InterleavedCellDescription::HasSameElements(l, r))
    throw std::runtime_error("left and right types must be equal for arithmetic image expression");
  // Works on a copy, so that laying out the output does not alter the left operand's elements.
  // Operand elements after the second are dropped.
  CellElement own[kMaxOutputElements] = {};
  const std::uint32_t count = std::min<std::uint32_t>(l.elementCount, kMaxOutputElements);
  std::copy(l.elements, l.elements + count, own);
  std::uint32_t stride = 0;
  InterleavedRaster::ComputeLayout(count, own, false, stride);
  SetLayout(own, count, stride);
  const bool add = operation == "+" || operation == "add";
  if (!add && operation != "-" && operation != "subtract")
    throw std::runtime_error("unsupported operation for arithmetic image expression");
  // Without elements own[0] is only a blank entry, and there would be no type to choose a kernel
  // by.
  if (count == 0)
    throw std::runtime_error(add ? "unsupported operand type for arithmetic add image expression"
                                 : "unsupported operand type for arithmetic subtract image expression");
  kernel = add ? Pick<true>(own[0].type) : Pick<false>(own[0].type);
  return true;
}

void ImageExprArithmetic::Evaluate(const ImageRegion& region, EvaluationInstance& instance, const ImageRect& rect,
                                   const RasterRef& destination, RasterRef& result)
{
  const InterleavedCellDescription& l = left->Layout();
  const InterleavedCellDescription& r = right->Layout();
  // Both buffers are held while the children run, so nested nodes draw on what remains. For 64 x
  // 64 cells of 4 bytes each takes 16384 bytes, and the two together fill the default 32768. They
  // are released in reverse order of declaration, as the scratch buffer requires.
  ScopedIntermediateRaster leftScratch(rect.height, std::int32_t(l.stride), rect.width, *instance.context);
  ScopedIntermediateRaster rightScratch(rect.height, std::int32_t(r.stride), rect.width, *instance.context);
  // A child may report cells that lie elsewhere than in the buffer it was offered, so the loop
  // uses the pitch and data of these results.
  RasterRef leftResult, rightResult;
  left->Evaluate(region, instance, rect, leftScratch.Ref(), leftResult);
  right->Evaluate(region, instance, rect, rightScratch.Ref(), rightResult);
  const bool second = layout.elementCount > 1;
  for (std::int32_t row = 0; row < rect.height; ++row) {
    unsigned char* out = destination.data + std::ptrdiff_t(row) * destination.pitch;
    const unsigned char* a = leftResult.data + std::ptrdiff_t(row) * leftResult.pitch;
    const unsigned char* b = rightResult.data + std::ptrdiff_t(row) * rightResult.pitch;
    // The kernel is null until Prepare has chosen one, so Prepare must have succeeded before.
    kernel(out + elements[0].offset, layout.stride, a + l.elements[0].offset, l.stride, b + r.elements[0].offset,
           r.stride, rect.width);
    // The second element is handled as one byte and gets the mean of both operands, rounded down,
    // whichever operator is set: 255 and 128 give 383 / 2 = 191. Widening to unsigned keeps the
    // sum from being cut to a byte.
    if (second)
      for (std::int32_t i = 0; i < rect.width; ++i)
        out[std::size_t(i) * layout.stride + elements[1].offset] = std::uint8_t(
            (unsigned(a[std::size_t(i) * l.stride + l.elements[1].offset]) +
             unsigned(b[std::size_t(i) * r.stride + r.elements[1].offset])) /
            2);
  }
  result = destination;
}

} // namespace asbuilt_core::image_expr
