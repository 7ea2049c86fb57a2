/*
 * Fills the process-wide registries the client view reads later: expression types by name, tile
 * codecs, and the codec code for each component type. The whole body runs under one once_flag, so
 * concurrent callers wait until the first has finished. Loggers come first, and the codecs must
 * exist before the table takes their codes.
 */
#include "AsBuiltClientView/Initialize.h"

#include "AsBuiltClientView/CodecTable.h"
#include "AsBuiltClientView/ImageExprArithmetic.h"
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltCore/InterleavedCellDescription.h"

#include <mutex>

namespace asbuilt_client_view {

void Initialize()
{
  static std::once_flag once;
  std::call_once(once, [] {
    InitLoggers();

    using namespace asbuilt_core::image_expr;
    ImageExprFactory& factory = ClientViewExprFactory();
    factory.Register("colorize16", &ImageExprColorize16::Create);
    factory.Register("colorize32", &ImageExprColorize32::Create);
    factory.Register("arithmetic", &ImageExprArithmetic::Create);
    factory.Register("asbuilt", &RenderCacheImageExprSCSurfaceAsBuilt::Create);
    factory.Register("tin", &RenderCacheImageExprSCSurfaceTin::Create);

    // Destroyed at process exit, after the application has closed the surface cache.
    static SurfaceCacheCodecLz4 lz4(SurfaceCacheCodecLz4::kFourCC, 4096);
    // Static, because the list below keeps plain pointers that must stay valid after this lambda
    // returns.
    static SurfaceCacheCodecLz4Real<float, 1> real(SurfaceCacheCodecLz4Real<float, 1>::kFourCC, 4096);
    auto& codecs = surface_cache::SurfaceCacheL2::RegisteredCodecs();
    codecs.push_back(&lz4);
    codecs.push_back(&real);

    auto& table = CodecByComponentType();
    // Only these two component types get an entry here.
    table[asbuilt_core::kUInt16] = lz4.GetFourCC();
    table[asbuilt_core::kReal32] = real.GetFourCC();
  });
}

} // namespace asbuilt_client_view
