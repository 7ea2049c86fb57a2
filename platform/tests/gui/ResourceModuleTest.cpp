// Resources compiled into a shared object register with that object's module handle and take
// their place in the framework's search order.
#include "platform/gui/ResourceDialog.h"
#include "platform/gui/ResourceImage.h"

#include "data/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring LoadText(HINSTANCE module, UINT id)
{
  wchar_t buffer[64] = {};
  LoadStringW(module, id, buffer, 64);
  return buffer;
}

constexpr UINT kModuleOnly = 9001;

} // namespace

TEST(ResourceModule, LibraryResourcesBelongToTheLibrary)
{
  HMODULE module = LoadLibraryW(L"velmora_rc_test_module");
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module, platform::ProgramModule());

  EXPECT_EQ(LoadText(module, IDS_GREETING), L"Hello from the module");
  EXPECT_EQ(LoadText(nullptr, IDS_GREETING), L"Hello, site");
  EXPECT_EQ(LoadText(nullptr, kModuleOnly), L"");

  auto own = platform::gui::LoadDialogTemplate(module, MAKEINTRESOURCE(IDD_CLASSIC));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->caption, L"Module dialog");
  auto program = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_CLASSIC));
  ASSERT_TRUE(program);
  EXPECT_EQ(program->caption, L"Classic");
  EXPECT_TRUE(platform::gui::LoadBitmapResource(module, MAKEINTRESOURCE(IDB_TINY)));
  EXPECT_FALSE(platform::gui::LoadDialogTemplate(module, MAKEINTRESOURCE(IDD_KEYPAD)));

  // Search order: the resource module, then the program, then the other modules.
  std::wstring text;
  ASSERT_TRUE(platform::FindString(IDS_GREETING, text));
  EXPECT_EQ(text, L"Hello, site");
  ASSERT_TRUE(platform::FindString(kModuleOnly, text));
  EXPECT_EQ(text, L"Only in the module");
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDD_CLASSIC), RT_DIALOG), platform::ProgramModule());
  AfxSetResourceHandle(module);
  ASSERT_TRUE(platform::FindString(IDS_GREETING, text));
  EXPECT_EQ(text, L"Hello from the module");
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDD_CLASSIC), RT_DIALOG), module);
  AfxSetResourceHandle(nullptr);

  // Unloading forgets them; loading again registers them again.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(platform::FindString(kModuleOnly, text));
  module = LoadLibraryW(L"velmora_rc_test_module");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadText(module, kModuleOnly), L"Only in the module");
  EXPECT_TRUE(FreeLibrary(module));
}
