// The program's site-parameter object: loaded from the per-user file and installed as the one
// singleton, written back only where and when it must be.
#include "velmora/KvorParameters.h"

#include <chrono>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The parameter object under test is process-wide and backed by real files, so each test starts
// with none installed and an empty temporary folder, and both are removed again afterwards.
class KvorParametersTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    CSiteParameters::DestroyInstance();
    // The process id keeps test programs running at the same time apart; tests within one process
    // share the name, hence the emptying before use.
    m_folder = fs::temp_directory_path() / ("velmora-site-params-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override
  {
    // An object left installed would be handed to the next test's load, which would then ignore
    // its own path.
    CSiteParameters::DestroyInstance();
    fs::remove_all(m_folder);
  }
  CString Path(const char* name) const { return CString((m_folder / name).wstring().c_str()); }
  fs::path Native(const char* name) const { return m_folder / name; }

  fs::path m_folder;
};

} // namespace

TEST_F(KvorParametersTest, FirstRunStartsEmptyAndWritesTheGivenFileAtTheEnd)
{
  const CString path = Path("_params.xml");
  CKvorParameters* parameters = LoadSiteParameters(path);
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(CSiteParameters::Instance(), parameters) << "installed as the libraries' singleton";
  EXPECT_EQ(CKvorParameters::Instance(), parameters);
  EXPECT_EQ(parameters->GetFilePath(), path);
  // Loading a path with no file behind it creates nothing; the file first appears with the save.
  EXPECT_FALSE(fs::exists(Native("_params.xml")));
  parameters->m_strLastProjectFile = L"/sites/north.qj3";
  // An empty path stands for the file the object was loaded with.
  SaveSiteParameters(CString(), *CKvorParameters::Instance());
  ASSERT_TRUE(fs::exists(Native("_params.xml")));

  // The next run reads what the last one wrote.
  CSiteParameters::DestroyInstance();
  // The destroy above is what forces a real read: with the object still installed, the load would
  // return it with the field already set.
  CKvorParameters* next = LoadSiteParameters(path);
  EXPECT_EQ(next->m_strLastProjectFile, CString(L"/sites/north.qj3"));
}

TEST_F(KvorParametersTest, ASecondLoadReturnsTheInstalledObjectAndIgnoresTheFile)
{
  CKvorParameters* first = LoadSiteParameters(Path("a.xml"));
  first->m_strLastMachineFile = L"dozer 7";
  // The second file really exists, so the unchanged path and field show that it was ignored, not
  // that it could not be opened.
  std::ofstream(Native("b.xml")) << "<HalvexSiteParameters/>";
  EXPECT_EQ(LoadSiteParameters(Path("b.xml")), first);
  EXPECT_EQ(first->GetFilePath(), Path("a.xml"));
  EXPECT_EQ(first->m_strLastMachineFile, CString(L"dozer 7"));
}

TEST_F(KvorParametersTest, ASingletonOfAnotherKindIsReplaced)
{
  CSiteParameters* plain = CSiteParameters::Instance();
  // The null cast proves that the library's accessor made an object of the base kind, the
  // precondition for the replacement below.
  ASSERT_EQ(dynamic_cast<CKvorParameters*>(plain), nullptr);
  CKvorParameters* own = CKvorParameters::Instance();
  EXPECT_EQ(CSiteParameters::Instance(), own);
  EXPECT_EQ(CKvorParameters::Instance(), own);

  // The same replacement again, this time through the load instead of the accessor.
  CSiteParameters::DestroyInstance();
  CSiteParameters::Instance(); // a library made a plain one meanwhile
  CKvorParameters* loaded = LoadSiteParameters(Path("c.xml"));
  EXPECT_EQ(CSiteParameters::Instance(), loaded);
}

TEST_F(KvorParametersTest, AnUnchangedShutdownLeavesTheFileAndAnotherPathIsAlwaysWritten)
{
  const CString path = Path("_params.xml");
  // No field was changed, yet a file that does not exist is still written.
  SaveSiteParameters(CString(), *LoadSiteParameters(path));
  CSiteParameters::DestroyInstance();
  ASSERT_TRUE(fs::exists(Native("_params.xml")));
  // Set back a day, the time stamp gives away any rewrite, even one made within the clock's
  // resolution.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(Native("_params.xml"), old);

  CKvorParameters* parameters = LoadSiteParameters(path);
  SaveSiteParameters(CString(), *parameters);
  EXPECT_EQ(fs::last_write_time(Native("_params.xml")), old) << "nothing changed: the file is not touched";

  // The parameters are still unchanged here, so it is the differing path alone that causes the
  // write.
  SaveSiteParameters(Path("copy.xml"), *parameters);
  EXPECT_TRUE(fs::exists(Native("copy.xml")));
  EXPECT_EQ(parameters->GetFilePath(), path) << "saving elsewhere does not move the parameters' file";
}
