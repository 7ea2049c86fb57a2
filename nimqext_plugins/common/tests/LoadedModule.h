// A report plug-in module loaded by its absolute path for one test, as the host loads it.
#pragma once

#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <string>

namespace plugintest {

// A test fixture base: the module is loaded before the test and freed after it.
class LoadedModule : public ::testing::Test {
protected:
  // The path is copied: a build path given to a test program is a temporary text.
  explicit LoadedModule(const wchar_t* path) : m_path(path) {}
  void SetUp() override
  {
    module = ::LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr) << "the plug-in module did not load";
  }
  void TearDown() override
  {
    if (module != nullptr) {
      EXPECT_TRUE(::FreeLibrary(module));
    }
  }
  // An exported entry of the module, or null.
  template <class F> F Entry(const char* name) const
  {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }

  HMODULE module = nullptr;

private:
  std::wstring m_path;
};

} // namespace plugintest
