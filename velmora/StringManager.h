// The resource-string manager: one process-wide cache from string id to text, behind
// CMyVelmoraApp::GetString, AppGetString and AppGetStringPtr.
//
// The first call ever fills the cache with the preload list (registry names, list titles and
// file filters used at start-up); a preloaded id whose string is missing is cached empty. Any
// other id is loaded on first use and cached; an id without a string gives the fallback text
// "***String not maintained by manager***" and is not cached, so a later call tries again.
// Texts come from the current resource module (the resource library when one is loaded).
// Entries are never replaced or removed, so a returned reference stays valid until exit.
// The cache is used on the UI thread only and has no lock.
#pragma once

#include "platform/base/String.h"

#include <cstddef>

namespace velmora {

const CString& ResourceString(UINT id);
// The ids the first call loads, in order (two appear twice).
const UINT* PreloadStringIds(std::size_t& count);
// For tests: whether an id is in the cache, how many entries it holds, and emptying it so
// that the next call starts afresh.
bool IsStringCached(UINT id);
std::size_t CachedStringCount();
void ResetStringCacheForTest();

} // namespace velmora
