// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in and query they make and the texts of its own string table.
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Loads the module anew for each test and unloads it afterwards, so whatever a test creates
// through the entry points must be destroyed before the test ends.
class LumbrakModule : public ::testing::Test {
protected:
  void SetUp() override
  {
    module = ::LoadLibraryW(LUMBRAK_MODULE);
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override
  {
    // TearDown also runs after the fatal assertion in SetUp has failed, and then there is no
    // module to free.
    if (module != nullptr) {
      EXPECT_TRUE(::FreeLibrary(module));
    }
  }
  template <class F> F Entry(const char* name) const
  {
    // Gives null for a name the module does not export; the caller has to check before calling.
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }

  HMODULE module = nullptr;
};

} // namespace

TEST_F(LumbrakModule, EntryPointsMakeTheGridUpdateWithItsTexts)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x32756D39u);
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  // Compares all 16 bytes, where the check above covers only the first field.
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_STREQ(query->GetName().GetString(), L"Grid surface model generation");
  EXPECT_EQ(query->GetVersion(), 65536);
  EXPECT_EQ(query->GetWizardPages().size(), 9u);
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  CQJ3File* const before = controller.GetProject();
  // The controller is shared by the whole process, so its project is put back below. The checks in
  // between are non-fatal, so a failure cannot skip that.
  controller.SetProject(nullptr);
  CString reason;
  EXPECT_FALSE(query->ValidateExecuteConditions(reason));
  EXPECT_STREQ(
      reason.GetString(),
      L"In order to run this query there must be a valid project with a grid set as the current grid!");
  controller.SetProject(before);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  // The error codes keep the host's texts.
  EXPECT_STREQ(object->TranslateErrorCode(14).GetString(),
               object->nimq_ext::QueryObject::TranslateErrorCode(14).GetString());
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetQuery(), query);
  // Both plug-ins go while their code is still loaded.
  destroy(second);
  destroy(plugin);
}
