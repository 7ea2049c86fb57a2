// Named objects and the temporary folder are shared inside one session of the user only.
#include "platform/base/Path.h"
#include "platform/base/Sync.h"
#include "platform/tests/base/SessionGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platformtest::SessionGuard;

// Creates the named mutex in the given session and says whether it existed there already.
bool ExistedIn(const char* session, const std::wstring& name, HANDLE& handle)
{
  SessionGuard::Use(session);
  handle = ::CreateMutexW(nullptr, FALSE, name.c_str());
  return handle && ::GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string Uid()
{
  return std::to_string(::getuid());
}

} // namespace

TEST(SessionNames, NamedObjectsAreSharedOnlyInsideTheirSession)
{
  SessionGuard guard;
  const std::wstring name = L"Velmora session test " + std::to_wstring(::getpid());
  HANDLE a = nullptr, b = nullptr, plain = nullptr, again = nullptr;
  EXPECT_FALSE(ExistedIn("alpha", name, a));
  EXPECT_FALSE(ExistedIn("beta", name, b)) << "another session has its own object";
  EXPECT_FALSE(ExistedIn(nullptr, name, plain)) << "no session is a session of its own";
  EXPECT_TRUE(ExistedIn("alpha", name, again));
  EXPECT_EQ(platform::SharedObjectName(L"x").rfind("velmora-" + Uid() + "-alpha-", 0), 0u);
  SessionGuard::Use("a/b c");
  EXPECT_EQ(platform::SharedNamePrefix(), "velmora-" + Uid() + "-abc-");
  for (HANDLE h : {a, b, plain, again})
    ::CloseHandle(h);
}

// Every run's temporary files (the as-built tile cache, the LandXML log, undo snapshots) go
// into the folder GetTempPath names: one per session, today's one without a session.
TEST(SessionNames, EachSessionHasATemporaryFolderOfItsOwn)
{
  SessionGuard guard;
  const fs::path root = fs::temp_directory_path() / ("velmora-session-tmp-" + std::to_string(::getpid()));
  fs::create_directories(root);
  std::string oldTmp;
  if (const char* t = std::getenv("TMPDIR"))
    oldTmp = t;
  ::setenv("TMPDIR", root.c_str(), 1);
  const struct {
    const char* session;
    std::string folder;
  } cases[] = {{nullptr, "velmora-" + Uid()},
               {"alpha", "velmora-" + Uid() + "-alpha"},
               {"beta", "velmora-" + Uid() + "-beta"},
               {"a/b c", "velmora-" + Uid() + "-abc"}};
  std::set<std::string> seen;
  for (const auto& c : cases) {
    SessionGuard::Use(c.session);
    char buffer[MAX_PATH] = {};
    const DWORD n = ::GetTempPathA(MAX_PATH, buffer);
    const std::string expected = (root / c.folder).string() + "/";
    EXPECT_EQ(std::string(buffer, n), expected) << (c.session ? c.session : "no session");
    struct stat info {};
    ASSERT_EQ(::stat(buffer, &info), 0) << buffer;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << buffer;
    seen.insert(buffer);
  }
  EXPECT_EQ(seen.size(), std::size(cases)) << "two sessions share a temporary folder";
  if (oldTmp.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", oldTmp.c_str(), 1);
  fs::remove_all(root);
}
