/*
 * Opens made-up devices by name through an installed opener and checks how control codes travel
 * from DeviceIoControl to the device object behind the handle. The fixture puts its opener in
 * front of the one already installed and takes it away again after each test. A name passes from
 * the newest opener to the older ones until one claims it; an unclaimed name can still open as an
 * ordinary file. Openers must be removed in the reverse order of their installation, since each
 * keeps a pointer to the one before it.
 */
#include "platform/base/Device.h"
#include "platform/base/File.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <unistd.h>

namespace {

// A device that answers control code 7 by copying its input reversed into the output.
class EchoDevice : public platform::DeviceObject {
public:
  BOOL Read(void*, DWORD, DWORD& done) override { return done = 0, TRUE; }
  BOOL Write(const void*, DWORD toWrite, DWORD& done) override { return done = toWrite, TRUE; }
  BOOL Flush() override { return TRUE; }
  BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) override
  {
    // An unknown code, or an output buffer smaller than the input, goes to the base class, whose
    // answer the refusal test expects to be ERROR_INVALID_FUNCTION.
    if (code != 7 || outSize < inSize)
      return DeviceObject::IoControl(code, in, inSize, out, outSize, returned);
    // The last input byte lands first: 1, 2, 3 becomes 3, 2, 1.
    for (DWORD i = 0; i < inSize; ++i)
      static_cast<BYTE*>(out)[i] = static_cast<const BYTE*>(in)[inSize - 1 - i];
    returned = inSize;
    return TRUE;
  }
};

// A device without control codes.
class PlainDevice : public EchoDevice {
public:
  // Bypasses EchoDevice's override, so even code 7 gets the base class's answer.
  BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) override
  {
    return DeviceObject::IoControl(code, in, inSize, out, outSize, returned);
  }
};

platform::DeviceOpener g_previous = nullptr;

// Sets `claimed` only for its own two names. Otherwise the flag is left to the previous opener, or
// stays as the caller set it when there is none.
HANDLE OpenTestDevice(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, bool& claimed)
{
  if (std::wcscmp(name, L"\\\\.\\ECHO0") == 0) {
    claimed = true;
    return platform::RegisterHandle(std::make_shared<EchoDevice>());
  }
  if (std::wcscmp(name, L"\\\\.\\PLAIN0") == 0) {
    claimed = true;
    return platform::RegisterHandle(std::make_shared<PlainDevice>());
  }
  return g_previous ? g_previous(name, access, share, disposition, claimed) : INVALID_HANDLE_VALUE;
}

class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override { g_previous = platform::SetDeviceOpener(&OpenTestDevice); }
  // Also checks that the test's opener is still the installed one, so a test that adds another
  // must remove it before it ends.
  void TearDown() override { EXPECT_EQ(platform::SetDeviceOpener(g_previous), &OpenTestDevice); }

  static HANDLE Open(const wchar_t* name)
  {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

TEST_F(DeviceTest, ControlCodeReachesTheDeviceWithItsBuffers)
{
  const HANDLE device = Open(L"\\\\.\\ECHO0");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  BYTE in[3] = {1, 2, 3};
  BYTE out[8] = {};
  // A value the call cannot leave by chance: success must change it to 3, and the refusals below
  // must change it to 0.
  DWORD returned = 99;
  ASSERT_TRUE(DeviceIoControl(device, 7, in, sizeof in, out, sizeof out, &returned, nullptr));
  EXPECT_EQ(returned, 3u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 1);
  CloseHandle(device);
}

TEST_F(DeviceTest, RefusalsSetTheWindowsErrors)
{
  struct Case {
    const wchar_t* device; // null: a closed handle
    DWORD code;
    DWORD error;
  };
  const Case cases[] = {
      {L"\\\\.\\ECHO0", 8, ERROR_INVALID_FUNCTION},  // a code the device does not take
      {L"\\\\.\\PLAIN0", 7, ERROR_INVALID_FUNCTION}, // a device without control codes
      {nullptr, 7, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    HANDLE device = c.device ? Open(c.device) : Open(L"\\\\.\\ECHO0");
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    // Closed before the call, so the handle has a once valid value that no longer names anything.
    if (!c.device)
      CloseHandle(device);
    BYTE buffer[4] = {};
    DWORD returned = 99;
    SetLastError(0);
    EXPECT_FALSE(DeviceIoControl(device, c.code, buffer, 1, buffer, sizeof buffer, &returned, nullptr));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(returned, 0u);
    if (c.device)
      CloseHandle(device);
  }
}

TEST_F(DeviceTest, FileHandleTakesNoControlCode)
{
  char path[] = "/tmp/velmora-devicetest-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Widens byte by byte, which is enough because the path is plain ASCII.
  std::wstring wide(path, path + std::strlen(path));
  const HANDLE file = Open(wide.c_str());
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(file, 7, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(file);
  ::unlink(path);
}

// Kept apart from g_previous: storing OpenTestDevice there would make that function call itself
// without end for a name it does not know.
platform::DeviceOpener g_outerPrevious = nullptr;

// An opener installed over the test's, which knows no name and hands every one on.
HANDLE OpenNothing(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, bool& claimed)
{
  return g_outerPrevious(name, access, share, disposition, claimed);
}

TEST_F(DeviceTest, DeclinedNamesPassToThePreviousOpener)
{
  g_outerPrevious = platform::SetDeviceOpener(&OpenNothing);
  EXPECT_EQ(g_outerPrevious, &OpenTestDevice);
  const HANDLE device = Open(L"\\\\.\\ECHO0");
  EXPECT_NE(device, INVALID_HANDLE_VALUE);
  CloseHandle(device);
  // This name runs through the whole chain, OpenNothing, OpenTestDevice and whatever was installed
  // before, and must come back unopened.
  EXPECT_EQ(Open(L"\\\\.\\NOSUCHDEVICE0"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::SetDeviceOpener(g_outerPrevious), &OpenNothing);
}

} // namespace
