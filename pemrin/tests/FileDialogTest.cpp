// The suite's file dialog on a folder tree of its own drive C:, driven by real input while its
// modal loop runs: the letter keypad for names, list clicks, the up button, message boxes
// answered by keys, and the list's "Select All" command; plus its text helpers.
#include "pemrin/FileDialogIds.h"
#include "pemrin/QelvFileDialog.h"
#include "pemrin/tests/EditTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace edittest;

namespace {

namespace fs = std::filesystem;

// Relies on the letter keys having consecutive ids from IDC_KEY_A on: Letter('P') is IDC_KEY_A +
// 15. The argument must be an upper-case letter.
constexpr int Letter(char c)
{
  return IDC_KEY_A + (c - 'A');
}

// Builds the folder tree that stands in for drive C: and runs a dialog against a list of steps.
// Folder "a" holds folders b and c and three files, and the expected lists in the tests depend on
// exactly that content.
class FileDialog : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_root = fs::path(::testing::TempDir()) / ("filedlg_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "a" / "b");
    fs::create_directories(m_root / "a" / "c");
    for (const char* f : {"a/plan.txt", "a/Notes.TXT", "a/road.csv", "a/b/inner.txt"})
      std::ofstream(m_root / f) << "x";
    ::setenv("VELMORA_DRIVE_C", m_root.c_str(), 1);
  }
  void TearDown() override
  {
    // Stopped first because the steps refer to local variables of the test body, which are gone by
    // now.
    m_script.Stop();
    DialogFixture::TearDown();
    ::unsetenv("VELMORA_DRIVE_C");
    fs::remove_all(m_root);
  }
  // Runs the dialog with the steps; each step may look at the running dialog.
  INT_PTR Run(CQelvFileDialog& dlg, std::initializer_list<std::function<void()>> steps)
  {
    // The steps are handed over before DoModal, which does not return until the dialog closes;
    // they run from inside its message loop.
    m_script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(m_script.GaveUp()) << "the dialog needed cancelling";
    return result;
  }
  static void ClickRow(CQelvFileDialog& dlg, int row)
  {
    CRect r;
    dlg.List().GetItemRect(row, &r, LVIR_BOUNDS);
    // The click is injected at screen coordinates, 20 pixels in from the row's left edge and at
    // half its height, so the list receives it as real input.
    const POINT p = dlgtest::Screen(dlg.List().m_hWnd, r.left + 20, r.CenterPoint().y);
    platform::gui::InjectClick(p.x, p.y);
  }
  static int RowOf(const CQelvFileDialog& dlg, const wchar_t* name)
  {
    for (const auto& [row, entry] : dlg.Rows())
      if (entry.name == name)
        return row;
    // No row has this number, so a name that is not listed gives -1.
    return -1;
  }
  // The texts of the windows of the box that is up.
  static std::wstring BoxText()
  {
    std::wstring all;
    // Walks the children of whichever window is active. A step therefore has to call this while
    // the box is up, before it sends the key that closes it.
    for (HWND c = ::GetWindow(Active(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      all += Text(c) + L"|";
    return all;
  }

  fs::path m_root;
  ModalScript m_script;
};

} // namespace

TEST_F(FileDialog, SaveNameTypedOnTheKeypadGetsTheFilterExtension)
{
  CQelvFileDialog dlg(0x20, L"C:\\a", L"", L"", L"Text files|*.txt|");
  std::wstring listed;
  Run(dlg, {[&] {
              // Collected in a step because the list is filled while the dialog runs. road.csv is
              // missing from the expected text, as the filter lets only *.txt through.
              for (const auto& [row, entry] : dlg.Rows())
                listed += std::wstring(entry.name.GetString()) + L",";
              Press(dlg.NameEdit().m_hWnd);
            },
            [] { PressKey(Letter('P')); }, [] { PressKey(Letter('L')); }, [] { PressKey(Letter('A')); },
            [] { PressKey(Letter('N')); }, [] { PressKey(IDC_KEYPAD_OK); },
            [&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); }});
  EXPECT_EQ(listed, L".,..,b,c,Notes.TXT,plan.txt,") << "folders first; the filter keeps *.txt in any case";
  EXPECT_STREQ(dlg.GetPathName().GetString(), L"C:\\a\\plan.txt") << "as typed, not upper-cased";
  EXPECT_STREQ(dlg.GetFileTitle().GetString(), L"plan");
  EXPECT_STREQ(dlg.GetFileExt().GetString(), L"txt");
  EXPECT_STREQ(dlg.GetFileName().GetString(), L"plan.txt");
  EXPECT_STREQ(dlg.GetFolderPath().GetString(), L"C:\\a\\");
  EXPECT_EQ(dlg.GetUserWriteOption(), filepath_WriteNone)
      << "no prompt bit: an existing file is taken silently";
}

TEST_F(FileDialog, FilterStringsAndLongNames)
{
  struct Case {
    const wchar_t* filter;
    std::vector<std::wstring> extensions;
  };
  const Case cases[] = {
      {L"Text files|*.txt|", {L"txt"}},
      {L"Text|*.txt|Any|*.*|CSV|*.csv|", {L"txt", L"*", L"csv"}},
      {L"Text|*.txt|All|*.*|", {}}, // a last *.* (4 characters) spoils the whole string
      {L"Text|*.text|", {}},        // four-letter extension
      {L"Text|*.txt", {}},          // no closing bar: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.filter)));
    CQelvFileDialog dlg(0x20, L"C:\\a", L"", L"csv", c.filter);
    std::vector<std::wstring> extensions;
    int rows = 0;
    Run(dlg, {[&] {
          for (int i = 0; i < dlg.FilterExtensions().GetSize(); ++i)
            extensions.emplace_back(dlg.FilterExtensions()[i].GetString());
          rows = static_cast<int>(dlg.Rows().size());
          Press(Item(dlg.m_hWnd, IDC_FILEDLG_CANCEL));
        }});
    EXPECT_EQ(extensions, c.extensions);
    if (c.extensions.empty()) {
      // The seven rows are ".", "..", the folders b and c, and the three files.
      EXPECT_EQ(rows, 7) << "without filters every file is listed";
    }
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
  }

  // 40 characters in the name edit are cut to 31; "report" under *.* gets the default csv.
  CQelvFileDialog dlg(0x20, L"C:\\a", L"", L"csv", L"");
  std::wstring kept;
  // As the keypad hands a name over: the value, then the edit's text.
  auto typed = [&](const CString& name) {
    // The order follows the keypad: the value is set first, and Refresh then brings it into the
    // text that the next step reads.
    dlg.NameEdit().SetValue(name);
    dlg.NameEdit().Refresh();
  };
  Run(dlg, {[&] { typed(CString(L'k', 40)); },
            [&] {
              kept = Text(dlg.NameEdit());
              typed(L"report");
            },
            [&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); }});
  EXPECT_EQ(kept, std::wstring(31, L'k'));
  EXPECT_STREQ(dlg.GetPathName().GetString(), L"C:\\a\\report.csv");
}

