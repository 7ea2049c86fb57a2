// The resource-string cache: preloading, the fallback text, empty preloaded texts and stable
// references.
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kNoSuchString = 4242;      // no string of the program has this id
constexpr UINT kPreloadedWithoutText = 273; // in the preload list, absent from the table

class StringManager : public ::testing::Test {
protected:
  void SetUp() override { velmora::ResetStringCacheForTest(); }
  void TearDown() override { velmora::ResetStringCacheForTest(); }
};

TEST_F(StringManager, FirstCallFillsThePreloadListWhateverItsId)
{
  ASSERT_EQ(velmora::CachedStringCount(), 0u);
  EXPECT_EQ(velmora::ResourceString(IDS_HELP_FILE), L"Help\\VelmoraHELP.chm");
  std::size_t count = 0;
  const UINT* ids = velmora::PreloadStringIds(count);
  ASSERT_EQ(count, 66u);
  for (std::size_t i = 0; i < count; ++i)
    EXPECT_TRUE(velmora::IsStringCached(ids[i])) << ids[i];
  // 64 distinct preloaded ids plus the one asked for.
  EXPECT_EQ(velmora::CachedStringCount(), 65u);
  EXPECT_EQ(velmora::ResourceString(IDS_SETTINGS_ROOT), L"Software\\Halvex\\Orvan");
}

TEST_F(StringManager, MissingIdGivesTheFallbackAndIsNotCached)
{
  velmora::ResourceString(IDS_SETTINGS_PRODUCT);
  const std::size_t before = velmora::CachedStringCount();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(velmora::ResourceString(kNoSuchString), L"***String not maintained by manager***");
    EXPECT_FALSE(velmora::IsStringCached(kNoSuchString));
    EXPECT_EQ(velmora::CachedStringCount(), before);
  }
}

TEST_F(StringManager, PreloadedIdWithoutTextIsEmptyNotTheFallback)
{
  EXPECT_TRUE(velmora::ResourceString(kPreloadedWithoutText).IsEmpty());
  EXPECT_TRUE(velmora::IsStringCached(kPreloadedWithoutText));
}

TEST_F(StringManager, TwoCallsReturnTheSameObject)
{
  const CString& first = velmora::ResourceString(IDS_REMOTE_VIEW_TITLE);
  const CString& preloaded = velmora::ResourceString(IDS_SETTINGS_PRODUCT);
  for (int i = 0; i < 50; ++i)
    velmora::ResourceString(1000 + i); // later insertions do not move earlier entries
  EXPECT_EQ(&first, &velmora::ResourceString(IDS_REMOTE_VIEW_TITLE));
  EXPECT_EQ(&preloaded, &velmora::ResourceString(IDS_SETTINGS_PRODUCT));
  EXPECT_EQ(first, L"Remote connection - ");
}

} // namespace
