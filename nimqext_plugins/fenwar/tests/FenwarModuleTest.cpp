// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in, query, object and pages they make, registered under the module's own
// handle, with the texts of the module's own string table.
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using nimq_frame_test::Text;

class FenwarModule : public ::testing::Test {
protected:
  void SetUp() override
  {
    module = ::LoadLibraryW(FENWAR_MODULE);
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override
  {
    if (module != nullptr) {
      EXPECT_TRUE(::FreeLibrary(module));
    }
  }
  template <class F> F Entry(const char* name) const
  {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }

  HMODULE module = nullptr;
};

} // namespace

TEST_F(FenwarModule, EntryPointsMakeTheActivitiesReportWithItsOwnTexts)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0xAF667E50u);
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_EQ(Text(query->GetName()), L"Activities and delays report");
  EXPECT_EQ(query->GetVersion(), 65536);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  // Code 17 is the report's own; the host's text of it is another.
  EXPECT_EQ(Text(object->TranslateErrorCode(17)), L"Failed to write to target file.");
  nimq_ext::QueryObject host;
  EXPECT_NE(Text(host.TranslateErrorCode(17)), L"Failed to write to target file.");
  EXPECT_EQ(Text(object->TranslateErrorCode(13)), Text(host.TranslateErrorCode(13)));

  // The report's own pages are built from the module's resources, registered under its handle.
  std::vector<nimq_ext::CWizardPage*>& pages = query->GetWizardPages();
  ASSERT_EQ(pages.size(), 6u);
  for (std::size_t own : {3u, 5u})
    EXPECT_EQ(pages[own]->Resources(), module) << own;
  EXPECT_NE(pages[0]->Resources(), module) << "a host page";
  EXPECT_EQ(Text(pages[3]->GetTitle()), L"Export settings");
  EXPECT_EQ(Text(pages[5]->GetTitle()), L"Results summary");

  // Two plug-in objects of one library are two objects, each with its own query.
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetQuery(), query);
  destroy(second);
  destroy(plugin);
}