TEST_F(FileDialog, DotDotAndTheUpButtonClimb)
{
  CQelvFileDialog dlg(0x10, L"C:\\a\\b", L"", L"", L"");
  std::wstring afterDotDot, afterUp, atRoot;
  // The row is looked up when the step runs, not when the list of steps is built, because the rows
  // exist only in the running dialog.
  Run(dlg, {[&] { ClickRow(dlg, RowOf(dlg, L"..")); },
            [&] {
              // Each step first records the folder reached by the previous one and then presses
              // again. Reversing the two would record the wrong level.
              afterDotDot = dlg.CurrentFolder().GetString();
              Press(dlg.UpButton()->m_hWnd);
            },
            [&] {
              afterUp = dlg.CurrentFolder().GetString();
              Press(dlg.UpButton()->m_hWnd);
            },
            [&] {
              atRoot = dlg.CurrentFolder().GetString();
              Press(Item(dlg.m_hWnd, IDC_FILEDLG_CANCEL));
            }});
  EXPECT_EQ(afterDotDot, L"C:\\a\\");
  EXPECT_EQ(afterUp, L"C:\\");
  EXPECT_EQ(atRoot, L"C:\\") << "up at the root stays there";
}

TEST_F(FileDialog, UpAtAnotherDrivesRootGoesToDriveC)
{
  // Lies inside the tree of drive C:, so TearDown removes it with the rest. The variable for D: is
  // not covered by TearDown and is unset in the test itself, before the checks.
  const fs::path driveD = m_root / "drive_d";
  fs::create_directories(driveD / "x");
  ::setenv("VELMORA_DRIVE_D", driveD.c_str(), 1);
  CQelvFileDialog dlg(filepath_Open, L"D:\\x", L"", L"", L"");
  std::wstring start, afterFirst, afterSecond;
  Run(dlg, {[&] {
              start = dlg.CurrentFolder().GetString();
              Press(dlg.UpButton()->m_hWnd);
            },
            [&] {
              afterFirst = dlg.CurrentFolder().GetString();
              Press(dlg.UpButton()->m_hWnd);
            },
            [&] {
              afterSecond = dlg.CurrentFolder().GetString();
              Press(Item(dlg.m_hWnd, IDC_FILEDLG_CANCEL));
            }});
  ::unsetenv("VELMORA_DRIVE_D");
  EXPECT_EQ(start, L"D:\\x\\");
  EXPECT_EQ(afterFirst, L"D:\\");
  EXPECT_EQ(afterSecond, L"C:\\");
  EXPECT_TRUE(dlg.GetPathName().IsEmpty());
  EXPECT_TRUE(dlg.GetFolderPath().IsEmpty()) << "Cancel empties the results";
}

