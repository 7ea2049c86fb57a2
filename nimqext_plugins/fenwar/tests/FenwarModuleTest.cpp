// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in, query, object and pages they make, registered under the module's own
// handle, with the texts of the module's own string table.
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"

#include <gtest/gtest.h>

namespace {

using nimq_frame_test::Text;

class FenwarModule : public plugintest::LoadedModule {
protected:
  FenwarModule() : LoadedModule(FENWAR_MODULE) {}
};

} // namespace

TEST_F(FenwarModule, EntryPointsMakeTheActivitiesReportWithItsOwnTexts)
{
  plugintest::ModulePlugin made;
  ASSERT_NO_FATAL_FAILURE(MakeReportPlugin(made));
  nimq_ext::Query* query = made.query;
  nimq_ext::QueryObject* object = made.object;
  const GUID guid = made.plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0xAF667E50u);
  EXPECT_EQ(Text(query->GetName()), L"Activities and delays report");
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
}
