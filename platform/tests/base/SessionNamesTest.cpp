// Named objects are shared inside one session of the user only.
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Creates the named mutex in the given session and says whether it existed there already.
bool ExistedIn(const char* session, const std::wstring& name, HANDLE& handle)
{
  if (session)
    ::setenv("VELMORA_SESSION", session, 1);
  else
    ::unsetenv("VELMORA_SESSION");
  handle = ::CreateMutexW(nullptr, FALSE, name.c_str());
  return handle && ::GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

TEST(SessionNames, NamedObjectsAreSharedOnlyInsideTheirSession)
{
  const std::wstring name = L"Velmora session test " + std::to_wstring(::getpid());
  HANDLE a = nullptr, b = nullptr, plain = nullptr, again = nullptr;
  EXPECT_FALSE(ExistedIn("alpha", name, a));
  EXPECT_FALSE(ExistedIn("beta", name, b)) << "another session has its own object";
  EXPECT_FALSE(ExistedIn(nullptr, name, plain)) << "no session is a session of its own";
  EXPECT_TRUE(ExistedIn("alpha", name, again));
  EXPECT_EQ(platform::SharedObjectName(L"x").rfind("velmora-" + std::to_string(::getuid()) + "-alpha-", 0), 0u);
  ::setenv("VELMORA_SESSION", "a/b c", 1);
  EXPECT_EQ(platform::SharedNamePrefix(), "velmora-" + std::to_string(::getuid()) + "-abc-");
  ::unsetenv("VELMORA_SESSION");
  for (HANDLE h : {a, b, plain, again})
    ::CloseHandle(h);
}
