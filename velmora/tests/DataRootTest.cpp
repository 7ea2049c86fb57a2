// Resolving the data root and data folder from the option, the environment and the defaults.
#include "velmora/DataRoot.h"

#include <gtest/gtest.h>

namespace {

struct OptionCase {
  const wchar_t* exeFolder;
  const wchar_t* value;
  const wchar_t* expected;
};

TEST(DataRoot, OptionValuesResolveAgainstTheExecutableFolder)
{
  const OptionCase cases[] = {
      {L"C:\\Prog\\Velmora\\bin\\", L"data", L"C:\\Prog\\Velmora\\bin\\data\\"},
      {L"C:\\Prog\\Velmora\\bin\\", L"..\\data", L"C:\\Prog\\Velmora\\data\\"},
      {L"C:\\Prog\\Velmora\\bin\\", L"..\\..\\data", L"C:\\Prog\\data\\"},
      {L"C:\\Prog\\Velmora\\bin\\", L"D:\\Site", L"D:\\Site\\"},
      {L"C:\\A\\B\\C\\", L"..\\..\\data", L"C:\\A\\data\\"},
      {L"C:\\A\\B\\C\\", L"D:\\Site\\", L"D:\\Site\\"},
      // Paths of this system: an absolute one stands, a relative one joins the folder.
      {L"/opt/velmora/bin/", L"/srv/site", L"/srv/site/"},
      {L"/opt/velmora/bin/", L"../data", L"/opt/velmora/data/"},
      {L"/opt/velmora/bin/", L"data", L"/opt/velmora/bin/data/"},
  };
  for (const OptionCase& c : cases) {
    const CString commandLine = CString(L"project.qj3 -orvanPath:") + c.value + L" -other";
    const velmora::DataFolders folders =
        velmora::ResolveDataFolders(commandLine, c.exeFolder, L"E:\\Ignored", L"C:\\HALVEX", L"C:\\HALVEX\\Orvan");
    EXPECT_EQ(folders.root, c.expected) << c.value;
    EXPECT_EQ(folders.data, c.expected) << c.value;
  }
}

TEST(DataRoot, EnvironmentThenDefaults)
{
  velmora::DataFolders folders =
      velmora::ResolveDataFolders(L"", L"C:\\Prog\\", L"E:\\Work", L"C:\\HALVEX", L"C:\\HALVEX\\Orvan");
  EXPECT_EQ(folders.root, L"E:\\Work");
  EXPECT_EQ(folders.data, L"E:\\Work\\Orvan");
  folders = velmora::ResolveDataFolders(L"x.qj3", L"C:\\Prog\\", L"", L"C:\\HALVEX", L"C:\\HALVEX\\Orvan");
  EXPECT_EQ(folders.root, L"C:\\HALVEX");
  EXPECT_EQ(folders.data, L"C:\\HALVEX\\Orvan");
}

TEST(DataRoot, OptionIsExactAndEndsAtWhiteSpace)
{
  CString value;
  EXPECT_FALSE(velmora::FindOrvanPathOption(L"-orvanpath:x", value)); // case matters
  ASSERT_TRUE(velmora::FindOrvanPathOption(L"a -orvanPath:\"C:\\My Data\" b", value));
  EXPECT_EQ(value, L"\"C:\\My"); // no quoting is understood
  ASSERT_TRUE(velmora::FindOrvanPathOption(L"-orvanPath:", value));
  EXPECT_TRUE(value.IsEmpty());
}

} // namespace
