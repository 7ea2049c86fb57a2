// Reads arbitrary text as a render cache's configuration: the JSON document, the expression tree
// built from it through the client view's registry, and the tree's preparation (colour tables,
// kernel choice, operand checks). Every fault must leave as a standard exception carrying one of
// the expression grammar's texts or the JSON reader's report; anything else aborts.
//
// Built by `make fuzz` (build-fuzz/bin/rendercacheconfigure_fuzz), seeded with the documents
// `VELMORA_FUZZ_SEEDS=corpus asbuilt_client_view_tests` leaves in corpus/rendercache-configure.
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/Json.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A leaf over a constant cell of the named component type, so that fuzzed colour maps and
// arithmetic reach their preparation (the layer leaves need a running layer manager).
class ConstantLeaf : public asbuilt_client_view::RenderCacheImageExpr {
public:
  explicit ConstantLeaf(std::uint32_t type, double metersPerCell) : metersPerCell(metersPerCell)
  {
    const CellElement element{type, 1, 0, 0x68676874};
    SetLayout(&element, 1, asbuilt_core::ComponentTypeSize(type));
  }
  static asbuilt_core::Ptr<ImageExpr> Create(const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&)
  {
    return asbuilt_core::Ptr<ImageExpr>(new ConstantLeaf(
        asbuilt_core::ComponentTypeFromName(asbuilt_core::JsonGetString(object, "componentType")),
        asbuilt_core::JsonGetReal(object, "metersPerCell")));
  }
  void SetView(const asbuilt_client_view::ViewMatrix&, const asbuilt_client_view::ViewMotion&, int) override {}
  double GetMetersPerCell() const override { return metersPerCell; }
  void Evaluate(const asbuilt_core::image_expr::ImageRegion&, asbuilt_core::image_expr::EvaluationInstance&,
                const asbuilt_core::image_expr::ImageRect&, const asbuilt_core::image_expr::RasterRef& destination,
                asbuilt_core::image_expr::RasterRef& result) override
  {
    result = destination;
  }

private:
  double metersPerCell;
};

bool Expected(const std::string& text)
{
  static const char* const prefixes[] = {
      "Json parse error: Expected ",
      "function must be one of uint8, uint16, uint32, uint64, real32, real64",
      "No Image Expression type registered for id: ",
      "8 characters expected for hex RRGGBBAA color",
      "Expecting \"color_map\" array",
      "\"color_map\" requires at least 2 control points",
      "unexpected sample type, must be (last|nearest|linear)",
      "* Line ",                             // the JSON reader's report
      "Exceeded stackLimit in readValue().", // the reader's limit on nesting
  };
  for (const char* prefix : prefixes)
    if (text.rfind(prefix, 0) == 0)
      return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool initialized = [] {
    asbuilt_core::Initialize();
    asbuilt_client_view::Initialize();
    asbuilt_core::image_expr::ClientViewExprFactory().Register("constant", &ConstantLeaf::Create);
    return true;
  }();
  (void)initialized;
  static boost::asio::io_context worker;
  static asbuilt_client_view::SurfaceManager surfaces(worker);
  static auto cache = std::make_shared<asbuilt_client_view::RenderCache>(surfaces, worker, 64, 4, nullptr);
  try {
    cache->DoConfigure(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception& error) {
    if (!Expected(error.what()))
      std::abort();
  }
  cache->DoConfigure(std::string()); // releases the tree and the context's cycle
  return 0;
}
