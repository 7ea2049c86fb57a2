#include "lorvik/PathWrapper.h"
#include "LorvikTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PathWrapper, SplitsPathsIntoTheirParts)
{
  struct Case {
    const wchar_t* path;
    const wchar_t* drive;
    const wchar_t* directory;
    const wchar_t* file;
    const wchar_t* extension;
  };
  const Case cases[] = {
      {L"C:\\Data\\site.qj3", L"C:\\", L"C:\\Data", L"site.qj3", L".qj3"},
      {L"Untitled", L"", L"", L"", L""},
      {L"", L"", L"", L"", L""},
      {L"/nowhere/at/all.chatlog", L"/", L"/nowhere/at", L"all.chatlog", L".chatlog"},
  };
  for (const Case& c : cases) {
    PathWrapper p(c.path);
    EXPECT_EQ(p.Drive(), c.drive) << c.path;
    EXPECT_EQ(p.Directory(), c.directory) << c.path;
    EXPECT_EQ(p.FileName(), c.file) << c.path;
    EXPECT_EQ(p.Extension(), c.extension) << c.path;
  }
  PathWrapper empty(L"");
  EXPECT_FALSE(empty.IsDirectory());
  EXPECT_FALSE(empty.FileExists());
  EXPECT_FALSE(empty.DirectoryExists());
  EXPECT_TRUE(empty.GetFilesInDirectory(L"*.chatlog").empty());
}

TEST(PathWrapper, FoldersFilesAndListings)
{
  lorvik_test::ScratchFolder scratch;
  PathWrapper folder(scratch.Wide());
  EXPECT_TRUE(folder.IsDirectory());
  EXPECT_EQ(folder.Directory(), scratch.Wide());
  EXPECT_EQ(folder.FileName(), L"");
  EXPECT_TRUE(folder.CreateDirectoryW());

  lorvik_test::WriteFile(scratch.Path() / "a.chatlog", "a");
  lorvik_test::WriteFile(scratch.Path() / "b.chatlog", "b");
  lorvik_test::WriteFile(scratch.Path() / "c.txt", "c");
  std::vector<std::wstring> files = folder.GetFilesInDirectory(L"*.chatlog");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::wstring>{scratch.File("a.chatlog"), scratch.File("b.chatlog")}));
  EXPECT_EQ(PathWrapper(scratch.File("c.txt")).GetFilesInDirectory(L"*.chatlog").size(), 2u);

  FILETIME t{1, 2};
  EXPECT_FALSE(PathWrapper::GetFileCreationTime(scratch.File("missing"), t));
  EXPECT_EQ(t.dwLowDateTime, 1u);
  EXPECT_EQ(t.dwHighDateTime, 2u);
  EXPECT_TRUE(PathWrapper::GetFileCreationTime(scratch.File("a.chatlog"), t));
  EXPECT_TRUE(PathWrapper(scratch.File("a.chatlog")).IsFile());

  PathWrapper deep(scratch.File("x/y/z/log.chatlog"));
  EXPECT_FALSE(deep.DirectoryExists());
  EXPECT_TRUE(deep.CreateDirectoryW());
  EXPECT_TRUE(deep.DirectoryExists());

  PathWrapper combined;
  combined.Combine(scratch.Wide(), L"x/../b.chatlog");
  EXPECT_EQ(static_cast<const std::wstring&>(combined), scratch.File("b.chatlog"));
  combined.Combine(std::wstring(300, L'a'), L"b");
  EXPECT_EQ(static_cast<const std::wstring&>(combined), scratch.File("b.chatlog")) << "a failed combine changes nothing";
}
