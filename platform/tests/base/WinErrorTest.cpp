/*
 * Checks the Windows error layer: the numbers of the codes, the HRESULT macros, the per-thread
 * last error, the translation from errno, and FormatMessage. Formatting is tested with its three
 * sources of inserts: none, an argument array and a va_list, the first and last through small
 * helpers. Most failures are checked in two steps, a zero length and then the last error, which is
 * cleared beforehand so that an old code cannot pass for a new one.
 */
#include "platform/base/WinError.h"

#include "platform/base/String.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// FormatMessageW wants a pointer to a va_list, which only a variadic function can make; this one
// turns ordinary arguments into it. Without the argument-array flag the pointer is read as a
// va_list.
DWORD FormatFromVaList(DWORD flags, wchar_t* buffer, DWORD size, const wchar_t* format, ...)
{
  va_list args;
  va_start(args, format);
  const DWORD n = FormatMessageW(flags | FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, size, &args);
  va_end(args);
  return n;
}

std::wstring SystemText(DWORD id, DWORD extraFlags = 0)
{
  wchar_t buffer[512];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | extraFlags,
                                 nullptr, id, 0, buffer, 512, nullptr);
  return n == 0 ? std::wstring(L"<none>") : std::wstring(buffer, n);
}

} // namespace

TEST(WinError, CodesHaveTheirWindowsNumbers)
{
  // The wide signed type holds every code without change. HRESULT failures are negative, so they
  // are cast to DWORD first; otherwise E_FAIL would become a negative number and not 0x80004005.
  struct Case {
    long long actual;
    long long expected;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_ENOUGH_MEMORY, 8},
      {ERROR_INVALID_DATA, 13},
      {ERROR_NO_MORE_FILES, 18},
      {ERROR_SHARING_VIOLATION, 32},
      {ERROR_HANDLE_EOF, 38},
      {ERROR_NOT_SUPPORTED, 50},
      {ERROR_DEV_NOT_EXIST, 55},
      {ERROR_FILE_EXISTS, 80},
      {ERROR_INVALID_PARAMETER, 87},
      {ERROR_BROKEN_PIPE, 109},
      {ERROR_INSUFFICIENT_BUFFER, 122},
      {ERROR_MOD_NOT_FOUND, 126},
      {ERROR_PROC_NOT_FOUND, 127},
      {ERROR_DIR_NOT_EMPTY, 145},
      {ERROR_BAD_PATHNAME, 161},
      {ERROR_ALREADY_EXISTS, 183},
      {ERROR_FILENAME_EXCED_RANGE, 206},
      {ERROR_MORE_DATA, 234},
      {WAIT_TIMEOUT, 258},
      {ERROR_NO_MORE_ITEMS, 259},
      {ERROR_NOT_OWNER, 288},
      {ERROR_IO_PENDING, 997},
      {ERROR_CANCELLED, 1223},
      {ERROR_TIMEOUT, 1460},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, 1813},
      {ERROR_RESOURCE_NAME_NOT_FOUND, 1814},
      {S_OK, 0},
      {S_FALSE, 1},
      {static_cast<DWORD>(E_UNEXPECTED), 0x8000FFFF},
      {static_cast<DWORD>(E_NOTIMPL), 0x80004001},
      {static_cast<DWORD>(E_NOINTERFACE), 0x80004002},
      {static_cast<DWORD>(E_POINTER), 0x80004003},
      {static_cast<DWORD>(E_ABORT), 0x80004004},
      {static_cast<DWORD>(E_FAIL), 0x80004005},
      {static_cast<DWORD>(E_ACCESSDENIED), 0x80070005},
      {static_cast<DWORD>(E_OUTOFMEMORY), 0x8007000E},
      {static_cast<DWORD>(E_INVALIDARG), 0x80070057},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.actual, c.expected);
  // Codes compare cleanly with both DWORD and LONG results.
  const LONG registryResult = 2;
  // Comparing one constant with a signed and an unsigned variable must work without a cast on
  // either side.
  const DWORD lastError = 2;
  EXPECT_TRUE(registryResult == ERROR_FILE_NOT_FOUND && lastError == ERROR_FILE_NOT_FOUND);
}

