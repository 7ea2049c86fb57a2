/*
 * Checks how a camera login survives a trip through the registry: the factory login leaves no
 * values behind, another login is stored unreadable, and a password that does not decrypt reads as
 * the factory one. Both tests set up private user files before opening the key, then write and
 * read through the functions under test. The raw text in the key is inspected or replaced
 * directly, because a round trip alone would not show how it is kept.
 */
#include "velmora/cameras/CameraLoginSetting.h"

#include "pemrin/UserDataProtection.h"
#include "platform/base/Registry.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

using velmora::cameras::CameraLogin;
using velmora::cameras::DefaultCameraLogin;
using velmora::cameras::kCameraPasswordValue;
using velmora::cameras::kCameraUserValue;
using velmora::cameras::ReadCameraLogin;
using velmora::cameras::WriteCameraLogin;
using velmora::test::OpenKey;
using velmora::test::PrivateUserFiles;

namespace {

constexpr const wchar_t* kMain = L"Software\\Halvex\\Orvan\\Velmora";

// Asks for the size first, then for the data. A missing value gives false and leaves text as it
// was, so callers can tell absent from empty.
bool Stored(HKEY key, const wchar_t* name, CString& text)
{
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  // The extra zeroed element ends the string even when the stored data has no terminator or is
  // empty.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  text = buffer.data();
  return true;
}

void Store(HKEY key, const wchar_t* name, const CString& text)
{
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                   static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
}

} // namespace

TEST(CameraLoginSetting, StartsFromTheFactoryLoginAndStoresOnlyAChange)
{
  PrivateUserFiles files;
  OpenKey key(kMain);
  EXPECT_EQ(ReadCameraLogin(key), DefaultCameraLogin());
  ASSERT_TRUE(WriteCameraLogin(key, DefaultCameraLogin()));
  CString text;
  EXPECT_FALSE(Stored(key, kCameraUserValue, text)) << "the factory login is not stored";
  EXPECT_FALSE(Stored(key, kCameraPasswordValue, text));

  const CameraLogin site{L"site-operator", L"Yard-Pa55"};
  ASSERT_TRUE(WriteCameraLogin(key, site));
  ASSERT_TRUE(Stored(key, kCameraUserValue, text));
  EXPECT_EQ(text.Find(L"site-operator"), -1) << "never clear text";
  ASSERT_TRUE(Stored(key, kCameraPasswordValue, text));
  EXPECT_EQ(text.Find(L"Pa55"), -1);
  EXPECT_EQ(ReadCameraLogin(key), site);

  // Back to the factory login: the stored values go.
  ASSERT_TRUE(WriteCameraLogin(key, DefaultCameraLogin()));
  EXPECT_FALSE(Stored(key, kCameraPasswordValue, text));
  EXPECT_EQ(ReadCameraLogin(key), DefaultCameraLogin());
}

TEST(CameraLoginSetting, AValueThatDoesNotDecryptReadsAsTheFactoryValue)
{
  PrivateUserFiles files;
  OpenKey key(kMain);
  ASSERT_TRUE(WriteCameraLogin(key, {L"site-operator", L"Yard-Pa55"}));
  CString password;
  // Both protected texts are taken before the loop, which overwrites the password value.
  ASSERT_TRUE(Stored(key, kCameraPasswordValue, password));
  struct Case {
    const char* what;
    CString stored;
  };
  CString moved; // the user name's protected text under the password's name
  ASSERT_TRUE(Stored(key, kCameraUserValue, moved));
  const Case cases[] = {{"clear text", L"Yard-Pa55"},
                        {"moved from the other value", moved},
                        {"altered", password.Left(password.GetLength() - 2) + L"AA"}};
  for (const Case& c : cases) {
    // Only the password is replaced, so the user name must still decrypt: one bad value does not
    // discard the other.
    Store(key, kCameraPasswordValue, c.stored);
    const CameraLogin read = ReadCameraLogin(key);
    EXPECT_EQ(read.password, DefaultCameraLogin().password) << c.what;
    EXPECT_EQ(read.user, L"site-operator") << c.what;
  }
}
