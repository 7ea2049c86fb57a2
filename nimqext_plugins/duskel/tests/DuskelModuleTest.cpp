// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in and query they make and the texts they show.
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

namespace {

class DuskelModule : public plugintest::LoadedModule {
protected:
  DuskelModule() : LoadedModule(DUSKEL_MODULE) {}
};

} // namespace

TEST_F(DuskelModule, EntryPointsMakeTheGradingReportWithItsTexts)
{
  plugintest::ModulePlugin made;
  ASSERT_NO_FATAL_FAILURE(MakeReportPlugin(made));
  nimq_ext::Query* query = made.query;
  nimq_ext::QueryObject* object = made.object;
  const GUID guid = made.plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x49FBE08Fu);
  EXPECT_STREQ(query->GetName().GetString(), L"Grading report");
  EXPECT_STREQ(object->TranslateErrorCode(18).GetString(), L"Failed to write to target file.");
  EXPECT_STREQ(object->TranslateErrorCode(17).GetString(),
               L"Couldn't find reference surface in current project file.");
}
