/*
 * Checks that Windows style module calls work on Linux shared objects: loading by Windows names,
 * symbol look-up, file names, strings and resources. Most tests compare handles with two fixed
 * points, the running program (a null module or GetModuleHandleW(nullptr)) and
 * platform::PlatformModule(). String and resource tests first register their data for a module and
 * then look it up through the Win32 or framework calls. The framework resource handle is shared
 * state, so the test that changes it also sets it back.
 */
#include "platform/base/Module.h"

#include "platform/base/Registry.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Turns each byte into one wide character without decoding UTF-8, so it suits ASCII paths only.
std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// Follows the /proc/self/exe link. readlink adds no terminator and returns -1 on failure, so the
// string is built from the returned length, and a failure gives an empty string.
std::string ProgramFile()
{
  char exe[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return std::string(exe, n > 0 ? static_cast<size_t>(n) : 0);
}

// The folder the test programs and libraries are built into.
std::string BuildBin()
{
  // The environment variable wins; without it the program's own folder is used, so /b/bin/tests
  // gives /b/bin.
  if (const char* bin = std::getenv("VELMORA_BUILD_BIN"))
    return bin;
  const std::string exe = ProgramFile();
  return exe.substr(0, exe.rfind('/'));
}

// Only its address matters: it lies in the program's own data, which lets ModuleOfAddress be tried
// on something outside the library.
int MarkerInTheProgram = 0;

} // namespace

TEST(Module, LoadLibraryFindsTheProjectLibraryByItsWindowsName)
{
  const HMODULE platformModule = platform::PlatformModule();
  ASSERT_NE(platformModule, nullptr);
  // Mixes the slashes of the build folder with a backslash and a differently cased name, so
  // separators, case, the lib prefix and the extension all have to be translated.
  const std::wstring inFolder = Wide(BuildBin()) + L"\\Platform_Base.dll";
  for (const std::wstring& name :
       {std::wstring(L"platform_base.dll"), std::wstring(L"PLATFORM_BASE.DLL"),
        std::wstring(L"platform_base"), std::wstring(L"libplatform_base.so"), inFolder}) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    HMODULE module = LoadLibraryW(name.c_str());
    // Every spelling must give the module already loaded, not a second copy of it.
    ASSERT_EQ(module, platformModule);
    EXPECT_EQ(GetModuleHandleW(name.c_str()), platformModule);
    // A function of the library, found by its symbol, is the one the program calls.
    auto proc = platform::FunctionAs<DWORD (*)()>(GetProcAddress(module, "_Z19GetCurrentProcessIdv"));
    // The symbol is the mangled C++ name: 19 is the length of GetCurrentProcessId and the final v
    // stands for an empty parameter list.
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(), static_cast<DWORD>(::getpid()));
    // Balances the LoadLibraryW of this round. GetModuleHandleW takes no reference, so it needs no
    // matching call.
    EXPECT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(LoadLibraryA("platform_base.dll"), platformModule);
  EXPECT_TRUE(FreeLibrary(platformModule));
}

TEST(Module, MissingLibrariesAndProceduresFailAsOnWindows)
{
  // Clears the error first, so that the code read below must come from the failed load.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"nosuchlibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleW(L"nosuchlibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  const HMODULE module = platform::PlatformModule();
  EXPECT_EQ(GetProcAddress(module, "NoSuchFunctionAnywhere"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // A pointer value this small means an ordinal, not a name, so it must not be read as a string.
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(1))),
            nullptr); // an ordinal
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // A file of the right name that is no shared object.
  char templ[] = "/tmp/velmora-module-XXXXXX";
  ASSERT_NE(::mkdtemp(templ), nullptr);
  // The name junk.dll is looked up as libjunk.so. The temporary stream closes at the end of the
  // statement, so the file is complete before it is loaded.
  std::ofstream(std::string(templ) + "/libjunk.so") << "not a library\n";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW((Wide(templ) + L"\\junk.dll").c_str()), nullptr);
  // A file that exists but cannot be loaded has its own code, distinct from the one for a missing
  // module.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  std::filesystem::remove_all(templ);

  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1000)));
}

TEST(Module, SystemLibrariesAreThePlatformItself)
{
  for (const wchar_t* name : {L"Advapi32.dll", L"KERNEL32.DLL", L"user32", L"shell32.dll"})
    EXPECT_EQ(GetModuleHandleW(name), platform::PlatformModule());
  // The look-up the settings code makes for the registry view variant of key deletion.
  using DeleteKeyEx = LSTATUS (*)(HKEY, LPCWSTR, REGSAM, DWORD);
  auto deleteKeyEx =
      platform::FunctionAs<DeleteKeyEx>(GetProcAddress(GetModuleHandleW(L"Advapi32.dll"), "RegDeleteKeyExW"));
  ASSERT_NE(deleteKeyEx, nullptr);
  // Calling through the pointer with a made-up key shows that the function found really runs: it
  // answers with an error code rather than by reading the key.
  EXPECT_EQ(deleteKeyEx(reinterpret_cast<HKEY>(0x10), L"x", 0, 0), ERROR_INVALID_HANDLE);
  // A system library name can be loaded and freed as a pair like any other, though it stands for
  // the platform module.
  EXPECT_TRUE(FreeLibrary(LoadLibraryW(L"kernel32.dll")));
}