TEST(WinError, HresultMacrosBuildAndSplitCodes)
{
  // A Win32 code moves into the low 16 bits under the prefix 0x8007: 5 becomes 0x80070005.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
  // Zero has to stay zero; adding the prefix would turn success into a failure.
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
  // A value that is already a failing HRESULT passes through unchanged and is not wrapped again.
  EXPECT_EQ(HRESULT_FROM_WIN32(static_cast<DWORD>(E_FAIL)), E_FAIL);
  EXPECT_EQ(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, ERROR_FILE_NOT_FOUND),
            static_cast<HRESULT>(0x80070002u));
  // The reverse direction: the low word of 0x80070057 is 0x57, which is 87.
  EXPECT_EQ(HRESULT_CODE(E_INVALIDARG), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), FACILITY_WIN32);
  EXPECT_EQ(HRESULT_SEVERITY(E_FAIL), SEVERITY_ERROR);
  EXPECT_TRUE(SUCCEEDED(S_OK) && SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL) && FAILED(E_UNEXPECTED));
  // S_FALSE is 1. Only the sign bit marks failure, so a nonzero result can still be a success.
  EXPECT_FALSE(FAILED(S_FALSE));
}

TEST(WinError, LastErrorBelongsToTheThread)
{
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at a value nobody sets, so a 0 afterwards was really read by the other thread.
  DWORD seenByOther = 12345;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  });
  // The join orders the other thread's write before the read below, so a plain variable is enough.
  other.join();
  EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
  // The code set by the other thread must not show up here.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(WinError, ErrnoMapsToWindowsCodes)
{
  struct Case {
    int err;
    DWORD expected;
  };
  // Several errno values may share one code, as EACCES and EPERM do, so the translation cannot be
  // reversed.
  const Case cases[] = {
      {0, ERROR_SUCCESS},
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {EBADF, ERROR_INVALID_HANDLE},
      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, ERROR_INVALID_PARAMETER},
      {EEXIST, ERROR_ALREADY_EXISTS},
      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
      {ENOSPC, ERROR_DISK_FULL},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EPIPE, ERROR_BROKEN_PIPE},
      {ETIMEDOUT, ERROR_TIMEOUT},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
      {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ErrorFromErrno(c.err), c.expected) << "errno " << c.err;
  errno = ENOENT;
  // Reads errno itself, returns the translated code and also stores it as the last error.
  EXPECT_EQ(platform::SetLastErrorFromErrno(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WinError, SystemMessagesHaveTheirEnglishTexts)
{
  // System texts end with a line break that counts towards the returned length.
  EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND), L"The system cannot find the file specified.\r\n");
  EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED), L"Access is denied.\r\n");
  // HRESULT values are looked up like plain codes, after a cast to the unsigned id.
  EXPECT_EQ(SystemText(static_cast<DWORD>(E_FAIL)), L"Unspecified error\r\n");
  EXPECT_EQ(SystemText(static_cast<DWORD>(E_INVALIDARG)), L"The parameter is incorrect.\r\n");
  EXPECT_EQ(SystemText(ERROR_SUCCESS), L"The operation completed successfully.\r\n");
  // With the maximal width mask the text's own line break becomes a space.
  EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_MAX_WIDTH_MASK), L"Access is denied. ");
  // System texts with inserts keep them when inserts are ignored.
  EXPECT_EQ(SystemText(ERROR_BAD_EXE_FORMAT), L"%1 is not a valid Win32 application.\r\n");

  wchar_t buffer[16];
  SetLastError(0);
  // An id without a text gives length 0 and its own error, distinct from that of a short buffer.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buffer, 16, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  // The text needs 19 characters and a terminator, so five are too few; the call fails and does
  // not return a shortened text.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 5, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(WinError, FormatMessageAllocatesABufferForLocalFree)
{
  wchar_t* text = nullptr;
  // With the allocate flag the buffer parameter is the address of a pointer that receives the new
  // buffer, hence the cast. The size of 0 is then only a minimum, and the caller frees the text
  // with LocalFree.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                 ERROR_INVALID_HANDLE, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text, n), L"The handle is invalid.\r\n");
  EXPECT_EQ(LocalFree(text), nullptr);
  int notHeap = 0;
  SetLastError(0);
  // LocalFree returns null on success and the pointer it was given on failure; a stack address is
  // recognised and refused.
  EXPECT_EQ(LocalFree(&notHeap), &notHeap);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WinError, FormatMessageInsertsFromAnArgumentArray)
{
  // Every insert takes one pointer-sized element, whether it holds a string's address or a number.
  const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(L"abc"), 42, static_cast<DWORD_PTR>(-1)};
  auto format = [&](const wchar_t* pattern, DWORD flags = 0) {
    wchar_t buffer[128];
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | flags, pattern, 0, 0,
                       buffer, 128, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
    return n == 0 ? std::wstring(L"<failed>") : std::wstring(buffer, n);
  };
  struct Case {
    const wchar_t* pattern;
    const wchar_t* expected;
  };
  // An array can be read in any order and more than once: element 3 prints as -1 with d and as
  // 4294967295 with u. 42 with "04x" gives 002a. "%n" and "%t" are a line break and a tab, "%0"
  // ends the message, and a percent sign before other punctuation yields that character.
  const Case cases[] = {
      {L"%1 has %2!d! items", L"abc has 42 items"},   {L"%2!d!-%1", L"42-abc"},
      {L"%1!5s!|%1!-5s!|", L"  abc|abc  |"},          {L"%2!04x! %3!d! %3!u!", L"002a -1 4294967295"},
      {L"a%nb%tc%%d%.e%!f% g", L"a\r\nb\tc%d.e!f g"}, {L"stop%0here", L"stop"},
      {L"line\r\nbreak", L"line\r\nbreak"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format(c.pattern), c.expected) << c.pattern;
  EXPECT_EQ(format(L"keep %1 and %2!d!", FORMAT_MESSAGE_IGNORE_INSERTS), L"keep %1 and %2!d!");
  // The width mask replaces line breaks written in the pattern with spaces.
  EXPECT_EQ(format(L"line\r\nbreak", FORMAT_MESSAGE_MAX_WIDTH_MASK), L"line break");
  SetLastError(0);
  // The format after the insert number is never closed by a second exclamation mark, so the whole
  // message fails.
  EXPECT_EQ(format(L"bad %1!d"), L"<failed>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WinError, FormatMessageReadsAVaListInInsertOrder)
{
  wchar_t buffer[128];
  // A va_list can only be read forwards, so the arguments are taken by insert number and not by
  // position in the pattern: "x" is first although "%2" is printed before it.
  DWORD n = FormatFromVaList(0, buffer, 128, L"%2!d! %1!s! %3!I64d! %4!.2f!", L"x", 7, 1LL << 40, 3.14159);
  EXPECT_EQ(std::wstring(buffer, n), L"7 x 1099511627776 3.14");
  // The star uses up an argument of its own: 5 is the width and 42 the value, padded to five
  // characters.
  n = FormatFromVaList(0, buffer, 128, L"%1!*d!|", 5, 42);
  EXPECT_EQ(std::wstring(buffer, n), L"   42|");
  const CString name(L"probe");
  // The string object goes through the ellipsis without a cast, so it has to read there as a plain
  // pointer to its characters.
  n = FormatFromVaList(0, buffer, 128, L"<%1>", name);
  EXPECT_EQ(std::wstring(buffer, n), L"<probe>");

  char narrow[64];
  const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>("name"), reinterpret_cast<DWORD_PTR>(L"wide")};
  // In the narrow variant a bare insert is a narrow string, and the capital S selects the opposite
  // width.
  n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1 and %2!S!", 0, 0, narrow,
                     64, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
  EXPECT_EQ(std::string(narrow, n), "name and wide");
}

// A width or precision star takes the argument after its insert's; an insert whose stars would
// take arguments past the last one a message can have is malformed, as an unclosed insert is.
TEST(WinError, FormatMessageRefusesStarsPastTheLastArgument)
{
  const std::wstring manyStars = L"%1!" + std::wstring(101, L'*') + L"d!";
  // An insert needs its own argument and one more per star, so all three patterns reach argument
  // 102: 99 + 3, 98 + 4 and 1 + 101.
  const std::wstring patterns[] = {L"%99!***d!", L"%98!****d!", manyStars};
  for (const std::wstring& pattern : patterns) {
    wchar_t buffer[64] = {};
    SetLastError(0);
    // No arguments are passed, so the pattern must be refused before any is read.
    EXPECT_EQ(FormatFromVaList(0, buffer, 64, pattern.c_str()), 0u) << pattern;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << pattern;
  }
  CString text(L"before");
  va_list* none = nullptr;
  // The null list again requires refusal before reading. The failure empties the string and does
  // not keep its earlier text.
  text.FormatMessageV(manyStars.c_str(), none);
  EXPECT_TRUE(text.IsEmpty());
}
