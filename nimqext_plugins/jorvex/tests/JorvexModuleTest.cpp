// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in, query and wizard pages they make and the texts they show.
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class JorvexModule : public plugintest::LoadedModule {
protected:
  JorvexModule() : LoadedModule(JORVEX_MODULE) {}
};

} // namespace

TEST_F(JorvexModule, EntryPointsMakeTheMachineStatusReportWithItsTexts)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  const GUID expected = {0x1ED5F0C1, 0x1760, 0x4F96, {0xA1, 0xFB, 0x10, 0xAB, 0x1E, 0xE5, 0xC2, 0x57}};
  EXPECT_EQ(std::memcmp(&guid, &expected, sizeof guid), 0);
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_STREQ(query->GetName().GetString(), L"Machine Status report");
  EXPECT_STREQ(query->GetDescription().GetString(),
               L"Export machine status data for one or more machines for a given time period");
  EXPECT_EQ(query->GetVersion(), 65536);
  CString reason;
  EXPECT_TRUE(query->ValidateExecuteConditions(reason)) << "no project needed";

  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  EXPECT_STREQ(object->TranslateErrorCode(17).GetString(), L"Failed to write to target file.");

  // The six pages in order: the host's four and the report's two, with the report's titles.
  std::vector<nimq_ext::CWizardPage*>& pages = query->GetWizardPages();
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(&query->GetWizardPages(), &pages);
  EXPECT_STREQ(pages[3]->GetTitle().GetString(), L"Configure & Execute");
  EXPECT_STREQ(pages[5]->GetTitle().GetString(), L"Results summary");
  EXPECT_EQ(pages[1]->m_flags & 0x00110000u, 0x00100000u) << "many machines, no operator list";

  // Two plug-in objects of one library are two objects, each with its own query.
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetQuery(), query);
  destroy(second);
  destroy(plugin);
}
