// The format pickers on a dialog made from its template, as the program's dialogs host them:
// bound by the data exchange when the dialog starts, over a data folder of the test's own.
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/HostedDialogs.h"
#include "wendlo/3rdPartyFormatCombo.h"
#include "wendlo/tests/data/WendloTestIds.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace formatpickers {

// Both pickers share one format record. The data exchange ties each control to its member, so the
// pickers have no window to fill before the dialog starts.
class CFormatPickersDlg : public dlgtest::CHookedDlg<CFormatPickersDlg> {
public:
  CFormatPickersDlg() : CHookedDlg(IDD_FORMAT_PICKERS) {}

  // Initialise hands this record's address to both pickers, and a loaded choice lands here.
  // Declared ahead of them, it is destroyed after them, so neither is left with a dangling
  // pointer.
  C3rdPartyFormat format;
  C3rdPartyFormatImportCombo formats;
  C3rdPartyFormatListBox list;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_ImportComboControl(pDX, IDC_IMPORT_FORMATS, formats);
    DDX_3rdPartyFormatListControl(pDX, IDC_FORMAT_LIST, list);
  }
  // Left empty because the base handlers would end the dialog on Enter or Escape; the fixture ends
  // it through CloseAll.
  void OnOK() override {}
  void OnCancel() override {}
};

std::vector<std::wstring> ListItems(CListBox& list)
{
  std::vector<std::wstring> texts;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    texts.emplace_back(text.GetString());
  }
  return texts;
}

class FormatPickersDialog : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // The data path is set outside the fixture and outlives it, so the earlier value is kept for
    // TearDown to put back; otherwise later tests would look in a deleted folder.
    m_saved = _halvexOrvanPath();
    // The process id keeps two test programs running at once out of each other's folder; the
    // removal after it clears what an earlier run with the same id may have left.
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_picker_dlg_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    _setHalvexOrvanPath(m_folder.wstring().c_str());
  }
  void TearDown() override
  {
    m_dialogs.CloseAll();
    _setHalvexOrvanPath(m_saved.GetString());
    // With an error code the removal reports a failure without throwing, so the base TearDown
    // still runs.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    DialogFixture::TearDown();
  }
  void Format(const std::string& file, const wchar_t* name)
  {
    C3rdPartyFormat f;
    f.SetName(name);
    f.AddEmptyNEZLineItem(party3_ItemName);
    party3_Error error = party3_NoError;
    EXPECT_EQ(f.Write((m_folder / file).wstring().c_str(), &error), 1);
  }
  // A dialog whose pickers are filled as it starts.
  CFormatPickersDlg* Open()
  {
    CFormatPickersDlg* dialog = m_dialogs.Open([](CFormatPickersDlg& d) {
      d.formats.Initialise(&d.format);
      d.list.Initialise(&d.format);
    });
    // A failure here does not stop the test and the pointer is returned regardless, so the tests
    // assert the window handle again before they use the pickers.
    EXPECT_NE(dialog->m_hWnd, nullptr);
    return dialog;
  }

  CString m_saved;
  std::filesystem::path m_folder;
  testsupport::HostedDialogs<CFormatPickersDlg> m_dialogs{&dlgtest::Pump};
};

} // namespace formatpickers

using formatpickers::FormatPickersDialog;

TEST_F(FormatPickersDialog, AnEmptyFolderGivesEmptyPickers)
{
  auto* dialog = Open();
  ASSERT_NE(dialog->m_hWnd, nullptr);
  EXPECT_EQ(dialog->formats.GetCount(), 0);
  EXPECT_EQ(dialog->formats.LoadCurSel(), 0);
  EXPECT_EQ(dialog->list.GetCount(), 0);
  EXPECT_EQ(dialog->list.LoadCurSel(), 0);
  EXPECT_TRUE(dialog->list.CurSelIsSystemFormat());
}

TEST_F(FormatPickersDialog, AFalseFormatFileIsNotListedAndAChoiceLoads)
{
  Format("survey.fd3", L"Survey");
  Format("kerbs.FD3", L"Kerbs");
  // Both streams are temporaries, closed at the end of their statements, so the files are complete
  // before the dialog looks at the folder.
  std::ofstream(m_folder / "false.FD3") << "not a format";
  std::ofstream(m_folder / "empty.FD3");
  auto* dialog = Open();
  ASSERT_NE(dialog->m_hWnd, nullptr);
  EXPECT_EQ(dlgtest::ComboItems(dialog->formats), (std::vector<std::wstring>{L"Kerbs", L"Survey"}));
  std::vector<std::wstring> listed = formatpickers::ListItems(dialog->list);
  // The combo's order is checked as it stands; the list box is sorted first, which leaves its
  // order open.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Kerbs", L"Survey"}));
  dialog->list.SetCurSel(dialog->list.FindStringExact(-1, L"Survey"));
  EXPECT_EQ(dialog->list.LoadCurSel(), 1);
  EXPECT_EQ(dialog->format.Name(), CString(L"Survey"));
  EXPECT_FALSE(dialog->list.CurSelIsSystemFormat());
}

// Filling the pickers again frees the earlier path copies, and the dialog's end frees the last
// ones (the sanitizer build's leak checker watches both).
TEST_F(FormatPickersDialog, ReinitialisingAndClosingLeaveNothingBehind)
{
  Format("survey.fd3", L"Survey");
  for (int round = 0; round < 2; ++round) {
    auto* dialog = Open();
    ASSERT_NE(dialog->m_hWnd, nullptr);
    for (int i = 0; i < 5; ++i) {
      dialog->formats.Initialise(&dialog->format);
      dialog->list.Initialise(&dialog->format);
    }
    // One filling at the start and five more still leave a single entry: Initialise replaces the
    // entries and does not add to them.
    EXPECT_EQ(dialog->formats.GetCount(), 1);
    EXPECT_EQ(dialog->list.GetCount(), 1);
    m_dialogs.CloseAll();
  }
}
