// What the host pages' tests share: a query of the test's own that is the active query while a
// test runs, catalogue rows made without a database, and a wizard on the headless screen that
// the test's pages are added to, driven with real clicks through the window manager.
#pragma once

#include "nimqext/HostPages.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/resources/NimqextResource.h"
#include "platform/gui/Input.h"
#include "platform/mfc/WinThread.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The headless screen of the window layer (its header needs the drawing library's headers).
namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace pagestest {

// Catalogue rows with an id and a name, as the site's lists hand them over.
template <class Row> Row MakeRow(std::uint32_t id, const wchar_t* name)
{
  struct Named : Row {
    Named(std::uint32_t i, const wchar_t* n)
    {
      this->id = i;
      this->name = n;
    }
  };
  return Named(id, name);
}

// A query whose pages the test gives; its object is the host's QueryObject unless the test gives
// another.
class TestQuery : public nimq_ext::Query {
public:
  TestQuery() : Query(GUID{0x5e1ec7ed, 0x1234, 0x4abc, {1, 2, 3, 4, 5, 6, 7, 8}}) {}
  CString GetName() override { return L"Test query"; }
  CString GetDescription() override { return L"A query of the tests"; }
  int GetVersion() override { return 0x00010002; }
  void ReleaseObjects() override
  {
    pages.clear();
    object.reset();
  }
  nimq_ext::QueryObject* GetQueryObject() override
  {
    if (!object)
      object = std::make_unique<nimq_ext::QueryObject>();
    return object.get();
  }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override { return pages; }

  std::unique_ptr<nimq_ext::QueryObject> object;
  std::vector<nimq_ext::CWizardPage*> pages; // owned by the test
};

inline void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 200 && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
}

// Pumps until `done` holds; the condition ends the wait, the bound only meets a broken run.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::seconds bound = std::chrono::seconds(60))
{
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    Pump();
  }
  return true;
}

// A click at the centre of a window, through the window manager's input.
inline void Click(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  POINT p{r.right / 2, r.bottom / 2};
  ::ClientToScreen(window, &p);
  platform::gui::InjectClick(p.x, p.y);
  Pump();
}

// The wizard of the tests. Its hook adds the pages before the sheet is made, as the host's
// wizard has them all before it starts (a page sees its neighbours when it first comes).
class HostedWizard : public nimq_ext::CWizardDialog {
public:
  HostedWizard() : CWizardDialog(L"Wizard", nullptr) {}
  std::function<void(HostedWizard&)> onInit;

  BOOL Create()
  {
    if (onInit)
      onInit(*this);
    return CWizardDialog::Create(nullptr);
  }
  HWND Button(int id) const { return ::GetDlgItem(m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Button(id)) != FALSE; }
  bool Shown(int id) const { return ::IsWindowVisible(Button(id)) != FALSE; }
};

inline std::wstring Text(HWND window, int id)
{
  wchar_t text[512] = {};
  ::GetDlgItemTextW(window, id, text, 512);
  return text;
}

// The texts of a list box, in list order.
inline std::vector<std::wstring> ListTexts(HWND window, int id)
{
  std::vector<std::wstring> texts;
  HWND list = ::GetDlgItem(window, id);
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

// Highlights the entries of a list box with these texts (and no others), as the user's clicks
// would, and tells the page.
inline void Highlight(HWND page, int id, const std::vector<std::wstring>& wanted)
{
  HWND list = ::GetDlgItem(page, id);
  ::SendMessageW(list, LB_SETSEL, FALSE, -1);
  const std::vector<std::wstring> texts = ListTexts(page, id);
  for (size_t i = 0; i < texts.size(); ++i)
    for (const std::wstring& w : wanted)
      if (texts[i] == w)
        ::SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  Pump();
}

// ASCII text widened (the tests' names, paths and SQL are ASCII).
inline std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// Chooses the combo box entry with the text, as picking it in the drop-down list does.
inline void Choose(HWND page, int id, const std::wstring& text)
{
  HWND combo = ::GetDlgItem(page, id);
  const LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
  EXPECT_GE(at, 0) << "no entry " << std::string(text.begin(), text.end());
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Pump();
}

// Sets a date or time picker of a page.
inline void SetPicker(HWND page, int id, WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  ::SendDlgItemMessageW(page, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// A test's wizard with its pages over the active test query.
class PagesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    nimq_ext::QueryController::Get().SetActiveQuery(&query);
  }
  void TearDown() override
  {
    m_wizards.CloseAll();
    nimq_ext::QueryController::Get().SetActiveQuery(nullptr);
    query.ReleaseObjects();
    platform::gui::ResetInputState();
  }
  nimq_ext::QueryObject& Object() { return *query.GetQueryObject(); }
  // A page the fixture keeps until after the wizard is gone.
  template <class Page, class... Args> Page& Make(Args&&... args)
  {
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& made = *page;
    m_pages.push_back(std::move(page));
    return made;
  }
  // The wizard with the pages in order, the first one shown.
  HostedWizard& Open(const std::vector<nimq_ext::CWizardPage*>& pages)
  {
    query.pages = pages;
    HostedWizard* wizard = m_wizards.Open([pages](HostedWizard& w) {
      for (nimq_ext::CWizardPage* page : pages)
        w.AddPage(page);
    });
    EXPECT_TRUE(wizard->m_hWnd != nullptr);
    return *wizard;
  }

  TestQuery query;

private:
  std::vector<std::unique_ptr<nimq_ext::CWizardPage>> m_pages;
  testsupport::HostedDialogs<HostedWizard> m_wizards{&Pump};
};

} // namespace pagestest
