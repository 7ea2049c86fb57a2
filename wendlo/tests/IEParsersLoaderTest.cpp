/*
 * Drives the loader that picks a parser library for an import or export type, loads it from one
 * folder and runs imports through the factory it gives. Most tests build a scratch folder, copy a
 * plug-in into it under the name the loader looks for (libRavenda.so for Ravenda) and hand over
 * the folder's path. The plug-in notes its loads in a file named by an environment variable, so
 * loads are counted from outside the loader. Scratch folders are declared before the loader that
 * uses them, so the loader is destroyed first.
 */
#include "wendlo/IEParsersLoader.h"

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using wendlo::test::LogCatcher;
using wendlo::test::ScratchFolder;

namespace {

// Every load of the stand-in plug-in, as the library's own path, in order.
class LoadLog {
public:
  // The variable has to be set before a plug-in is loaded, so a test declares its log ahead of the
  // loader. The destructor unsets it, and plug-ins loaded by later tests do not write to this log.
  LoadLog() : m_file(m_folder.Path() / "loads.txt") { ::setenv("WENDLO_FAKE_PLUGIN_LOG", m_file.c_str(), 1); }
  ~LoadLog() { ::unsetenv("WENDLO_FAKE_PLUGIN_LOG"); }
  std::vector<std::string> Loads() const
  {
    std::vector<std::string> lines;
    std::ifstream in(m_file);
    // Cut down to the file name, as the scratch folder's own path is of no interest to the tests.
    for (std::string line; std::getline(in, line);)
      lines.push_back(std::filesystem::path(line).filename().string());
    return lines;
  }

private:
  // Must stay declared before m_file, whose initial value is built from this folder's path.
  ScratchFolder m_folder;
  std::filesystem::path m_file;
};

// A loader that answers the layer question from a script instead of the dialog.
class ScriptedLoader : public CIEParsersLoader {
public:
  using CIEParsersLoader::CIEParsersLoader;
  int shown = 0;
  Text answer;

protected:
  Text ChooseLayer(const TextList& layers) override
  {
    ++shown;
    // A question with fewer than two layers would be pointless, so the loader must settle that
    // case itself.
    EXPECT_GE(layers.GetSize(), 2);
    return answer;
  }
};

} // namespace