TEST(Module, ModuleFileNamesAreTheFilesAndTruncateAsWindowsDoes)
{
  const std::wstring exe = Wide(ProgramFile());
  wchar_t buffer[MAX_PATH];
  // The returned length leaves out the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, MAX_PATH), exe.size());
  EXPECT_EQ(std::wstring(buffer), exe);
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH), exe.size());

  wchar_t small[5];
  SetLastError(0);
  // On truncation the result is the buffer size, 5, while the text is four characters and a
  // terminator: a program at /b/bin/t would give "/b/b".
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(std::wstring(small), exe.substr(0, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, narrow, 5), 5u);
  EXPECT_EQ(std::string(narrow), ProgramFile().substr(0, 4));

  ASSERT_GT(GetModuleFileNameW(platform::PlatformModule(), buffer, MAX_PATH), 0u);
  EXPECT_TRUE(std::wstring(buffer).ends_with(L"/libplatform_base.so"));
}

TEST(Module, HandlesAreTheModulesBaseAddresses)
{
  EXPECT_EQ(platform::ModuleOfAddress(&MarkerInTheProgram), GetModuleHandleW(nullptr));
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
  EXPECT_EQ(platform::ModuleOfAddress(reinterpret_cast<const void*>(&RegCloseKey)),
            platform::PlatformModule());
  // If both handles were equal, the comparisons above could not tell the program from the library.
  EXPECT_NE(platform::PlatformModule(), GetModuleHandleW(nullptr));
}

TEST(Module, LoadStringCopiesTruncatesAndLends)
{
  // Registering with a null module means the program, so the strings are found below through null
  // and through the program's handle alike.
  platform::RegisterModuleStrings(nullptr, {{57344, L"Halvex Velmora"}, {57345, L""}});
  wchar_t buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 57344, buffer, 64), 14);
  EXPECT_STREQ(buffer, L"Halvex Velmora");
  // A buffer of 6 holds five characters and the terminator, and the result counts only the
  // characters copied.
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 57344, buffer, 6), 5);
  EXPECT_STREQ(buffer, L"Halve");
  const wchar_t* lent = nullptr;
  // With a size of 0 the buffer argument is taken as the address of a pointer, which receives the
  // stored text itself. Nothing is copied, and the text is read by its length because a terminator
  // is not promised.
  EXPECT_EQ(LoadStringW(nullptr, 57344, reinterpret_cast<LPWSTR>(&lent), 0), 14);
  EXPECT_EQ(std::wstring(lent, 14), L"Halvex Velmora");
  // A known character first, so that the check below proves the failed call wrote a terminator.
  buffer[0] = L'x';
  EXPECT_EQ(LoadStringW(nullptr, 57399, buffer, 64), 0);
  EXPECT_EQ(buffer[0], L'\0');
  // An entry that exists but is empty returns 0 too, so the result alone does not tell it from a
  // missing one.
  EXPECT_EQ(LoadStringW(nullptr, 57345, buffer, 64), 0);
  EXPECT_EQ(LoadStringW(platform::PlatformModule(), 57344, buffer, 64), 0); // another module's table
}

TEST(Module, ResourceLookUpFollowsTheFrameworkOrder)
{
  const HMODULE program = GetModuleHandleW(nullptr);
  const HMODULE library = platform::PlatformModule();
  // Id 61001 is in both tables and shows the order of search; 61002 is only in the library and
  // shows that the search goes on after the program.
  platform::RegisterModuleStrings(library, {{61001, L"library"}, {61002, L"only in the library"}});
  platform::RegisterModuleStrings(program, {{61001, L"program"}});
  std::wstring text;
  ASSERT_TRUE(platform::FindString(61001, text));
  EXPECT_EQ(text, L"program");
  ASSERT_TRUE(platform::FindString(61002, text));
  EXPECT_EQ(text, L"only in the library");
  EXPECT_FALSE(platform::FindString(61003, text));

  AfxSetResourceHandle(library); // a resource library comes first
  EXPECT_EQ(AfxGetResourceHandle(), library);
  ASSERT_TRUE(platform::FindString(61001, text));
  EXPECT_EQ(text, L"library");
  EXPECT_EQ(platform::ResourceSearchOrder().front(), library);
  // Null brings back the default, the program, and keeps the changed order from reaching later
  // tests.
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), program);
}

TEST(Module, ResourcesAreFoundByTypeAndName)
{
  const HMODULE program = GetModuleHandleW(nullptr);
  // Registration takes the type before the name, while FindResourceW and AfxFindResourceHandle
  // take the name first.
  platform::RegisterModuleResource(program, RT_RCDATA, MAKEINTRESOURCE(301), {1, 2, 3, 4, 5});
  platform::RegisterModuleResource(program, L"Templates", L"deployment", {9, 8});

  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCE(301), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 5u);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 5), (std::vector<BYTE>{1, 2, 3, 4, 5}));
  // "#301" is the text form of the integer id 301 and must lead to the same entry.
  EXPECT_EQ(FindResourceW(program, L"#301", RT_RCDATA), found);

  // Textual types and names are matched without regard to case.
  HRSRC named = FindResourceW(program, L"DEPLOYMENT", L"templates");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(SizeofResource(program, named), 2u);
  EXPECT_EQ(AfxFindResourceHandle(L"Deployment", L"TEMPLATES"), program);

  SetLastError(0);
  // RT_RCDATA exists in the program but has no 302, so the name is reported missing; no RT_BITMAP
  // was registered, so below it is the type.
  EXPECT_EQ(FindResourceW(program, MAKEINTRESOURCE(302), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(program, MAKEINTRESOURCE(301), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}
