/*
 * Holds the codec list in a function-local static, built on first call.
 */
#include "SurfaceCache/SurfaceCacheL2.h"

namespace surface_cache {

std::vector<SurfaceCacheL2::Codec*>& SurfaceCacheL2::RegisteredCodecs()
{
  static std::vector<Codec*> codecs;
  return codecs;
}

} // namespace surface_cache