TEST(ParsersLoader, LibraryByTypeFollowsTheTablesAndDefaults)
{
  // Imports and exports have separate tables: type 33 reads with Quendal but writes with
  // Tovrik.dll. Import names carry no extension, export names do. Types out of range, such as -3
  // and 100000, fall back to Ravenda and Tovrik.dll.
  const struct {
    int type;
    const wchar_t* import;
    const wchar_t* exportName;
  } cases[] = {
      {1, L"Quendal", L"Quendal.dll"},        {33, L"Quendal", L"Tovrik.dll"},
      {42, L"Ravenda", L"Quendal.dll"},       {5, L"Yarlow", L"Yarlow.dll"},
      {6, L"Skellan", L"Skellan.dll"},        {22, L"OrvanFormatParsers", L"Tovrik.dll"},
      {23, L"OrvanFormatParsers", L"Tovrik.dll"}, {54, L"OrvanFormatParsers", L"Tovrik.dll"},
      {28, L"Ravenda", L"OrvanFormatParsers.dll"}, {71, L"Ravenda", L"OrvanFormatParsers.dll"},
      {48, L"Ravenda", L"Tovrik.dll"},        {0, L"Ravenda", L"Tovrik.dll"},
      {-3, L"Ravenda", L"Tovrik.dll"},        {100000, L"Ravenda", L"Tovrik.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(CIEParsersLoader::ImportLibraryName(static_cast<EImportType>(c.type)), CString(c.import));
    EXPECT_EQ(CIEParsersLoader::ExportLibraryName(static_cast<EExportType>(c.type)), CString(c.exportName));
  }
}

TEST(ParsersLoader, OneLibraryServesTwoImportsWithOneLoad)
{
  LoadLog log;
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  {
    CIEParsersLoader loader(plugins.Wide().c_str());
    EXPECT_TRUE(loader.PrepareImporter(IMPORT_KOF));
    EXPECT_TRUE(loader.PrepareImporter(IMPORT_LANDXML));
    // Type 0 falls back to Ravenda, which the two types above use as well, so three calls leave
    // one line in the log.
    EXPECT_TRUE(loader.PrepareImporter(static_cast<EImportType>(0)));
    EXPECT_EQ(loader.LoadedLibraryName(), CString(L"Ravenda"));
  }
  EXPECT_EQ(log.Loads(), std::vector<std::string>{"libRavenda.so"});
}

TEST(ParsersLoader, AnotherLibraryReleasesTheFirstAndLoadsItsOwn)
{
  LoadLog log;
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  // The same plug-in under a second name; the log tells the two apart by file name.
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libQuendal.so");
  CIEParsersLoader loader(plugins.Wide().c_str());
  ASSERT_TRUE(loader.PrepareImporter(IMPORT_KOF));
  ASSERT_TRUE(loader.PrepareImporter(IMPORT_SHAPEFILE));
  EXPECT_EQ(loader.LoadedLibraryName(), CString(L"Quendal"));
  ASSERT_TRUE(loader.PrepareImporter(IMPORT_KOF));
  EXPECT_EQ(loader.LoadedLibraryName(), CString(L"Ravenda"));
  // Released in between: each change of library is a fresh load.
  EXPECT_EQ(log.Loads(), (std::vector<std::string>{"libRavenda.so", "libQuendal.so", "libRavenda.so"}));
}

TEST(ParsersLoader, AnImportRunsThroughTheLoadedFactory)
{
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  const auto script = plugins.Write("one.txt", "point P1 10 20 30\n");
  CIEParsersLoader loader(plugins.Wide().c_str());
  CIEData data{TIESettings()};
  EXPECT_EQ(loader.ImportInTheSameThread(&data, script.wstring().c_str(), IMPORT_KOF), IER_OK);
  ASSERT_EQ(data.GetNumberOfDatasets(), 1);
  EXPECT_NE(data.GetDatasetAt(0)->FindObject(L"P1"), nullptr);
}

TEST(ParsersLoader, ALibraryThatDoesNotLoadGivesNoFactoryAndOneLogLine)
{
  ScratchFolder noEntry;
  noEntry.Copy(WENDLO_NOENTRY_PLUGIN, "libRavenda.so");
  ScratchFolder garbage;
  garbage.Write("libRavenda.so", "this is no library\n");
  ScratchFolder empty;
  const struct {
    const ScratchFolder* folder;
    const char* reason;
  } cases[] = {
      {&empty, "not found"},
      {&garbage, "not a loadable library"},
      {&noEntry, "no such entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new catcher for each case, so the count of one line below belongs to this load alone.
    LogCatcher catcher;
    CIEParsersLoader loader(c.folder->Wide().c_str());
    EXPECT_FALSE(loader.PrepareImporter(IMPORT_KOF));
    EXPECT_FALSE(loader.IsLoaded());
    // Taken before the import, export and layer calls below, so whatever those log does not count.
    const auto lines = catcher.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Ravenda"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];

    CIEData data{TIESettings()};
    // Without a factory each entry point fails in its own way: an unsupported-format result, a
    // null thread or false.
    EXPECT_EQ(loader.ImportInTheSameThread(&data, L"/nowhere.kof", IMPORT_KOF), IER_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(loader.StartImportInSeparateThread(&data, L"/nowhere.kof", IMPORT_KOF), nullptr);
    EXPECT_EQ(loader.ExportInTheSameThread(&data, L"/nowhere.txt", EXPORT_TEXT), IER_FORMAT_NOT_SUPPORTED);
    EXPECT_FALSE(loader.ChooseXSectionLayer(&data, L"/nowhere.kof", IMPORT_SBG_ROAD));
  }
}

TEST(ParsersLoader, OnlyTheGivenFolderIsSearched)
{
  // A plug-in in the current folder is never picked up, nor is one reached through a relative
  // folder name.
  ScratchFolder planted;
  planted.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  const auto previous = std::filesystem::current_path();
  // The current folder belongs to the whole process. The checks until it is put back are EXPECTs,
  // which do not return early and leave it changed.
  std::filesystem::current_path(planted.Path());
  ScratchFolder empty;
  {
    LogCatcher catcher;
    CIEParsersLoader elsewhere(empty.Wide().c_str());
    EXPECT_FALSE(elsewhere.PrepareImporter(IMPORT_KOF));
    // Here "." is the planted folder, which does hold libRavenda.so, so the refusal comes from the
    // name being relative.
    CIEParsersLoader relative(L".");
    EXPECT_FALSE(relative.PrepareImporter(IMPORT_KOF));
  }
  std::filesystem::current_path(previous);
}

TEST(ParsersLoader, TheFieldDataPluginLoadsByItsNameFromTheProgramFolder)
{
  // The test program lives beside libRavenda.so, as the program does.
  ASSERT_EQ(std::filesystem::path(WENDLO_RAVENDA).parent_path(),
            std::filesystem::path(CStringA(CIEParsersLoader::ProgramFolder()).GetString()));
  CIEParsersLoader loader;
  EXPECT_TRUE(loader.PrepareImporter(IMPORT_KOF));
  EXPECT_TRUE(loader.IsLoaded());
}

TEST(ParsersLoader, OneLayerImportsWithoutAQuestionAndSeveralAsk)
{
  ScratchFolder plugins;
  plugins.Copy(WENDLO_FAKE_PLUGIN, "libRavenda.so");
  const auto one = plugins.Write("one.sbg", "layers A\n");
  const auto three = plugins.Write("three.sbg", "layers A B C\n");
  CIEData data{TIESettings()};
  {
    // Each block takes a fresh loader, so the question count and the chosen layer start over.
    ScriptedLoader loader(plugins.Wide().c_str());
    EXPECT_TRUE(loader.ChooseXSectionLayer(&data, one.wstring().c_str(), IMPORT_SBG_ROAD));
    EXPECT_EQ(loader.shown, 0);
    EXPECT_TRUE(loader.ChosenXSectionLayer().IsEmpty());
  }
  {
    ScriptedLoader loader(plugins.Wide().c_str());
    loader.answer = L"B";
    EXPECT_TRUE(loader.ChooseXSectionLayer(&data, three.wstring().c_str(), IMPORT_SBG_ROAD));
    EXPECT_EQ(loader.shown, 1);
    EXPECT_EQ(loader.ChosenXSectionLayer(), CString(L"B"));
  }
  {
    // Other types are never asked for layers.
    ScriptedLoader loader(plugins.Wide().c_str());
    EXPECT_TRUE(loader.ChooseXSectionLayer(&data, three.wstring().c_str(), IMPORT_KOF));
    EXPECT_EQ(loader.shown, 0);
  }
}
