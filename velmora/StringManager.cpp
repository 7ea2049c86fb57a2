/*
 * Serves resource strings from one map: ResourceString loads the whole preload list when it finds
 * the map empty, then adds other ids as they are asked for. The remaining functions inspect or
 * empty that map and load nothing.
 */
#include "velmora/StringManager.h"

#include <map>
#include <memory>

namespace velmora {

namespace {

// 336 and 338 stand here twice, so the 66 ids make 64 cache entries.
constexpr UINT kPreload[] = {
    277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 294, 295,
    273, 274, 275, 276,
    296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313,
    325, 326, 327, 328, 329, 330, 331,
    336, 338, 466, 465, 463, 881, 882, 391, 332, 334, 339, 413, 335, 336, 338, 105, 107, 108};
static_assert(sizeof(kPreload) / sizeof(kPreload[0]) == 66);

std::map<UINT, CString>& Cache()
{
  static std::map<UINT, CString> cache;
  return cache;
}

const CString& Fallback()
{
  static const CString text(L"***String not maintained by manager***");
  return text;
}

} // namespace

const UINT* PreloadStringIds(std::size_t& count)
{
  count = sizeof(kPreload) / sizeof(kPreload[0]);
  return kPreload;
}

const CString& ResourceString(UINT id)
{
  const CString& fallback = Fallback();
  std::map<UINT, CString>& cache = Cache();
  // Empty means not yet loaded: the preload runs once, and again only after a reset.
  if (cache.empty()) {
    for (UINT preload : kPreload) {
      CString text;
      if (!text.LoadString(preload))
        text.Empty();
      cache.emplace(preload, text); // an id already present keeps its first text
    }
  }
  if (auto it = cache.find(id); it != cache.end())
    return it->second;
  CString text;
  if (!text.LoadString(id))
    return fallback;
  // Inserting into a std::map moves no entry, so references handed out earlier stay good.
  return cache.emplace(id, text).first->second;
}

bool IsStringCached(UINT id)
{
  return Cache().count(id) != 0;
}

std::size_t CachedStringCount()
{
  return Cache().size();
}

void ResetStringCacheForTest()
{
  Cache().clear();
}

} // namespace velmora
