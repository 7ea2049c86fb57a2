// The format and conversion pickers on the headless screen, over a data folder of the test's own.
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/DataExchange.h"
#include "wendlo/3rdPartyFormatCombo.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class FormatPickers : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_saved = _halvexOrvanPath();
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_pickers_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    _setHalvexOrvanPath(m_folder.wstring().c_str());
    ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"pickers", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300),
                                  nullptr, 0));
  }
  void TearDown() override
  {
    m_parent.DestroyWindow();
    _setHalvexOrvanPath(m_saved.GetString());
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    DialogFixture::TearDown();
  }
  // An FD3 format file in the data folder.
  std::wstring Format(const std::string& file, const wchar_t* name)
  {
    C3rdPartyFormat f;
    f.SetName(name);
    f.AddEmptyNEZLineItem(party3_ItemName);
    party3_Error error = party3_NoError;
    const std::wstring path = (m_folder / file).wstring();
    EXPECT_EQ(f.Write(path.c_str(), &error), 1);
    return path;
  }
  template <class Control> void Make(Control& control, DWORD style)
  {
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 200, 150), &m_parent, 100));
  }

  CString m_saved;
  std::filesystem::path m_folder;
  CWnd m_parent;
};

} // namespace

TEST_F(FormatPickers, AnEmptyFolderGivesEmptyControls)
{
  C3rdPartyFormat format;
  C3rdPartyFormatImportCombo combo;
  Make(combo, CBS_DROPDOWNLIST);
  combo.Initialise(&format);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.LoadCurSel(), 0);
  C3rdPartyFormatListBox list;
  Make(list, 0);
  list.Initialise(&format);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.LoadCurSel(), 0);
  EXPECT_TRUE(list.CurSelIsSystemFormat());
}

TEST_F(FormatPickers, OnlyTrueFormatFilesAreListedAndTheChoiceLoads)
{
  const std::wstring survey = Format("survey.fd3", L"Survey");
  Format("kerbs.FD3", L"Kerbs");
  std::ofstream(m_folder / "false.FD3") << "not a format";
  std::ofstream(m_folder / "other.txt") << "x";
  C3rdPartyFormat format;
  party3_Error error = party3_NoError;
  ASSERT_EQ(format.Read(survey.c_str(), &error), 1);
  C3rdPartyFormatExportCombo combo;
  Make(combo, CBS_DROPDOWNLIST);
  combo.Initialise(&format);
  std::vector<std::wstring> items;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    items.emplace_back(text.GetString());
  }
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Kerbs", L"Survey"}));
  CString selected;
  combo.GetLBText(combo.GetCurSel(), selected);
  EXPECT_EQ(selected, CString(L"Survey")); // the bound format's file
  EXPECT_EQ(combo.LoadCurSel(), 1);
  combo.SetCurSel(combo.FindStringExact(-1, L"Kerbs"));
  EXPECT_EQ(combo.LoadCurSel(), 1);
  EXPECT_EQ(format.Name(), CString(L"Kerbs"));
  // Filled again: the earlier path copies are freed (the leak checker of the sanitizer build
  // watches this), and the window's end frees the last ones.
  for (int i = 0; i < 3; ++i)
    combo.Initialise(&format);
  EXPECT_EQ(combo.GetCount(), 2);
  combo.DestroyWindow();
}

TEST_F(FormatPickers, ActionCombosOfferTheirConversions)
{
  C3rdPartyFormat format;
  C3rdPartyFormatImportActionCombo import;
  Make(import, CBS_DROPDOWNLIST);
  EXPECT_EQ(import.CurSelAction(), party3_Idle);
  import.Initialise(&format);
  ASSERT_EQ(import.GetCount(), 3);
  CString text;
  import.GetLBText(2, text);
  EXPECT_EQ(text, CString(L"Text file to Project control pts"));
  import.SetCurSel(1);
  EXPECT_EQ(import.CurSelAction(), party3_TextToTIN);
  C3rdPartyFormatExportActionCombo exports;
  Make(exports, CBS_DROPDOWNLIST);
  exports.Initialise(&format);
  ASSERT_EQ(exports.GetCount(), 2);
  exports.SetCurSel(1);
  EXPECT_EQ(exports.CurSelAction(), party3_TINToText);
}

TEST_F(FormatPickers, DataExchangeBindsTheDialogsControl)
{
  // The dialog's own control, as a template makes it.
  const HWND window = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 190, 140,
                                        m_parent.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  C3rdPartyFormatImportCombo combo;
  CDataExchange dx(&m_parent, FALSE);
  DDX_ImportComboControl(&dx, 100, combo);
  EXPECT_EQ(combo.m_hWnd, window);
  C3rdPartyFormatListBox list;
  bool thrown = false;
  try {
    DDX_3rdPartyFormatListControl(&dx, 555, list);
  } catch (CNotSupportedException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown); // no control of that id
  combo.DestroyWindow();
}
