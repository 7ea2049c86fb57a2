// The arithmetic node ("arithmetic"): adds or subtracts two operands of the same cell layout, cell
// by cell, with the row kernel of the operator and component type chosen in Prepare.
#pragma once

#include "AsBuiltClientView/ImageExpr.h"

#include <string>

namespace asbuilt_core::image_expr {

class ImageExprArithmetic : public ImageExpr {
public:
  using Kernel = void (*)(unsigned char* destination, std::uint32_t destinationStride, const unsigned char* left,
                          std::uint32_t leftStride, const unsigned char* right, std::uint32_t rightStride,
                          int width);

  ImageExprArithmetic(const Ptr<ImageExpr>& left, std::string operation, const Ptr<ImageExpr>& right);

  // Parses "expr1", "operator" and "expr2" in that order; the operator is checked in Prepare.
  static Ptr<ImageExpr> Create(const Json::Value& object, ImageExprFactory& factory);

  int GetChildren(ImageExpr** children) const override;
  bool Prepare(asbuilt_client_view::RCExprContext& context, int& sourceCount) override;
  void Evaluate(const ImageRegion& region, EvaluationInstance& instance, const ImageRect& rect,
                const RasterRef& destination, RasterRef& result) override;

private:
  Ptr<ImageExpr> left;
  std::string operation;
  Ptr<ImageExpr> right;
  Kernel kernel = nullptr;
};

} // namespace asbuilt_core::image_expr
