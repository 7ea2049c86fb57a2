// What the tests of the dozer's own setup pages share: the site-page fixture (the page under
// test between two plain pages of a running wizard, on the headless screen) with typing into a
// length edit by real keys, and the file's Razoriv record read back.
#pragma once

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace dozerpagestest {

class DozerPageFixture : public sitepagestest::SitePageFixture {
protected:
  // Lengths in metres while the test runs.
  void SetUp() override
  {
    SitePageFixture::SetUp();
    m_length = CQuantityUnits::Instance()->Length();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  void TearDown() override
  {
    SitePageFixture::TearDown();
    CQuantityUnits::Instance()->SetLength(m_length);
  }
  // Replaces the edit's text by keys: focus, select all, delete, the characters.
  void Type(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(Page(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(*c == L'-' ? VK_OEM_MINUS : *c == L'.' ? VK_OEM_PERIOD : static_cast<int>(*c));
    dlgtest::Pump();
  }
  void Empty(UINT id) { Type(id, L""); }
  std::wstring Lines() const
  {
    std::wstring all;
    for (const auto& b : boxes)
      all += b.text + L" | ";
    return all;
  }
  XMLRazoriv Razoriv() const
  {
    XMLRazoriv r;
    EXPECT_TRUE(file->ExtractRecord(r, 0)) << "no Razoriv record";
    return r;
  }
  static const XMLOffset3D& Point(const XMLRazoriv& r, const wchar_t* name)
  {
    for (const XMLOffset3D& p : r.PointsOfInterest)
      if (p.Name == name)
        return p;
    ADD_FAILURE() << "no point " << CStringA(name).GetString();
    return r.PointsOfInterest.front();
  }

private:
  units_Length m_length = length_Meters;
};

inline constexpr double kUnset = 2e-308;

} // namespace dozerpagestest
