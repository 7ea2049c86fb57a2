// What the light-bar tests share: light-bar records in a fixture machine file, the guidance
// sources the machine families give, and a running wizard sheet whose one setup page is the page
// under test (followed by a plain page, so that Next and Back really leave and enter it), driven
// with clicks and keys on the headless screen.
#pragma once

#include "rigvane/tests/setup/SetupTestSupport.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lightbartest {

// The steps families give the edge and cut/fill sources, and the slope source.
inline constexpr std::array<double, 10> kLengthSteps = {0.015, 0.015, 0.02, 0.02, 0.03,
                                                        0.03,  0.05,  0.05, 0.1,  0.1};
inline constexpr std::array<double, 10> kSlopeSteps = {0.005, 0.005, 0.01, 0.01, 0.02,
                                                       0.02,  0.03,  0.03, 0.04, 0.04};

inline XMLLightBar Bar(const wchar_t* id, const wchar_t* name, double extents)
{
  XMLLightBar bar;
  bar.ID = id;
  bar.Name = name;
  bar.Extents = extents;
  bar.Deadband = extents;
  return bar;
}

inline std::vector<std::wstring> Items(HWND dialog, UINT id)
{
  auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, static_cast<int>(id))));
  return dlgtest::ComboItems(*combo);
}

inline int Selected(HWND dialog, UINT id)
{
  return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, static_cast<int>(id)), CB_GETCURSEL, 0, 0));
}

inline bool Checked(HWND dialog, UINT id)
{
  return ::SendMessageW(::GetDlgItem(dialog, static_cast<int>(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline bool Shown(HWND dialog, UINT id)
{
  return ::IsWindowVisible(::GetDlgItem(dialog, static_cast<int>(id))) != FALSE;
}

inline void ClickItem(HWND dialog, UINT id)
{
  HWND item = ::GetDlgItem(dialog, static_cast<int>(id));
  ASSERT_NE(item, nullptr) << "no control " << id;
  sorviktxtest::ClickCentre(item);
  dlgtest::Pump();
}

// A click on the left (towards lower values) or right arrow of a horizontal spin button.
inline void ClickSpin(HWND dialog, UINT id, bool right)
{
  HWND spin = ::GetDlgItem(dialog, static_cast<int>(id));
  ASSERT_NE(spin, nullptr);
  RECT r{};
  ::GetClientRect(spin, &r);
  dlgtest::Click(spin, right ? r.right * 3 / 4 : r.right / 4, r.bottom / 2);
  dlgtest::Pump();
}

// Chooses the entry of that text in a drop-down list with the mouse and keys: a click drops the
// list, the keys move in it and F4 closes it on the entry. Successive clicks land a little apart,
// so that two choices in one list in quick succession are not taken for a double click.
inline void Choose(HWND dialog, UINT id, const std::wstring& text)
{
  static int clicks = 0;
  const std::vector<std::wstring> items = Items(dialog, id);
  HWND combo = ::GetDlgItem(dialog, static_cast<int>(id));
  ASSERT_NE(combo, nullptr);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) {
      RECT r{};
      ::GetClientRect(combo, &r);
      dlgtest::Click(combo, r.right / 2 + (++clicks % 2 ? 8 : -8), r.bottom / 2);
      ASSERT_TRUE(::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the click drops the list";
      sorviktxtest::MoveDroppedTo(combo, static_cast<int>(i));
      dlgtest::Key(VK_F4);
      ASSERT_FALSE(::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "F4 closes the list";
      ASSERT_EQ(sorviktxtest::Chosen(dialog, id), text);
      return;
    }
  FAIL() << "no entry " << std::string(text.begin(), text.end()) << " in list " << id;
}

// Runs `dlg` modally while `steps` run in its loop; the dialog's result.
template <class Dlg> int RunModal(Dlg& dlg, std::initializer_list<std::function<void()>> steps)
{
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run(steps);
  const int result = static_cast<int>(dlg.DoModal());
  EXPECT_FALSE(script.GaveUp()) << "the steps left the dialog open";
  return result;
}

// The wizard on a fixture file, its setup pages the page under test and a plain page after it.
template <class Page> class LightBarPageFixture : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    file = MachineFile(setuptest::CSetupTestMachine::kType, L"Rig 1");
  }
  void AddRecord(const XMLLightBar& bar) { ASSERT_TRUE(file->CreateRecord(bar)); }
  // The first record of that ID; none when the file has none.
  std::optional<XMLLightBar> Record(const wchar_t* id)
  {
    XMLLightBar bar;
    bar.ID = id;
    if (!file->ExtractRecord(bar))
      return std::nullopt;
    return bar;
  }
  // Every record's ID, in file order.
  std::vector<std::wstring> RecordIds()
  {
    std::vector<std::wstring> ids;
    for (int i = 0; i < 100; ++i) {
      XMLLightBar bar;
      if (!file->ExtractRecord(bar, i))
        break;
      ids.push_back(bar.ID.GetString());
    }
    return ids;
  }
  // Opens the wizard and moves to the page, which `configure` set up as a family would.
  template <class Configure> void OpenOnPage(Configure configure)
  {
    RegisterTestType();
    setuptest::TestPages().setupPages = [this, configure](std::vector<CRigvanePage*>& pages, const CString&,
                                                          SensorMountPoint, CMachineOptionsDlg*) {
      page = new Page();
      configure(*page);
      after = new setuptest::TestSetupPage(L"after");
      pages.push_back(page);
      pages.push_back(after);
    };
    // An existing machine: the first page keeps the file's records.
    StartWizard(L"Rig 1", false);
    OpenModeless();
    PressNext();
    ASSERT_EQ(ActivePage(), page) << "Next on the first page enters the page under test";
  }
  // Next from the page (it is left and writes) and Back onto it (it is entered and reads).
  void Leave()
  {
    PressNext();
    ASSERT_EQ(ActivePage(), after);
  }
  void Return()
  {
    PressBack();
    ASSERT_EQ(ActivePage(), page);
  }
  HWND PageWindow() const { return page->m_hWnd; }

  Page* page = nullptr;
  setuptest::TestSetupPage* after = nullptr;
};

} // namespace lightbartest
