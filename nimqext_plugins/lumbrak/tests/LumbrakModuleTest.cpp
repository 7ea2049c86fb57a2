// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in and query they make and the texts of its own string table.
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

namespace {

class LumbrakModule : public plugintest::LoadedModule {
protected:
  LumbrakModule() : LoadedModule(LUMBRAK_MODULE) {}
};

} // namespace

TEST_F(LumbrakModule, EntryPointsMakeTheGridUpdateWithItsTexts)
{
  plugintest::ModulePlugin made;
  ASSERT_NO_FATAL_FAILURE(MakeReportPlugin(made));
  nimq_ext::Query* query = made.query;
  nimq_ext::QueryObject* object = made.object;
  const GUID guid = made.plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0x32756D39u);
  EXPECT_STREQ(query->GetName().GetString(), L"Grid surface model generation");
  EXPECT_EQ(query->GetWizardPages().size(), 9u);
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  CQJ3File* const before = controller.GetProject();
  controller.SetProject(nullptr);
  CString reason;
  EXPECT_FALSE(query->ValidateExecuteConditions(reason));
  EXPECT_STREQ(
      reason.GetString(),
      L"In order to run this query there must be a valid project with a grid set as the current grid!");
  controller.SetProject(before);
  // The error codes keep the host's texts.
  EXPECT_STREQ(object->TranslateErrorCode(14).GetString(),
               object->nimq_ext::QueryObject::TranslateErrorCode(14).GetString());
}
