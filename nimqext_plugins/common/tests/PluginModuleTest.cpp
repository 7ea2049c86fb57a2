#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <gtest/gtest.h>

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
  plugintest::ModulePlugin made;
  ASSERT_NO_FATAL_FAILURE(MakeReportPlugin(made));
  nimq_ext::Query* query = made.query;
  EXPECT_EQ(Text(query->GetName()), L"Frame check");
  EXPECT_EQ(Text(query->GetDescription()), L"Checks the frame of a report plug-in.");
  EXPECT_EQ(&query->GetWizardPages(), &query->GetWizardPages());
}

} // namespace
} // namespace nimq_frame_test