TEST_F(FileDialog, AppendQuestionAnsweredNoKeepsTheFileWithoutOption)
{
  // Both answers accept the file and differ only in the write option the caller gets: N leaves it
  // at none, Y sets append.
  for (const auto& [key, option] :
       {std::pair{'N', filepath_WriteNone}, std::pair{'Y', filepath_WriteAppend}}) {
    // "plan" gets the extension from the filter and so names the existing plan.txt, which is what
    // raises the question.
    CQelvFileDialog dlg(filepath_Save | filepath_AppendPrompt, L"C:\\a", L"plan", L"", L"Text files|*.txt|");
    std::wstring box;
    Run(dlg, {[&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); },
              [&, key = key] {
                box = BoxText();
                platform::gui::InjectKeyPress(key);
              }});
    EXPECT_NE(box.find(L"append"), std::wstring::npos) << testing::PrintToString(box);
    EXPECT_EQ(dlg.GetUserWriteOption(), option);
    EXPECT_STREQ(dlg.GetPathName().GetString(), L"C:\\a\\plan.txt");
  }
  // The overwrite question answered No keeps the dialog open.
  CQelvFileDialog dlg(filepath_Save | filepath_OverwritePrompt, L"C:\\a", L"plan", L"", L"Text files|*.txt|");
  bool stillUp = false;
  Run(dlg, {[&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); }, [] { platform::gui::InjectKeyPress('N'); },
            [&] {
              // Visible alone would not be enough: the dialog must also be the active window
              // again, which shows that the question box has gone.
              stillUp = ::IsWindowVisible(dlg.m_hWnd) && Active() == dlg.m_hWnd;
              Press(Item(dlg.m_hWnd, IDC_FILEDLG_CANCEL));
            }});
  EXPECT_TRUE(stillUp);
}

TEST_F(FileDialog, FolderModeWantsAClickedFolder)
{
  CQelvFileDialog dlg(filepath_Folder, L"C:\\a", L"", L"", L"");
  std::wstring box;
  const INT_PTR result =
      Run(dlg, {[&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); },
                [&] {
                  box = BoxText();
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [&] { ClickRow(dlg, RowOf(dlg, L"c")); }, [&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); }});
  EXPECT_NE(box.find(L"Invalid selection"), std::wstring::npos) << testing::PrintToString(box);
  EXPECT_EQ(result, IDOK);
  // A chosen folder is returned with a closing backslash, and the file title and extension stay
  // empty.
  EXPECT_STREQ(dlg.GetPathName().GetString(), L"C:\\a\\c\\");
  EXPECT_TRUE(dlg.GetFileTitle().IsEmpty());
  EXPECT_TRUE(dlg.GetFileExt().IsEmpty());
}

