// What the tests of a CAN controller's diagnostics page share: reading a control's text, typing
// into an edit with real keys, and making the page through GetDiagnosticPages on a host dialog.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace controller_page_test {

// A dialog of the library's resources that hosts a page.
constexpr UINT kHostTemplate = 15006;

inline std::wstring Text(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// Focuses the edit, deletes what it holds and types `text` key by key.
inline void TypeInto(CWnd& dialog, UINT id, const wchar_t* text)
{
  dialog.GetDlgItem(id)->SetFocus();
  dlgtest::Pump();
  dlgtest::Key(VK_END);
  for (int i = 0; i < 16; ++i)
    dlgtest::Key(VK_BACK);
  for (const wchar_t* c = text; *c; ++c)
    dlgtest::Key(*c == L'.' ? VK_DECIMAL : *c == L'-' ? VK_SUBTRACT : *c);
}

// The controller's one page, created on `host` and shown; null (with a failure) otherwise.
template <class Page, class Controller> Page* ShowPage(Controller& controller, dlgtest::CSampleDlg* host)
{
  std::vector<VU21TabDialog*> pages;
  controller.GetDiagnosticPages(pages, host);
  EXPECT_EQ(pages.size(), 1u);
  auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages.front());
  EXPECT_NE(page, nullptr);
  if (!page)
    return nullptr;
  EXPECT_TRUE(page->Create(Page::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  return page;
}

} // namespace controller_page_test
