// The point-description, extended-code and project pickers on a dialog of the headless screen:
// their items, the selection they start with, a new text typed on the on-screen keyboard after
// choosing the "new" item with real clicks and keys, and the GC3 files of the data folder.
#include "project/PointDescriptionComboBox.h"
#include "project/ProjectCombo.h"

#include "morvath/StdTransform.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/tests/DialogHost.h"
#include "project/tests/ProjectTestSupport.h"
#include "project/tests/data/ProjectTestIds.h"
#include "testsupport/ModalScript.h"
#include "zentha/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using dlgtest::ComboItems;
using dlgtest::Pump;

class CPickersDlg : public dlgtest::CHookedDlg<CPickersDlg> {
public:
  CPickersDlg() : CHookedDlg(IDD_POINT_PICKERS) {}

  CPointDescriptionComboBox descriptions;
  CPointExtendedCodeComboBox codes;
  CProjectCombo projects;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_PointDescriptionControl(pDX, IDC_DESCRIPTION_PICKER, descriptions);
    DDX_PointExtendedCodeControl(pDX, IDC_CODE_PICKER, codes);
    DDX_ProjectControl(pDX, IDC_PROJECT_PICKER, projects);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

// Presses a key of the keyboard dialog that is up (its centre), queued for its modal loop.
void PressKeypad(int id)
{
  HWND key = ::GetDlgItem(::GetActiveWindow(), id);
  RECT r{};
  ::GetClientRect(key, &r);
  const POINT p = dlgtest::Screen(key, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

int Letter(char c)
{
  return IDC_KEY_A + (c - 'A');
}

class PointPickers : public dlgtest::DialogHostFixture<CPickersDlg> {
protected:
  // Opens the list with a click on the field's arrow, moves `moves` items down (up when
  // negative) and closes it on the highlighted item with F4 (the dialogs of the control set
  // keep Return for themselves), which ends the selection.
  static void Choose(CComboBox& combo, int moves)
  {
    CRect field;
    combo.GetClientRect(&field);
    dlgtest::Click(combo.m_hWnd, field.Width() - 5, field.Height() / 2);
    for (int i = 0; i < std::abs(moves); ++i)
      dlgtest::Key(moves > 0 ? VK_DOWN : VK_UP);
    dlgtest::Key(VK_F4);
  }

  CQJ3File m_project;
  // The keypad's keys are pressed once it is up: the clicks and keys that open it pump messages
  // too, and on a slow machine the script's timer is due there already.
  testsupport::ModalScript m_script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(PointPickers, DescriptionsStartBehindTheFixedItemsAndFollowTheCurrentText)
{
  m_project.AddPointDescription(L"Wall", 0);
  m_project.AddPointDescription(L"Edge", 0);
  CPickersDlg* d = Open([](CPickersDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  CPointDescriptionComboBox& c = d->descriptions;
  struct Case {
    const wchar_t* current;
    bool none;
    std::vector<std::wstring> items;
    int selected;
  };
  const Case cases[] = {
      {L"", true, {L"<no description>", L"<new description>", L"Edge", L"Wall"}, 0},
      {L"", false, {L"<new description>", L"Edge", L"Wall"}, 1},
      {L"Wall", true, {L"<no description>", L"<new description>", L"Edge", L"Wall"}, 3},
      {L"wall", false, {L"<new description>", L"Edge", L"Wall"}, -1}, // letter case matters
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << CString(k.current).GetString() << (k.none ? " with none" : ""));
    c.Initialise(&m_project, CString(k.current), false, k.none);
    EXPECT_EQ(ComboItems(c), k.items);
    EXPECT_EQ(c.GetCurSel(), k.selected);
  }
  c.Initialise(&m_project, CString(L"Wall"), false, true);
  EXPECT_EQ(c.GetCurDescription(), CString(L"Wall"));
  EXPECT_EQ(c.GetLastUsedDescription(), CString(L"Wall"));
  c.SetCurSel(1);
  EXPECT_EQ(c.GetCurDescription(), CString());

  CQJ3File empty;
  c.Initialise(&empty, CString(), false, false);
  EXPECT_EQ(ComboItems(c), std::vector<std::wstring>{L"<new description>"});
  EXPECT_EQ(c.GetCurSel(), 0);
}

TEST_F(PointPickers, NewDescriptionTypedOnTheKeypadGoesBeforeTheOthers)
{
  m_project.AddPointDescription(L"Wall", 0);
  CPickersDlg* d = Open([this](CPickersDlg& dlg) { dlg.descriptions.Initialise(&m_project, CString(), false, true); });
  ASSERT_TRUE(d->m_hWnd);
  CPointDescriptionComboBox& c = d->descriptions;
  ASSERT_EQ(ComboItems(c), (std::vector<std::wstring>{L"<no description>", L"<new description>", L"Wall"}));

  std::wstring prefilled = L"?";
  bool keypadUp = false;
  m_script.Run({[&] {
                  keypadUp = ::GetDlgItem(::GetActiveWindow(), IDC_KEYPAD_EDIT) != nullptr;
                  wchar_t text[64] = {};
                  ::GetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text, 64);
                  prefilled = text;
                  PressKeypad(IDC_KEY_SHIFT);
                },
                [] { PressKeypad(Letter('K')); }, [] { PressKeypad(Letter('E')); },
                [] { PressKeypad(Letter('R')); }, [] { PressKeypad(Letter('B')); },
                [] { PressKeypad(IDC_KEYPAD_OK); }});
  Choose(c, 1);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_TRUE(keypadUp) << "the first key was pressed before the keypad was up";
  EXPECT_EQ(prefilled, L"") << "the last-used item is the none item";
  EXPECT_EQ(ComboItems(c), (std::vector<std::wstring>{L"<no description>", L"<new description>", L"Kerb", L"Wall"}));
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(c.GetCurDescription(), CString(L"Kerb"));
  EXPECT_EQ(c.Texts().back(), CString(L"Kerb"));
}

TEST_F(PointPickers, CancelledOrEmptyKeypadGoesBack)
{
  m_project.AddPointDescription(L"Wall", 0);
  CPickersDlg* d = Open([this](CPickersDlg& dlg) { dlg.descriptions.Initialise(&m_project, CString(), false, true); });
  ASSERT_TRUE(d->m_hWnd);
  CPointDescriptionComboBox& c = d->descriptions;
  // Wall chosen with the keys: it becomes the last-used item.
  Choose(c, 2);
  EXPECT_EQ(c.LastUsed(), 2);
  EXPECT_EQ(c.GetCurDescription(), CString(L"Wall"));

  std::wstring prefilled;
  m_script.Run({[&] {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text, 64);
    prefilled = text;
    PressKeypad(IDC_KEYPAD_CANCEL);
  }});
  Choose(c, -1); // one up from Wall is "<new description>"
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(prefilled, L"Wall");
  EXPECT_EQ(c.GetCurSel(), 2) << "back on the item that was current before";
  EXPECT_EQ(ComboItems(c).size(), 3u);

  // The keyboard confirmed with its text cleared: the first item.
  m_script.Run({[] { PressKeypad(IDC_KEY_BACK); }, [] { PressKeypad(IDC_KEYPAD_OK); }});
  Choose(c, -1);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(c.GetCurSel(), 0);
  EXPECT_EQ(ComboItems(c).size(), 3u);
}

TEST_F(PointPickers, CancelledKeypadKeepsTheItemThePickerSelectedItself)
{
  m_project.AddPointDescription(L"Wall", 0);
  m_project.AddPointExtendedCode(1, L"Steel", 0);
  CPickersDlg* d = Open([this](CPickersDlg& dlg) {
    dlg.descriptions.Initialise(&m_project, CString(), false, true);
    // A code the column does not hold is put in behind the fixed items and selected.
    dlg.codes.Initialise(&m_project, 1, CString(L"Timber"), true);
  });
  ASSERT_TRUE(d->m_hWnd);
  auto cancel = [this](std::wstring& prefilled) {
    m_script.Run({[&prefilled] {
      wchar_t text[64] = {};
      ::GetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text, 64);
      prefilled = text;
      PressKeypad(IDC_KEYPAD_CANCEL);
    }});
  };

  CPointExtendedCodeComboBox& codes = d->codes;
  ASSERT_EQ(codes.GetCurExtendedCode(), CString(L"Timber"));
  std::wstring prefilled = L"?";
  cancel(prefilled);
  Choose(codes, -1); // one up from Timber is "<new attribute>"
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(prefilled, L"Timber");
  EXPECT_EQ(codes.GetCurExtendedCode(), CString(L"Timber")) << "the point's code is kept";

  // A description typed on the keypad is the one to go back to.
  CPointDescriptionComboBox& descriptions = d->descriptions;
  m_script.Run({[] { PressKeypad(IDC_KEY_SHIFT); }, [] { PressKeypad(Letter('K')); },
                [] { PressKeypad(Letter('E')); }, [] { PressKeypad(Letter('R')); },
                [] { PressKeypad(Letter('B')); }, [] { PressKeypad(IDC_KEYPAD_OK); }});
  Choose(descriptions, 1);
  EXPECT_FALSE(m_script.GaveUp());
  ASSERT_EQ(descriptions.GetCurDescription(), CString(L"Kerb"));
  prefilled = L"?";
  cancel(prefilled);
  Choose(descriptions, -1); // one up from Kerb is "<new description>"
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(prefilled, L"Kerb");
  EXPECT_EQ(descriptions.GetCurDescription(), CString(L"Kerb")) << "the typed description is kept";

  // The keypad confirmed with its text cleared leaves the first item, which a cancel then keeps.
  m_script.Run({[] { PressKeypad(IDC_KEY_BACK); }, [] { PressKeypad(IDC_KEY_BACK); },
                [] { PressKeypad(IDC_KEY_BACK); }, [] { PressKeypad(IDC_KEY_BACK); },
                [] { PressKeypad(IDC_KEYPAD_OK); }});
  Choose(descriptions, -1);
  EXPECT_FALSE(m_script.GaveUp());
  ASSERT_EQ(descriptions.GetCurSel(), 0);
  cancel(prefilled);
  Choose(descriptions, 1); // one down from "<no description>" is "<new description>"
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(prefilled, L"");
  EXPECT_EQ(descriptions.GetCurSel(), 0) << "still no description";
}

TEST_F(PointPickers, CancelledKeypadKeepsTheItemTheFillingSelected)
{
  m_project.AddPointDescription(L"Wall", 0);
  m_project.AddPointDescription(L"Edge", 0);
  m_project.AddPointExtendedCode(3, L"Steel", 0); // the values of column 1
  m_project.AddPointExtendedCode(3, L"Concrete", 0);
  CPickersDlg* d = Open([](CPickersDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  struct Case {
    const char* name;
    std::function<CPointTextComboBox&()> fill;
    int movesToNew;
    const wchar_t* kept;
  };
  const Case cases[] = {
      {"no current description and no none item: the first description",
       [&]() -> CPointTextComboBox& {
         d->descriptions.Initialise(&m_project, CString(), false, false);
         return d->descriptions;
       },
       -1, L"Edge"},
      {"no current code and no none item: the first code",
       [&]() -> CPointTextComboBox& {
         d->codes.Initialise(&m_project, 1, CString(), false);
         return d->codes;
       },
       -1, L"Concrete"},
      {"filled again without a current description: the none item, not the earlier Wall",
       [&]() -> CPointTextComboBox& {
         d->descriptions.Initialise(&m_project, CString(L"Wall"), false, true);
         d->descriptions.Initialise(&m_project, CString(), false, true);
         return d->descriptions;
       },
       1, L""},
      {"filled again without a current code: the none item, not the earlier Steel",
       [&]() -> CPointTextComboBox& {
         d->codes.Initialise(&m_project, 1, CString(L"Steel"), true);
         d->codes.Initialise(&m_project, 1, CString(), true);
         return d->codes;
       },
       1, L""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CPointTextComboBox& picker = k.fill();
    const int selected = picker.GetCurSel();
    ASSERT_EQ(picker.CurrentText(), CString(k.kept));
    std::wstring prefilled = L"?";
    m_script.Run({[&prefilled] {
      wchar_t text[64] = {};
      ::GetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text, 64);
      prefilled = text;
      PressKeypad(IDC_KEYPAD_CANCEL);
    }});
    Choose(picker, k.movesToNew);
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_EQ(prefilled, k.kept) << "the keypad starts from the item shown before";
    EXPECT_EQ(picker.GetCurSel(), selected) << "back on the item the picker was filled with";
    EXPECT_EQ(picker.CurrentText(), CString(k.kept));
  }
}

TEST_F(PointPickers, ExtendedCodeNotInTheColumnIsShownFirstAndSelected)
{
  m_project.AddPointExtendedCode(3, L"Steel", 0);
  m_project.AddPointExtendedCode(3, L"Concrete", 0);
  CPickersDlg* d = Open([](CPickersDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  CPointExtendedCodeComboBox& c = d->codes;
  c.Initialise(&m_project, 1, CString(L"Timber"), true);
  EXPECT_EQ(ComboItems(c), (std::vector<std::wstring>{L"<no attribute>", L"<new attribute>", L"Timber", L"Concrete",
                                                      L"Steel"}));
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(c.GetCurExtendedCode(), CString(L"Timber"));
  EXPECT_EQ(c.m_column, 1);

  c.Initialise(&m_project, 1, CString(L"Steel"), false);
  EXPECT_EQ(ComboItems(c), (std::vector<std::wstring>{L"<new attribute>", L"Concrete", L"Steel"}));
  EXPECT_EQ(c.GetCurExtendedCode(), CString(L"Steel"));

  // A column without values: the current value is appended behind the fixed items.
  c.Initialise(&m_project, 4, CString(L"Oak"), false);
  EXPECT_EQ(ComboItems(c), (std::vector<std::wstring>{L"<new attribute>", L"Oak"}));
  EXPECT_EQ(c.GetCurSel(), 1);
}

TEST_F(PointPickers, ProjectComboListsTheDataFoldersControlProjects)
{
  project_test::TempFolder folder;
  const std::filesystem::path root(folder.Path());
  _setHalvexOrvanPath(root.wstring().c_str());
  jp_Calvoro::CStdTransform t;
  CProject project(&t);
  CPickersDlg* d = Open([&](CPickersDlg& dlg) { dlg.projects.Initialise(&project); });
  ASSERT_TRUE(d->m_hWnd);
  CProjectCombo& c = d->projects;
  EXPECT_EQ(c.GetCount(), 0);
  EXPECT_EQ(c.GetCurSel(), -1);
  EXPECT_EQ(c.LoadCurSel(), 0);

  const auto write = [&](const char* file, const wchar_t* name) {
    CProject p(&t);
    p.SetName(CString(name));
    project_Error error = project_NoError;
    ASSERT_EQ(p.Write((root / file).wstring().c_str(), &error), 1);
  };
  write("north.GC3", L"North site");
  write("south.gc3", L"South site");
  { std::FILE* f = std::fopen((root / "broken.Gc3").c_str(), "wb"); std::fputs("not a project", f); std::fclose(f); }
  { std::FILE* f = std::fopen((root / "notes.txt").c_str(), "wb"); std::fclose(f); }
  project_Error error = project_NoError;
  // Paths are given in the program's form: the data folder, a backslash and the file name.
  ASSERT_EQ(project.Read((root.wstring() + L"\\south.gc3").c_str(), &error), 1);

  c.Initialise(&project);
  EXPECT_EQ(ComboItems(c), (std::vector<std::wstring>{L"North site", L"South site"}));
  EXPECT_EQ(c.GetCurSel(), 1) << "the project's own file";
  EXPECT_EQ(c.LoadCurSel(), 1);
  EXPECT_EQ(project.Name(), CString(L"South site"));

  // North chosen with a click and keys, then loaded into the project.
  Choose(c, -1);
  ASSERT_EQ(c.GetCurSel(), 0);
  EXPECT_EQ(c.LoadCurSel(), 1);
  EXPECT_EQ(project.Name(), CString(L"North site"));
  // Rebuilding the list releases the old paths (the sanitizer checks them).
  c.Initialise(&project);
  EXPECT_EQ(c.GetCurSel(), 0);
  _setHalvexOrvanPath(L"");
}

} // namespace
