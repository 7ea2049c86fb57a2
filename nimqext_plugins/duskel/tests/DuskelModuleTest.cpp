// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in and query they make and the texts they show.
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DuskelModule : public plugintest::LoadedModule {
protected:
  DuskelModule() : LoadedModule(DUSKEL_MODULE) {}
};

} // namespace

TEST_F(DuskelModule, EntryPointsMakeTheGradingReportWithItsTexts)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x49FBE08Fu);
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_STREQ(query->GetName().GetString(), L"Grading report");
  EXPECT_EQ(query->GetVersion(), 65536);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  EXPECT_STREQ(object->TranslateErrorCode(18).GetString(), L"Failed to write to target file.");
  EXPECT_STREQ(object->TranslateErrorCode(17).GetString(),
               L"Couldn't find reference surface in current project file.");
  // Two plug-in objects of one library are two objects, each with its own query.
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetQuery(), query);
  destroy(second);
  destroy(plugin);
}