TEST_F(FileDialog, MultiSelectAllListsEveryFile)
{
  CQelvFileDialog dlg(filepath_Open | filepath_MultiSelect, L"C:\\a", L"", L"", L"");
  // The command goes to the list, which handles "Select All" itself, and not to the dialog.
  Run(dlg, {[&] { dlg.List().SendMessage(WM_COMMAND, ID_V21LIST_SELECTALL, 0); },
            [&] { Press(Item(dlg.m_hWnd, IDC_FILEDLG_OK)); }});
  std::vector<std::wstring> paths;
  // A null position ends the walk; GetNextPathName moves the position on with each call.
  for (POSITION pos = dlg.GetStartPosition(); pos;)
    paths.emplace_back(dlg.GetNextPathName(pos).GetString());
  // The folders b and c are not among the paths although they are in the list.
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\a\\Notes.TXT", L"C:\\a\\plan.txt", L"C:\\a\\road.csv"}));
  EXPECT_STREQ(dlg.GetPathName().GetString(), L"C:\\a\\Notes.TXT") << "the first selected file";
}

TEST_F(FileDialog, NoModeBitClosesAsCancelled)
{
  CQelvFileDialog dlg(filepath_OverwritePrompt, L"C:\\missing", L"", L"", L"");
  // Runs without a script, so nothing would press a button: the call returns only because the
  // dialog closes by itself.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(FileDialogText, SplitStringCountsAndSkips)
{
  struct Case {
    const wchar_t* input;
    const wchar_t* delimiter;
    bool skip;
    int count;
    std::vector<std::wstring> pieces;
  };
  // The result is the number of pieces, except that it is 0 when the delimiter does not occur,
  // even though the whole text is then stored as one piece. Skipping drops the empty pieces at the
  // front but keeps the last one: "\\a\" gives "a" and an empty piece, so 2. An empty text or
  // delimiter stores nothing.
  const Case cases[] = {
      {L"", L"\\", false, 0, {}},
      {L"abc", L"", false, 0, {}},
      {L"abc", L"\\", false, 0, {L"abc"}},
      {L"C:\\a\\b\\", L"\\", false, 4, {L"C:", L"a", L"b", L""}},
      {L"\\\\a\\", L"\\", true, 2, {L"a", L""}},
      {L"C:\\a\\b\\..\\", L"\\..\\", true, 2, {L"C:\\a\\b", L""}},
  };
  for (const Case& c : cases) {
    std::vector<CString> pieces;
    EXPECT_EQ(CQelvFileDialog::SplitString(c.input, c.delimiter, pieces, c.skip), c.count) << c.input;
    std::vector<std::wstring> texts;
    for (const CString& p : pieces)
      texts.emplace_back(p.GetString());
    EXPECT_EQ(texts, c.pieces) << c.input;
  }
  EXPECT_EQ(CQelvFileDialog::CountChars(L"a\\b\\c", L'\\'), 2);
}

TEST(FileDialogText, FileNamesWithForbiddenCharactersAreListed)
{
  struct Case {
    const wchar_t* name;
    bool valid;
    const wchar_t* listed;
  };
  const Case cases[] = {{nullptr, false, L""},        {L"", false, L""},
                        {L".hidden", false, L""},     {L"plan", true, L""},
                        {L"a:b*c", false, L": * "},   {L"x??", false, L"? ? "},
                        {L"a/b\\c", false, L"/ \\ "}, {L"<|>\"", false, L"< | > \" "}};
  for (const Case& c : cases) {
    CString invalid;
    EXPECT_EQ(CQelvFileDialog::IsFileNameValid(c.name, invalid), c.valid);
    EXPECT_STREQ(invalid.GetString(), c.listed);
  }
}
