// The built plug-in module loaded by its absolute path, as the host loads it: its two entry
// points, the plug-in and query they make and the texts of its own string table; and a whole run
// of the module's query, loaded by the host's query controller from a plug-in folder of the
// test's own, configured from a saved query and run by the host's run thread against the site
// database, writing the fixture's file.
#include "HoltremSite.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/tests/LoadedModule.h"
#include "nimqext_plugins/holtrem/HoltremPlugin.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace holtremtest;

namespace {

class HoltremModule : public plugintest::LoadedModule {
protected:
  HoltremModule() : LoadedModule(HOLTREM_MODULE) {}
};

} // namespace

TEST_F(HoltremModule, EntryPointsMakeTheGenericExportWithItsTexts)
{
  const auto create = Entry<NimqCreatePluginFn>("CreatePlugin");
  const auto destroy = Entry<NimqDestroyPluginFn>("DestroyPlugin");
  ASSERT_TRUE(create && destroy);
  destroy(nullptr);

  nimq_ext::Plugin* plugin = create();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0xEB84833Cu);
  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(std::memcmp(&query->GetQueryGuid(), &guid, sizeof guid), 0);
  EXPECT_STREQ(query->GetName().GetString(), L"Generic export");
  EXPECT_STREQ(query->GetDescription().GetString(),
               L"Export data from the database to supported file types based on specified filter criteria");
  EXPECT_EQ(query->GetVersion(), 65536);
  EXPECT_EQ(query->GetWizardPages().size(), 10u);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);
  EXPECT_STREQ(object->TranslateErrorCode(17).GetString(), L"Failed to write to target file.");
  EXPECT_STREQ(object->TranslateErrorCode(14).GetString(),
               L"The query needs the machines and the start and end of the period to be chosen.");
  nimq_ext::Plugin* second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetQuery(), query);
  destroy(second);
  destroy(plugin);
}

TEST(HoltremModuleRun, TheControllersQueryRunsASavedExportIntoTheFixturesFile)
{
  ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
  HoltremSite site;
  ASSERT_TRUE(site.Ready());
  testsupport::TempFolder folder("holtrem-module");
  const fs::path plugins = folder.Path() / "plugins";
  std::error_code error;
  fs::create_directory(plugins, error);
  ASSERT_TRUE(fs::copy_file(HOLTREM_MODULE, plugins / "Holtrem.so", error)) << error.message();
  const MetricProcessUnits units;

  // The saved query as the wizard would have saved it.
  gen_exp::HoltremQueryObject source;
  site.Prepare(source);
  HoltremSite::Connect(source);
  source.SelectMachines({12, 14});
  const fs::path target = folder.Path() / "export.csv";
  source.m_fileName = WidePath(target);
  source.m_formatIndex = gen_exp::kFormatCsv;
  source.m_exportHeadings = true;
  source.m_exportUtc = true;
  source.m_selectedFields = RunFields();
  const std::string saved = SavedQuery(source);

  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  ASSERT_TRUE(controller.Init(plugins.wstring(), (folder.Path() / "nimqext_config.xml").wstring()));
  struct Unload {
    ~Unload() { nimq_ext::QueryController::Get().Done(); }
  } unload;
  nimq_ext::Query* query = controller.FindQuery(gen_exp::kHoltremGuid);
  ASSERT_NE(query, nullptr);
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(object, nullptr);
  nimq_ext::MXMLDocument document;
  ASSERT_TRUE(document.LoadFromMemory(saved.data(), saved.size()));
  ASSERT_TRUE(object->Serialise(document.GetRootElement(), true));
  HoltremSite::Connect(*object);
  ASSERT_TRUE(object->Execute()) << object->m_errorCode.load();
  ASSERT_TRUE(object->WaitForRun(kRunBound));
  ASSERT_EQ(object->m_errorCode.load(), 0u) << object->TranslateErrorCode(object->m_errorCode).GetString();
  EXPECT_EQ(object->ResultsDelivered(), 5u);
  EXPECT_EQ(ReadAll(target), Golden("HoltremRun.csv"));
  query->ReleaseObjects();
}
