// What the tests of the CAN controllers' diagnostics pages do on the headless screen: make a
// controller's page through GetDiagnosticPages on a host dialog and show it, type into an edit
// with real keys, and read a control's text.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dovreltest {

// Replaces an edit's text by typing: focus, sixteen backspaces from the end, then the keys.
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

inline std::wstring ItemText(CWnd& page, UINT id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return text.GetString();
}

// The controller's one page made as the diagnostics window makes it under `host`, created and
// shown; null (with a failure) when the controller hands out no such page.
template <class Page, class Controller>
Page* ShowControllerPage(Controller& controller, dlgtest::CSampleDlg* host)
{
  std::vector<VU21TabDialog*> pages;
  controller.GetDiagnosticPages(pages, host);
  EXPECT_EQ(pages.size(), 1u);
  auto* page = pages.empty() ? nullptr : dynamic_cast<Page*>(pages[0]);
  EXPECT_NE(page, nullptr);
  if (!page)
    return nullptr;
  EXPECT_TRUE(page->Create(Page::IDD, host));
  page->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  return page;
}

} // namespace dovreltest
