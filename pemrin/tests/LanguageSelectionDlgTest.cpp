// The language selection over a folder of test language libraries (copies of two small
// resource libraries of file versions 4.2.0.1 and 9.0.0.0): what it offers, its grid, clicks and
// arrow keys, and what OK loads.
#include "pemrin/LanguageSelectionDlg.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/tests/EditTestSupport.h"
#include "platform/base/Module.h"
#include "platform/gui/Bitmap.h"

#include <filesystem>

using namespace edittest;

namespace {

namespace fs = std::filesystem;

// Runs the modal language dialog over a private folder that each test fills through Add, so what
// it offers depends on the files put there. DoModal blocks until the dialog closes, so the steps
// that inspect it or press keys are handed to m_script first and run while it is open. They copy
// what they see into locals, which are checked once DoModal has returned. The last step of a
// script presses the key that closes the dialog. The file name functions are static and are tested
// without a dialog.
class LanguageSelection : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder; the
    // clearing below removes what an earlier process with the same id may have left.
    m_folder = fs::path(::testing::TempDir()) / ("languages_" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override
  {
    // The resource handle is process-wide, so it goes back to the program's own instance after
    // every test. Otherwise a test that ended early after an OK would leave the next one reading
    // its texts from another library.
    m_script.Stop();
    DialogFixture::TearDown();
    ::AfxSetResourceHandle(::AfxGetInstanceHandle());
    fs::remove_all(m_folder);
  }
  // Puts a copy of the test library of `version` (42 or 90) into the folder under `name`.
  void Add(const char* name, int version = 42)
  {
    // The version picks the source file, for example resources_v42.dll, while the name in the
    // folder is free. That lets a test place a properly named library of the wrong version.
    const fs::path from = fs::path(PEMRIN_LANGLIB_DIR) / ("resources_v" + std::to_string(version) + ".dll");
    fs::copy_file(from, m_folder / name, fs::copy_options::overwrite_existing);
  }
  // Ends in a backslash because the tests append the file name directly.
  CString Folder() const { return CString(m_folder.wstring().c_str()) + L"\\"; }
  static std::vector<std::wstring> Codes(const CLanguageSelectionDlg& dlg)
  {
    // Keeps the order of the dialog's entries, so a comparison with a CodeList checks the order as
    // well as the codes.
    std::vector<std::wstring> codes;
    for (const auto& e : dlg.Entries())
      codes.emplace_back(e.code.GetString());
    return codes;
  }
  // The codes offered, read while the dialog runs.
  std::vector<std::wstring> Offered(const CString& prefix = L"4.2")
  {
    CLanguageSelectionDlg dlg(nullptr, Folder(), L"resources.dll", 0, prefix);
    std::vector<std::wstring> codes;
    m_script.Run({[&] {
      codes = Codes(dlg);
      platform::gui::InjectKeyPress(VK_ESCAPE);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(m_script.GaveUp());
    return codes;
  }

  fs::path m_folder;
  ModalScript m_script;
};

using CodeList = std::vector<std::wstring>;

} // namespace

// The files add up from step to step, so each expectation also covers the ones added before it.
TEST_F(LanguageSelection, OffersEnglishAndEachCodeOfTheRightVersionOnce)
{
  EXPECT_EQ(Offered(), CodeList{L"ENG"}) << "an empty folder";
  Add("resourcesDEU_LSC.dll");
  EXPECT_EQ(Offered(), CodeList{L"ENG"}) << "a desktop has no landscape libraries";
  Add("resourcesDEU.dll");
  EXPECT_EQ(Offered(), (CodeList{L"DEU", L"ENG"}));
  Add("resourcesFRE.dll", 90);
  // Its name does not follow the resources pattern, so it yields no code.
  Add("readme.dll");
  EXPECT_EQ(Offered(), (CodeList{L"DEU", L"ENG"})) << "a library of another version is not offered";
  // ENG after FRE shows that a missing English is appended behind the found codes, not sorted in
  // among them.
  EXPECT_EQ(Offered(L""), (CodeList{L"DEU", L"FRE", L"ENG"})) << "no prefix accepts every version";
  Add("resourcesENG.dll");
  EXPECT_EQ(Offered(), (CodeList{L"DEU", L"ENG"})) << "a found English is not appended again";
}

// Six libraries and the appended English make seven entries, filled row by row: 5 + 2 in landscape
// and 3 + 3 + 1 in portrait. The last entry, index 6, is therefore in row 6 / 5 = 1 first and in
// row 6 / 3 = 2 afterwards.
TEST_F(LanguageSelection, SevenLanguagesFillTwoLandscapeRowsOrThreePortraitRows)
{
  for (const char* name : {"resourcesDEU.dll", "resourcesESP.dll", "resourcesFRE.dll", "resourcesITA.dll",
                           "resourcesNLD.dll", "resourcesSVE.dll"})
    Add(name);
  CLanguageSelectionDlg dlg(nullptr, Folder(), L"resources.dll", 0, L"4.2");
  int landscapeColumns = 0, landscapeRows = 0;
  CRect landscapeLast, portraitLast;
  m_script.Run({[&] {
    ASSERT_EQ(dlg.Entries().size(), 7u);
    // The landscape values are copied now, because CalculateGrid below replaces the grid and the
    // cells.
    landscapeColumns = dlg.Columns();
    landscapeRows = dlg.Rows();
    landscapeLast = dlg.Entries()[6].cell;
    // A client area taller than wide.
    dlg.SetWindowPos(nullptr, 0, 0, 300, 520, SWP_NOMOVE | SWP_NOZORDER);
    dlg.CalculateGrid();
    portraitLast = dlg.Entries()[6].cell;
    EXPECT_EQ(dlg.Columns(), 3);
    EXPECT_EQ(dlg.Rows(), 3);
    platform::gui::InjectKeyPress(VK_ESCAPE);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(landscapeColumns, 5);
  EXPECT_EQ(landscapeRows, 2);
  EXPECT_EQ(landscapeLast.Width(), 75);
  EXPECT_EQ(landscapeLast.Height(), 55);
  EXPECT_LT(portraitLast.top, 520) << "the third row lies inside the window";
  EXPECT_GT(portraitLast.top, landscapeLast.top);
}

TEST_F(LanguageSelection, ClicksAndArrowKeysMoveTheFrame)
{
  for (const char* name : {"resourcesDEU.dll", "resourcesESP.dll", "resourcesFRE.dll", "resourcesITA.dll",
                           "resourcesNLD.dll", "resourcesSVE.dll"})
    Add(name);
  // The entries are DEU 0, ESP 1, FRE 2, ITA 3, NLD 4, SVE 5 and ENG 6, so naming the Italian file
  // starts the selection at 3.
  CLanguageSelectionDlg dlg(nullptr, Folder(), L"resourcesITA.dll", 0, L"4.2");
  std::vector<int> selected;
  COLORREF frame = 0, inside = 0, oldFrame = 0;
  auto cell = [&](int i) { return dlg.Entries()[static_cast<size_t>(i)].cell; };
  // Each step records the outcome of the input sent by the step before it and then sends the next
  // one.
  m_script.Run({[&] {
                  selected.push_back(dlg.SelectedIndex()); // the current language, ITA
                  const CRect c = cell(1);
                  dlgtest::Click(dlg.m_hWnd, c.CenterPoint().x, c.CenterPoint().y);
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_LEFT);
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_LEFT); // first column: stays
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_DOWN);
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_RIGHT);
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_RIGHT); // index 7 does not exist
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  platform::gui::InjectKeyPress(VK_UP);
                },
                [&] {
                  selected.push_back(dlg.SelectedIndex());
                  // Paints at once, so that the pixels read below show the last move, from cell 6
                  // up to cell 1.
                  dlg.RedrawWindow();
                  // The grown cell's edge is at left - 4. The sample at left - 5 lies just outside
                  // it, so finding the frame's grey there shows that the line straddles the edge.
                  const CRect c = cell(1);
                  // The 4-pixel frame stands on the cell grown by 4 pixels.
                  frame = dlgtest::ClientPixel(dlg.m_hWnd, c.left - 5, c.CenterPoint().y);
                  inside = dlgtest::ClientPixel(dlg.m_hWnd, c.left + 2, c.top + 2);
                  oldFrame = dlgtest::ClientPixel(dlg.m_hWnd, cell(6).left - 5, cell(6).CenterPoint().y);
                  platform::gui::InjectKeyPress(VK_ESCAPE);
                }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  // With five columns: start at 3, click 1, left to 0, left stays at 0, down 0 + 5 = 5, right to
  // 6, right stays at 6, up 6 - 5 = 1.
  EXPECT_EQ(selected, (std::vector<int>{3, 1, 0, 0, 5, 6, 6, 1}));
  EXPECT_EQ(frame, RGB(0x78, 0x78, 0x78));
  EXPECT_EQ(inside, RGB(170, 21, 27)) << "the Spanish flag's top stripe fills the cell";
  EXPECT_EQ(oldFrame, VU21GenericDlg::GetBkColor()) << "the old frame is gone";
}

TEST_F(LanguageSelection, OkLoadsTheChosenLibraryAsTheResources)
{
  Add("resourcesDEU.dll");
  HMODULE previous = ::LoadLibraryExW(Folder() + L"resourcesDEU.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(previous, nullptr);
  // The German file is also the current one, so Enter takes it without moving the selection.
  CLanguageSelectionDlg dlg(previous, Folder(), L"resourcesDEU.dll", 0, L"4.2");
  m_script.Run({[] { platform::gui::InjectKeyPress(VK_RETURN); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp()) << "no message";
  ASSERT_NE(dlg.getResourceHandle(), nullptr);
  EXPECT_EQ(::AfxGetResourceHandle(), dlg.getResourceHandle());
  EXPECT_STREQ(PemrinString(10018).GetString(), L"Name (de)") << "the library's texts come first";
  EXPECT_STREQ(dlg.GetSelectedResourceFile().GetString(), L"resourcesDEU.dll");
  // The resource handle is put back before the library is freed, since text lookups would
  // otherwise go to an unloaded module. The built-in "Name" afterwards shows that "Name (de)" came
  // through that handle.
  EXPECT_EQ(dlg.GetSelectedCountry(), 5);
  ::AfxSetResourceHandle(::AfxGetInstanceHandle());
  ::FreeLibrary(dlg.getResourceHandle());
  EXPECT_STREQ(PemrinString(10018).GetString(), L"Name");
}

TEST_F(LanguageSelection, EnglishWithoutLibraryRestoresTheBuiltInResourcesSilently)
{
  // In the empty folder English is the only entry and has no file of its own, so OK has nothing to
  // load and leaves a null handle.
  CLanguageSelectionDlg dlg(nullptr, Folder(), L"resources.dll", 0, L"4.2");
  m_script.Run({[] { platform::gui::InjectKeyPress(VK_RETURN); }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp()) << "no message for English";
  EXPECT_EQ(dlg.getResourceHandle(), nullptr);
  EXPECT_STREQ(dlg.GetSelectedResourceFile().GetString(), L"resources.dll");
  EXPECT_EQ(dlg.GetSelectedCountry(), 15);
  EXPECT_EQ(::AfxGetResourceHandle(), ::AfxGetInstanceHandle());
}

TEST_F(LanguageSelection, ALibraryGoneBeforeOkIsReportedAndEnglishRestored)
{
  Add("resourcesDEU.dll");
  CLanguageSelectionDlg dlg(nullptr, Folder(), L"resourcesDEU.dll", 0, L"4.2");
  std::wstring message;
  m_script.Run({[&] {
                  // The file goes after the dialog has listed it and before OK tries to load it.
                  fs::remove(m_folder / "resourcesDEU.dll");
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [&] {
                  // Joins the texts of all child windows of the message, so the test need not know
                  // which one carries the sentence.
                  for (HWND c = ::GetWindow(Active(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
                    message += Text(c) + L"|";
                  platform::gui::InjectKeyPress(VK_RETURN);
                }});
  // The dialog still ends with IDOK, in the same state as a choice of English: no handle,
  // resources.dll and country 15.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_NE(message.find(L"Failed to load German language file!"), std::wstring::npos)
      << testing::PrintToString(message);
  EXPECT_EQ(dlg.getResourceHandle(), nullptr);
  EXPECT_STREQ(dlg.GetSelectedResourceFile().GetString(), L"resources.dll");
  EXPECT_EQ(dlg.GetSelectedCountry(), 15);
}

TEST(LanguageFileNames, CodesNamesAndLanguageValues)
{
  struct Case {
    const wchar_t* file;
    const wchar_t* code;
    int country;
    const wchar_t* name;
  };
  // A name without a code, or with another extension, gives 15, the value for English; a
  // well-formed but unknown code gives 0. The path, the case of letters and the _lsc ending do not
  // matter, so resourcesdeu_lsc.dll still gives DEU and 5.
  const Case cases[] = {
      {L"resources.dll", L"", 15, L""},
      {L"resourcesXYZ.dll", L"XYZ", 0, L""},
      {L"resourcesDEU.dll", L"DEU", 5, L"German"},
      {L"resourcesdeu_lsc.dll", L"DEU", 5, L"German"},
      {L"C:\\Program\\resourcesFRC.DLL", L"FRC", 29, L"Canadian French"},
      {L"resourcesDEU.txt", L"", 15, L""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(CLanguageSelectionDlg::GetIDfromLanguageFileName(c.file).GetString(), c.code) << c.file;
    EXPECT_EQ(CLanguageSelectionDlg::GetCountry(c.file), c.country) << c.file;
    EXPECT_STREQ(CLanguageSelectionDlg::GetLanguageName(c.file).GetString(), c.name) << c.file;
  }
  // Pins the size of the table, so adding or removing a language means changing this number too.
  EXPECT_EQ(CLanguageSelectionDlg::MapLanguageResourceToCountry().size(), 29u);
}

TEST_F(LanguageSelection, FlagOfALibraryOrTheUnknownFlag)
{
  Add("resourcesDEU.dll");
  CLanguageSelectionDlg dlg(nullptr, Folder(), L"resources.dll", 0, L"");
  // The caller owns the returned bitmap and has to delete it.
  HBITMAP own = dlg.GetFlagFromLanguageDLL(Folder() + L"resourcesDEU.dll");
  EXPECT_NE(own, nullptr);
  ::DeleteObject(own);
  EXPECT_EQ(dlg.GetFlagFromLanguageDLL(Folder() + L"resourcesNOR.dll"), nullptr);
}
