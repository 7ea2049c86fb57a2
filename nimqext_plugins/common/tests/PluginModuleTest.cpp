#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nimq_frame_test {
namespace {

// The frame's test plug-in, loaded by its absolute path for one test.
class PluginModule : public plugintest::LoadedModule {
protected:
  PluginModule() : LoadedModule(FRAME_TEST_PLUGIN) {}
};

TEST_F(PluginModule, RegistersWithTheFrameworkAndReadsOnlyItsOwnStrings)
{
  const auto attached = Entry<bool (*)()>("FrameTestPluginAttached");
  const auto resources = Entry<HINSTANCE (*)()>("FrameTestPluginResources");
  const auto text = Entry<void (*)(UINT, CString*)>("FrameTestPluginString");
  ASSERT_TRUE(attached && resources && text);
  EXPECT_TRUE(attached());
  EXPECT_EQ(resources(), module);
  EXPECT_NE(resources(), PluginResources());

  // The same id in two modules: each reads its own text.
  CString own;
  text(IDS_XML_RECORD, &own);
  EXPECT_EQ(Text(own), L"Plug-in record");
  EXPECT_EQ(Text(LoadPluginString(IDS_XML_RECORD)), L"Record");
  // An id only the test program's table holds is no text of the plug-in's.
  CString missing = L"unset";
  text(IDS_CSV_NAME, &missing);
  EXPECT_TRUE(missing.IsEmpty());
}

TEST_F(PluginModule, EntryPointsMakeAndDestroyThePluginWithItsQuery)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_EQ(Text(query->GetName()), L"Frame check");
  EXPECT_EQ(Text(query->GetDescription()), L"Checks the frame of a report plug-in.");
  EXPECT_EQ(query->GetVersion(), 65536);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  EXPECT_EQ(&query->GetWizardPages(), &query->GetWizardPages());

  // Two plug-in objects of one library are two objects.
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, plugin);
  EXPECT_NE(second->GetQuery(), query);
  destroy(second);
  destroy(plugin);
}

} // namespace
} // namespace nimq_frame_test
