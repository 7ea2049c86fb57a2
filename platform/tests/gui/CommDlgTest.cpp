// The standard dialogs driven by real input: open and save (names typed, folders entered,
// types picked, the caller's buffer contract), the colour dialog, the print dialog and the
// folder browser.
#include "ControlTestSupport.h"

#include "platform/base/Path.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/MessageBox.h"

#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ctltest;

namespace {

// Steps run one per timer tick inside the dialog's modal loop; once they are done, Escape is
// pressed a few times so that a dialog that failed to close ends the test instead of hanging.
struct Script {
  // A timer's message comes only once the queue holds nothing else, so each step runs after
  // everything the one before it started has been handled: the shortest period will do.
  static constexpr UINT kStepPeriod = USER_TIMER_MINIMUM;
  // The timer callback has no argument for user data, so the script's state is static and only one
  // script can run at a time.
  static inline std::deque<std::function<void()>> steps;
  // Counts the ticks since the steps ran out.
  static inline int escapes = 0;
  static inline UINT_PTR timer = 0;
  // The timer belongs to no window, so whichever message loop is running dispatches it, and that
  // is the loop of the dialog under test. One tick does one step or presses Escape once.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    if (!steps.empty()) {
      // The step is taken out of the queue before it runs. If it came to pump messages itself, a
      // tick inside it would otherwise find the same step still in front and run it again.
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      return;
    }
    // Twenty ticks press Escape and the next one stops the timer, so a dialog that ignores the key
    // does not receive it forever.
    if (++escapes > 20) {
      Stop();
      return;
    }
    platform::gui::InjectKeyPress(VK_ESCAPE);
  }
  // Call this just before the call that opens the dialog; nothing runs until that dialog pumps
  // messages. Steps may capture the test's locals by reference because the dialog call returns
  // while those locals still exist.
  static void Run(std::initializer_list<std::function<void()>> list)
  {
    Stop();
    steps.assign(list.begin(), list.end());
    escapes = 0;
    timer = SetTimer(nullptr, 0, kStepPeriod, &Tick);
  }
  // Ends the script and drops keys it sent that no dialog took, so that nothing reaches the
  // next test.
  static void Stop()
  {
    if (timer)
      KillTimer(nullptr, timer);
    timer = 0;
    steps.clear();
    MSG m;
    // Only the keyboard range is removed, and other waiting messages stay in the queue.
    while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
};

// Characters are injected rather than virtual keys, so mixed case, quotes and path separators
// arrive as written. They go to the control that has the focus, so a step has to see to that
// first.
void TypeText(const std::wstring& text)
{
  for (wchar_t c : text)
    platform::gui::InjectChar(c);
}

void Press(int vk)
{
  platform::gui::InjectKeyPress(vk);
}

// Aims at the middle of the control in screen coordinates, which GetWindowRect already returns.
// The control has to be visible and uncovered there for the click to reach it.
void ClickItem(HWND dialog, int id)
{
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::vector<std::wstring> ListItems(HWND list)
{
  std::vector<std::wstring> out;
  int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT is given no length, so the buffer must be longer than any item. The names these
    // tests create are far shorter than 512.
    wchar_t buffer[512] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.push_back(buffer);
  }
  return out;
}

// Double-clicks the list item with `text` in the active file dialog.
void DoubleClickListItem(const std::wstring& text)
{
  HWND list = GetDlgItem(GetActiveWindow(), platform::gui::kFileListId);
  auto items = ListItems(list);
  auto it = std::find(items.begin(), items.end(), text);
  // A failed ASSERT leaves only this function. The script goes on, and its closing Escapes still
  // end the dialog.
  ASSERT_NE(it, items.end()) << "no list item " << std::string(text.begin(), text.end());
  RECT r;
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(it - items.begin()), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The item's rectangle is relative to the list box, but clicks are injected in screen
  // coordinates.
  ClientToScreen(list, &p);
  // Two clicks at one point, with nothing in between, make the double click.
  platform::gui::InjectClick(p.x, p.y);
  platform::gui::InjectClick(p.x, p.y);
}

// Through UTF-8, as the layer names files (a folder named beyond ASCII reads back the same).
std::wstring Wide(const fs::path& p)
{
  return platform::PathFromUtf8(p.string());
}

// A folder tree: alpha/inner.txt, Beta/, A.txt, b.txt, c.dat, .hidden.txt.
class CommDlgFileTest : public ControlFixture {
protected:
  void SetUp() override
  {
    // The base fixture comes first because it provides `parent`, which is used as the owner below.
    ControlFixture::SetUp();
    startDir = fs::current_path();
    // The random number is there because process ids are reused: a folder left by a run that died
    // could otherwise have the same name and add files to the lists.
    root = fs::temp_directory_path() /
           ("velmora-commdlg-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "alpha");
    fs::create_directories(root / "Beta");
    for (const char* f : {"alpha/inner.txt", "A.txt", "b.txt", "c.dat", ".hidden.txt"})
      std::ofstream(root / f) << "x";
    buffer.assign(1024, L'\0');
    ofn = OPENFILENAMEW{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    // The filter is made of pairs, a label and its patterns, each ended by a NUL, with one more
    // NUL at the end. The second pair has a space after the semicolon and a pattern in capitals,
    // so both have to be tolerated.
    ofn.lpstrFilter = L"Text files\0*.txt\0Data and text\0*.dat; *.TXT\0\0";
    // The structure holds a bare pointer into `buffer`, so the vector must not be resized while
    // `ofn` is in use.
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    // The text is kept in a member because the structure stores only a pointer; the temporary
    // returned by Wide would be gone after this statement.
    ofn.lpstrInitialDir = rootText.assign(Wide(root)).c_str();
    // Keeps the dialogs from moving the process's current directory, except where a test asks for
    // that.
    ofn.Flags = OFN_NOCHANGEDIR;
  }
  void TearDown() override
  {
    Script::Stop();
    // One test leaves the process inside the tree, so the starting directory is restored before
    // the tree is removed.
    fs::current_path(startDir);
    std::error_code ec;
    fs::remove_all(root, ec);
    ControlFixture::TearDown();
  }
  // Stops at the first NUL, so for a multiple selection it would give the folder alone; that test
  // reads the buffer by length.
  std::wstring Result() const { return buffer.data(); }

  fs::path startDir;
  fs::path root;
  std::wstring rootText;
  std::vector<wchar_t> buffer;
  OPENFILENAMEW ofn{};
};

TEST_F(CommDlgFileTest, ListsFoldersFirstThenFilesOfTheChosenType)
{
  std::vector<std::wstring> first, second;
  std::wstring caption;
  Script::Run({[&] {
                 HWND dlg = GetActiveWindow();
                 wchar_t text[64] = {};
                 GetWindowTextW(dlg, text, 64);
                 caption = text;
                 first = ListItems(GetDlgItem(dlg, platform::gui::kFileListId));
                 // Alt+T moves to the list of file types. Alt is released within the same step, so
                 // that the Down key of the next one is not taken as an Alt chord.
                 platform::gui::InjectKey(VK_MENU, true);
                 Press('T');
                 platform::gui::InjectKey(VK_MENU, false);
               },
               [] { Press(VK_DOWN); },
               [&] { second = ListItems(GetDlgItem(GetActiveWindow(), platform::gui::kFileListId)); },
               [] { Press(VK_ESCAPE); }});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
  EXPECT_EQ(caption, L"Open");
  // Brackets mark folders. The order ignores case, since by character code the B of Beta (66)
  // would come before the a of alpha (97). The hidden file is left out although its ending
  // matches.
  EXPECT_EQ(first, (std::vector<std::wstring>{L"[alpha]", L"[Beta]", L"A.txt", L"b.txt"}));
  // The second type's patterns are *.dat and *.TXT, so c.dat joins the list and the two .txt files
  // stay in spite of the capitals.
  EXPECT_EQ(second, (std::vector<std::wstring>{L"[alpha]", L"[Beta]", L"A.txt", L"b.txt", L"c.dat"}));
}

TEST_F(CommDlgFileTest, TypedNameIsReturnedWithItsOffsetsAndTitle)
{
  wchar_t title[64] = {};
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 64;
  ofn.lpstrTitle = L"Load a plan";
  std::wstring caption;
  Script::Run({[&] {
    wchar_t text[64] = {};
    GetWindowTextW(GetActiveWindow(), text, 64);
    caption = text;
    TypeText(L"b.txt");
    Press(VK_RETURN);
  }});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(caption, L"Load a plan");
  const std::wstring expected = Wide(root / "b.txt");
  EXPECT_EQ(Result(), expected);
  // Both offsets count characters from the start of the full path. For /tmp/x/b.txt, 12 characters
  // long, the name starts at 7 and the extension, after its dot, at 9.
  EXPECT_EQ(ofn.nFileOffset, expected.size() - 5);
  EXPECT_EQ(ofn.nFileExtension, expected.size() - 3);
  EXPECT_EQ(std::wstring(title), L"b.txt");
  // Filter indexes start at 1, so this is the first pair.
  EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(CommDlgFileTest, DoubleClickEntersAFolderAndAcceptsAFile)
{
  std::wstring folderShown;
  Script::Run({[] { DoubleClickListItem(L"[alpha]"); },
               [&] {
                 wchar_t text[512] = {};
                 // This step runs only after the first double click has been handled, so the field
                 // already shows the folder that was entered. The second double click then picks a
                 // file and closes the dialog.
                 GetDlgItemTextW(GetActiveWindow(), platform::gui::kFolderEditId, text, 512);
                 folderShown = text;
                 DoubleClickListItem(L"inner.txt");
               }});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(folderShown, Wide(root / "alpha"));
  EXPECT_EQ(Result(), Wide(root / "alpha" / "inner.txt"));
}

TEST_F(CommDlgFileTest, TypedFolderNavigatesAndUpReturnsAndFullPathAccepts)
{
  std::vector<std::wstring> inAlpha, afterUp;
  Script::Run({[] {
                 TypeText(L"alpha");
                 Press(VK_RETURN);
               },
               [&] {
                 HWND dlg = GetActiveWindow();
                 inAlpha = ListItems(GetDlgItem(dlg, platform::gui::kFileListId));
                 ClickItem(dlg, platform::gui::kFolderUpId);
               },
               [&] {
                 HWND dlg = GetActiveWindow();
                 afterUp = ListItems(GetDlgItem(dlg, platform::gui::kFileListId));
                 // The click on the Up button came before this, so the name field is clicked to
                 // make sure that the typing goes there.
                 ClickItem(dlg, platform::gui::kFileNameEditId);
               },
               [&] {
                 // The path is typed in the wrong case on purpose. The result must carry the names
                 // as they are on disk.
                 TypeText(Wide(root / "ALPHA" / "Inner.TXT"));
                 Press(VK_RETURN);
               }});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(inAlpha, (std::vector<std::wstring>{L"inner.txt"}));
  // Back in the root, the list holds [alpha], [Beta], A.txt and b.txt.
  EXPECT_EQ(afterUp.size(), 4u);
  EXPECT_EQ(Result(), Wide(root / "alpha" / "inner.txt")) << "names are found without regard to case";
}

TEST_F(CommDlgFileTest, PathTypedIntoTheFolderFieldIsShownAndNothingIsChosen)
{
  std::vector<std::wstring> shown;
  std::wstring name;
  Script::Run({[] { ClickItem(GetActiveWindow(), platform::gui::kFolderEditId); },
               [] {
                 // Selecting the whole text makes the typed name replace the folder shown instead
                 // of being inserted into it.
                 SendDlgItemMessageW(GetActiveWindow(), platform::gui::kFolderEditId, EM_SETSEL, 0, -1);
                 TypeText(L"alpha");
                 Press(VK_RETURN);
               },
               [&] {
                 HWND dlg = GetActiveWindow();
                 shown = ListItems(GetDlgItem(dlg, platform::gui::kFileListId));
                 name = WindowText(GetDlgItem(dlg, platform::gui::kFolderEditId));
                 Press(VK_ESCAPE);
               }});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"inner.txt"}));
  // A relative name is resolved against the folder shown before, and the field then holds the full
  // path.
  EXPECT_EQ(name, Wide(root / "alpha"));
}

TEST_F(CommDlgFileTest, TooSmallBufferFailsWithTheSizeNeeded)
{
  // Only the declared size shrinks and the real buffer keeps its 1024 characters, so a write past
  // the fifth can be seen in buffer[5] without harming memory.
  ofn.nMaxFile = 5;
  Script::Run({[] {
    TypeText(L"A.txt");
    Press(VK_RETURN);
  }});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this error the first character holds the length needed, counting the final NUL, instead of
  // text.
  EXPECT_EQ(static_cast<size_t>(buffer[0]), Wide(root / "A.txt").size() + 1);
  EXPECT_EQ(buffer[5], L'\0') << "nothing is written past the bound";
}

TEST_F(CommDlgFileTest, MultipleNamesComeBackAsFolderThenNames)
{
  ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  Script::Run({[] {
    // Quotes separate the names, so that names containing spaces could be given the same way.
    TypeText(L"\"A.txt\" \"b.txt\"");
    Press(VK_RETURN);
  }});
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  const std::wstring folder = Wide(root);
  // Put together from single NUL characters, because a literal with a NUL inside would be cut
  // short there. Two NULs end the list.
  std::wstring expected = folder + L'\0' + L"A.txt" + L'\0' + L"b.txt" + L'\0' + L'\0';
  // Built with an explicit length so that the comparison goes on past the NULs.
  EXPECT_EQ(std::wstring(buffer.data(), expected.size()), expected);
  // The first name starts right after the folder and its NUL.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
}

TEST_F(CommDlgFileTest, MissingFileOrFolderIsReportedAndTheDialogStays)
{
  struct Case {
    DWORD flags;
    bool save;
    const wchar_t* typed;
    const wchar_t* told;
  };
  const Case cases[] = {
      {OFN_FILEMUSTEXIST, false, L"missing.txt", L"missing.txt\nFile not found."},
      {OFN_PATHMUSTEXIST, true, L"nowhere/plan.txt", L"nowhere/plan.txt\nPath does not exist."},
  };
  for (const Case& c : cases) {
    ofn.Flags = OFN_NOCHANGEDIR | c.flags;
    std::wstring message;
    // Three steps for three states: the dialog refuses the name, the message box is the active
    // window and is closed with Enter, and then the dialog is active again and gets a name it
    // accepts.
    Script::Run({[&] {
                   TypeText(c.typed);
                   Press(VK_RETURN);
                 },
                 [&] {
                   message = WindowText(GetDlgItem(GetActiveWindow(), platform::gui::kMessageBoxTextId));
                   Press(VK_RETURN);
                 },
                 [] {
                   HWND dlg = GetActiveWindow();
                   // The refused name may still stand in the field, so it is cleared before the
                   // new one is typed.
                   SetDlgItemTextW(dlg, platform::gui::kFileNameEditId, L"");
                   TypeText(L"c.dat");
                   Press(VK_RETURN);
                 }});
    ASSERT_TRUE(c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
    EXPECT_NE(message.find(c.told), std::wstring::npos) << std::string(message.begin(), message.end());
    EXPECT_EQ(Result(), Wide(root / "c.dat")) << "a typed name is taken whatever the type shown";
  }
}

TEST_F(CommDlgFileTest, SaveAddsTheDefaultExtensionOnlyWhenTheNameHasNone)
{
  struct Case {
    const wchar_t* typed;
    const char* expected;
  };
  const Case cases[] = {{L"report", "report.txt"}, {L"plan.dxf", "plan.dxf"}};
  for (const Case& c : cases) {
    ofn.lpstrDefExt = L"txt";
    // The buffer also gives the dialog its starting name, so the previous round's result has to be
    // removed.
    ofn.lpstrFile[0] = 0;
    Script::Run({[&] {
      TypeText(c.typed);
      Press(VK_RETURN);
    }});
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    // The name "report" becomes report.txt, while plan.dxf keeps its own ending although the
    // default is txt. Neither file has to exist for a save.
    EXPECT_EQ(Result(), Wide(root / c.expected));
  }
}

TEST_F(CommDlgFileTest, OverwritePromptAnsweredNoKeepsTheDialogAndYesAccepts)
{
  ofn.Flags |= OFN_OVERWRITEPROMPT;
  std::wstring message;
  // After the answer No the name is still in its field, so the third step needs only Enter to
  // bring the question up again for the fourth to answer with Yes.
  Script::Run({[] {
                 TypeText(L"b.txt");
                 Press(VK_RETURN);
               },
               [&] {
                 message = WindowText(GetDlgItem(GetActiveWindow(), platform::gui::kMessageBoxTextId));
                 Press('N');
               },
               [] { Press(VK_RETURN); }, [] { Press('Y'); }});
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_NE(message.find(L"b.txt already exists"), std::wstring::npos);
  EXPECT_EQ(Result(), Wide(root / "b.txt"));
}

TEST_F(CommDlgFileTest, CurrentDirectoryFollowsTheChoiceUnlessNoChangeDir)
{
  for (DWORD flags : {DWORD{OFN_NOCHANGEDIR}, DWORD{0}}) {
    // Each round starts from the same directory, so the check sees only the effect of its own
    // flags.
    fs::current_path(startDir);
    ofn.Flags = flags;
    Script::Run({[] {
      TypeText(L"alpha/inner.txt");
      Press(VK_RETURN);
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    // With flags 0 the process ends up in the folder of the chosen file, and TearDown brings it
    // back.
    EXPECT_EQ(fs::current_path(), flags ? startDir : root / "alpha") << "flags " << flags;
  }
}

TEST_F(CommDlgFileTest, OpenDialogScreenshotShowsFoldersFilesAndFields)
{
  bool painted = false;
  // The empty step spends one tick, which gives the dialog's waiting paint messages time to be
  // handled before the picture is taken.
  Script::Run({[] {},
               [&] {
                 // A picture is written only when the variable names a folder. Otherwise the test
                 // checks visibility alone.
                 if (const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS"); dir && *dir) {
                   fs::create_directories(dir);
                   platform::gui::SaveScreenPng((fs::path(dir) / "CommDlgOpenFile.png").string().c_str());
                 }
                 painted = IsWindowVisible(GetActiveWindow());
                 Press(VK_ESCAPE);
               }});
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_TRUE(painted);
}

// ---------------------------------------------------------------------------------------------
// Colour

class CommDlgColorTest : public CommDlgFileTest {
protected:
  void SetUp() override
  {
    CommDlgFileTest::SetUp();
    // Sixteen different colours, such as (5, 10, 15) in slot 5, make it visible if adding a colour
    // shifts or overwrites the wrong slot.
    for (int i = 0; i < 16; ++i)
      custom[i] = RGB(i, 2 * i, 3 * i);
    cc = CHOOSECOLORW{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = parent;
    // The dialog works with the fixture's own array through this pointer, so a test can read
    // changes directly from `custom`.
    cc.lpCustColors = custom;
    cc.rgbResult = RGB(1, 2, 3);
  }
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
};

TEST_F(CommDlgColorTest, ClickedColourIsReturnedAndAddedToTheCustomColours)
{
  // The basic colours have consecutive control ids, so the offset 13 is also the index used with
  // BasicColors() below.
  Script::Run({[] { ClickItem(GetActiveWindow(), platform::gui::kColorBasicFirstId + 13); },
               [] { ClickItem(GetActiveWindow(), platform::gui::kColorAddCustomId); },
               [] {
                 if (const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS"); dir && *dir) {
                   fs::create_directories(dir);
                   platform::gui::SaveScreenPng((fs::path(dir) / "CommDlgColor.png").string().c_str());
                 }
                 ClickItem(GetActiveWindow(), IDOK);
               }});
  ASSERT_TRUE(ChooseColorW(&cc));
  const COLORREF chosen = platform::gui::BasicColors()[13];
  EXPECT_EQ(cc.rgbResult, chosen);
  // The added colour goes into the first slot, and the loop shows that the other fifteen are
  // untouched.
  EXPECT_EQ(custom[0], chosen);
  for (int i = 1; i < 16; ++i)
    EXPECT_EQ(custom[i], RGB(i, 2 * i, 3 * i)) << "custom colour " << i;
}

TEST_F(CommDlgColorTest, InitialColourShowsInTheValuesAndATypedValueChangesIt)
{
  // CC_RGBINIT makes rgbResult the starting colour, and CC_FULLOPEN opens the part of the dialog
  // that has the number fields.
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  cc.rgbResult = RGB(10, 20, 30);
  std::wstring red, green, blue;
  Script::Run({[&] {
                 HWND dlg = GetActiveWindow();
                 red = WindowText(GetDlgItem(dlg, platform::gui::kColorRedId));
                 green = WindowText(GetDlgItem(dlg, platform::gui::kColorGreenId));
                 blue = WindowText(GetDlgItem(dlg, platform::gui::kColorBlueId));
                 ClickItem(dlg, platform::gui::kColorRedId);
               },
               [] {
                 // End followed by two Backspaces erases the "10" checked in the first step,
                 // whatever the click did to the caret.
                 Press(VK_END);
                 Press(VK_BACK);
                 Press(VK_BACK);
               },
               [] { TypeText(L"200"); }, [] { ClickItem(GetActiveWindow(), IDOK); }});
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(red, L"10");
  EXPECT_EQ(green, L"20");
  EXPECT_EQ(blue, L"30");
  // Only red was retyped; green and blue must come through with their starting values.
  EXPECT_EQ(cc.rgbResult, RGB(200, 20, 30));
}

TEST_F(CommDlgColorTest, CancelKeepsTheColourAndTheCustomColours)
{
  Script::Run({[] { ClickItem(GetActiveWindow(), platform::gui::kColorBasicFirstId + 2); },
               [] { ClickItem(GetActiveWindow(), platform::gui::kColorAddCustomId); },
               [] { Press(VK_ESCAPE); }});
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  // Black is what SetUp puts in slot 0, so the colour added in the dialog did not reach the
  // caller's array.
  EXPECT_EQ(custom[0], RGB(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Print

class CommDlgPrintTest : public CommDlgFileTest {
protected:
  void SetUp() override
  {
    CommDlgFileTest::SetUp();
    pd = PRINTDLGW{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = parent;
    pd.Flags = PD_NOSELECTION;
    pd.nMinPage = 1;
    pd.nMaxPage = 5;
    pd.nFromPage = 1;
    pd.nToPage = 5;
    pd.nCopies = 1;
    output = Wide(root / "plan.pdf");
    // The caller owns this block. A dialog that succeeds may leave another handle in its place, so
    // TearDown frees whichever one `pd` holds at the end.
    pd.hDevNames = platform::gui::CreateDevNames(platform::gui::kPdfPrinterName, output.c_str());
  }
  void TearDown() override
  {
    // A printer DC is present only after a successful call with PD_RETURNDC, hence the check.
    if (pd.hDC)
      DeleteDC(pd.hDC);
    if (pd.hDevNames)
      GlobalFree(pd.hDevNames);
    CommDlgFileTest::TearDown();
  }
  // Reads the output file from a names block and checks on the way that the device is still the
  // PDF printer.
  std::wstring OutputOf(HGLOBAL names) const
  {
    std::wstring device, out;
    EXPECT_TRUE(platform::gui::ReadDevNames(names, device, out));
    EXPECT_EQ(device, platform::gui::kPdfPrinterName);
    return out;
  }
  // Steps that empty an edit, click into it and type the text there.
  static std::vector<std::function<void()>> Retype(int id, const std::wstring& text)
  {
    // The id and the text are captured by value because the steps run long after this function has
    // returned. Clicking and typing are separate steps, so the focus has moved before the text
    // arrives.
    return {[id] {
              HWND dlg = GetActiveWindow();
              SetDlgItemTextW(dlg, id, L"");
              ClickItem(dlg, id);
            },
            [text] { TypeText(text); }};
  }
  // Does the work of Script::Run for groups of steps. The groups are joined at run time into a
  // vector, which cannot be passed on as an initializer_list, so the script's fields are set here
  // directly.
  static void Run(std::initializer_list<std::vector<std::function<void()>>> groups)
  {
    std::vector<std::function<void()>> steps;
    for (const auto& group : groups)
      steps.insert(steps.end(), group.begin(), group.end());
    Script::Stop();
    Script::steps.assign(steps.begin(), steps.end());
    Script::escapes = 0;
    Script::timer = SetTimer(nullptr, 0, Script::kStepPeriod, &Script::Tick);
  }
  PRINTDLGW pd{};
  std::wstring output;
};

TEST_F(CommDlgPrintTest, ChosenPagesCopiesAndOutputAreReturnedWithAPrinterDc)
{
  pd.Flags |= PD_RETURNDC;
  std::wstring where, printer, copies;
  bool allChecked = false, selectionEnabled = true;
  const std::wstring chosen = Wide(root / "alpha" / "chosen.pdf");
  Run({{[&] {
         HWND dlg = GetActiveWindow();
         where = WindowText(GetDlgItem(dlg, platform::gui::kPrintWhereId));
         printer = WindowText(GetDlgItem(dlg, platform::gui::kPrintNameComboId));
         copies = WindowText(GetDlgItem(dlg, platform::gui::kPrintCopiesId));
         allChecked = IsDlgButtonChecked(dlg, platform::gui::kPrintAllId) == BST_CHECKED;
         selectionEnabled = IsWindowEnabled(GetDlgItem(dlg, platform::gui::kPrintSelectionId));
         // The output path is set as text and not typed, which replaces the old path in one go.
         SetDlgItemTextW(dlg, platform::gui::kPrintWhereId, chosen.c_str());
       }},
       Retype(platform::gui::kPrintFromId, L"2"),
       Retype(platform::gui::kPrintToId, L"4"),
       Retype(platform::gui::kPrintCopiesId, L"3"),
       {[] { ClickItem(GetActiveWindow(), platform::gui::kPrintCollateId); },
        [] { ClickItem(GetActiveWindow(), IDOK); }}});
  ASSERT_TRUE(PrintDlgW(&pd));
  EXPECT_EQ(where, output);
  EXPECT_EQ(printer, L"PDF");
  EXPECT_EQ(copies, L"1");
  EXPECT_TRUE(allChecked);
  EXPECT_FALSE(selectionEnabled);
  // The mask leaves out flags that the caller passed in, such as PD_RETURNDC. The range button is
  // never clicked here, so typing the page numbers must have moved the choice away from all pages.
  EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE), PD_PAGENUMS | PD_COLLATE)
      << "a typed page chooses the page range";
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 4);
  EXPECT_EQ(pd.nCopies, 3);
  EXPECT_EQ(OutputOf(pd.hDevNames), chosen);
  ASSERT_NE(pd.hDC, nullptr);
  // A4 is 210 mm wide: 210 / 25.4 x 300 is about 2480.
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 2480) << "A4 at 300 dots per inch";
  EXPECT_FALSE(fs::exists(root / "alpha" / "chosen.pdf")) << "the file is made when printing starts";
}

// A wrong choice is said and the dialog stays; Cancel then leaves the caller's data as it was.
TEST_F(CommDlgPrintTest, WrongChoicesAreSaidAndCancelChangesNothing)
{
  struct Case {
    int id;
    const wchar_t* typed;
    const wchar_t* told;
  };
  // The numbers lie just outside their limits: 0 and 6 for pages 1 to 5, and 0 and 1000 for copies
  // 1 to 999.
  const Case cases[] = {
      {platform::gui::kPrintFromId, L"6", L"between 1 and 5"},
      {platform::gui::kPrintFromId, L"0", L"between 1 and 5"},
      {platform::gui::kPrintCopiesId, L"0", L"between 1 and 999"},
      {platform::gui::kPrintCopiesId, L"1000", L"between 1 and 999"},
      {platform::gui::kPrintWhereId, L"/no/such/folder/x.pdf", L"its folder does not exist"},
      {platform::gui::kPrintWhereId, L"", L"its folder does not exist"},
  };
  const HGLOBAL names = pd.hDevNames;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.told, c.told + std::wcslen(c.told)));
    std::wstring message;
    bool stayed = false;
    const bool where = c.id == platform::gui::kPrintWhereId;
    // The path is set directly while numbers are clicked and typed like a user's. Capturing `c`
    // and the locals by reference works because PrintDlgW runs the steps within the same turn of
    // the loop.
    Run({where
             ? std::vector<std::function<void()>>{[&] { SetDlgItemTextW(GetActiveWindow(), c.id, c.typed); }}
             : Retype(c.id, c.typed),
         {[] { ClickItem(GetActiveWindow(), IDOK); },
          [&] {
            message = WindowText(GetDlgItem(GetActiveWindow(), platform::gui::kMessageBoxTextId));
            Press(VK_RETURN);
          },
          [&] {
            // The copies field belongs to the print dialog and not to the message box, so finding
            // it shows that the dialog is the active window again.
            stayed = GetDlgItem(GetActiveWindow(), platform::gui::kPrintCopiesId) != nullptr;
            ClickItem(GetActiveWindow(), IDCANCEL);
          }}});
    EXPECT_FALSE(PrintDlgW(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_NE(message.find(c.told), std::wstring::npos) << std::string(message.begin(), message.end());
    EXPECT_TRUE(stayed);
    // The same handle is expected, not just equal contents. As a cancelled call changes nothing,
    // `pd` can serve the next case without being rebuilt.
    EXPECT_EQ(pd.hDevNames, names);
    EXPECT_EQ(pd.hDC, nullptr);
    EXPECT_EQ(pd.nCopies, 1);
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_COLLATE), 0u);
  }
}

TEST_F(CommDlgPrintTest, FlagsDisablePagesAndHideOrDisablePrintToFile)
{
  struct Case {
    DWORD flags;
    bool pages, toFileShown, toFileEnabled;
  };
  // In the first case the control is hidden yet still expected to be enabled, since hiding and
  // disabling are separate states.
  const Case cases[] = {{PD_NOPAGENUMS | PD_HIDEPRINTTOFILE, false, false, true},
                        {PD_DISABLEPRINTTOFILE, true, true, false},
                        {0, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags are set anew in each round because the dialog also returns its choices in them.
    pd.Flags = PD_NOSELECTION | c.flags;
    bool pages = false, from = false, toFileShown = false, toFileEnabled = false;
    Script::Run({[&] {
      HWND dlg = GetActiveWindow();
      pages = IsWindowEnabled(GetDlgItem(dlg, platform::gui::kPrintPagesId));
      from = IsWindowEnabled(GetDlgItem(dlg, platform::gui::kPrintFromId));
      toFileShown = IsWindowVisible(GetDlgItem(dlg, platform::gui::kPrintToFileId));
      toFileEnabled = IsWindowEnabled(GetDlgItem(dlg, platform::gui::kPrintToFileId));
      // Enter accepts at once, with no field touched, so all pages stay chosen even where the page
      // range is available.
      Press(VK_RETURN);
    }});
    ASSERT_TRUE(PrintDlgW(&pd));
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(from, c.pages);
    EXPECT_EQ(toFileShown, c.toFileShown);
    EXPECT_EQ(toFileEnabled, c.toFileEnabled);
    EXPECT_EQ(pd.Flags & PD_PAGENUMS, 0u) << "Enter prints every page";
    EXPECT_EQ(OutputOf(pd.hDevNames), output);
  }
}

// A document titled in the user's language prints to a file of its title, its folder
// separators taken out.
TEST(DefaultPdfOutput, TakesATitleBeyondASCII)
{
  std::wstring output;
  ASSERT_NO_THROW(output = platform::gui::DefaultPdfOutput(L"Baustelle S\u00fcd: Stra\u00dfe/3"));
  // The colon and the slash each become an underscore, while the space after the colon and the
  // letters beyond ASCII stay.
  const std::wstring file = L"/Baustelle S\u00fcd_ Stra\u00dfe_3.pdf";
  // Without this check a shorter result would make the subtraction below wrap round and substr
  // throw. Only the end is compared, which leaves the folder open.
  ASSERT_GE(output.size(), file.size());
  EXPECT_EQ(output.substr(output.size() - file.size()), file);
}

// Calls answered without a dialog: the default printer, and the errors.
TEST_F(CommDlgPrintTest, DefaultPrinterAndErrorsNeedNoDialog)
{
  PRINTDLGW plain{};
  plain.lStructSize = sizeof plain;
  // PD_RETURNDEFAULT asks for the default printer without showing a dialog, so no script is
  // needed. The DC and the names block that come back belong to the caller and are released here.
  plain.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  ASSERT_TRUE(PrintDlgW(&plain));
  EXPECT_EQ(OutputOf(plain.hDevNames), platform::gui::DefaultPdfOutput(nullptr));
  EXPECT_NE(plain.hDC, nullptr);
  DeleteDC(plain.hDC);

  HGLOBAL other = platform::gui::CreateDevNames(L"Plotter", output.c_str());
  struct Case {
    DWORD flags;
    HGLOBAL names;
    WORD minPage, maxPage;
    DWORD size;
    DWORD error;
  };
  // Each row is wrong in one way: names given where the default is asked for, a setup request, an
  // unknown printer, a first page above the last, and a structure one byte too small.
  const Case cases[] = {
      {PD_RETURNDEFAULT, pd.hDevNames, 1, 5, sizeof(PRINTDLGW), PDERR_RETDEFFAILURE},
      {PD_PRINTSETUP, nullptr, 1, 5, sizeof(PRINTDLGW), PDERR_SETUPFAILURE},
      {0, other, 1, 5, sizeof(PRINTDLGW), PDERR_PRINTERNOTFOUND},
      {0, pd.hDevNames, 6, 5, sizeof(PRINTDLGW), PDERR_INITFAILURE},
      {0, pd.hDevNames, 1, 5, sizeof(PRINTDLGW) - 1, CDERR_STRUCTSIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    PRINTDLGW call{};
    call.lStructSize = c.size;
    call.Flags = c.flags;
    call.hDevNames = c.names;
    call.nMinPage = c.minPage;
    call.nMaxPage = c.maxPage;
    EXPECT_FALSE(PrintDlgW(&call));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    // The failed call must leave the handle alone, since the caller still owns the block and frees
    // it afterwards.
    EXPECT_EQ(call.hDevNames, c.names) << "the caller's printer is kept";
  }
  GlobalFree(other);
  GlobalFree(plain.hDevNames);
}

// The printer's names are read only inside their block and only up to a terminating NUL.
TEST_F(CommDlgPrintTest, DevNamesAreReadWithinTheirBlock)
{
  std::wstring device, out;
  EXPECT_FALSE(platform::gui::ReadDevNames(nullptr, device, out));
  // Offsets in DEVNAMES count characters, not bytes, so the header's size is converted: 8 bytes
  // with characters of 4 bytes give 2, the first place after the header.
  const WORD header = sizeof(DEVNAMES) / sizeof(wchar_t);
  struct Case {
    WORD deviceOffset, outputOffset;
    bool ok;
  };
  // A block of the header and "PDF\0out" (no NUL after "out").
  const Case cases[] = {
      {header, header, true}, {header, header + 4, false}, {header, 200, false}, {0, header, false}};
  // The rows cover both names reading "PDF", an output name that runs to the end of the block
  // without a NUL, an offset outside the block and one pointing into the header.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputOffset);
    const wchar_t texts[] = {L'P', L'D', L'F', L'\0', L'o', L'u', L't'};
    // The size is exact, so no spare zero after "out" is asked for that could pass as its
    // terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + sizeof texts);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    names->wDeviceOffset = c.deviceOffset;
    names->wOutputOffset = c.outputOffset;
    std::memcpy(reinterpret_cast<wchar_t*>(names) + header, texts, sizeof texts);
    GlobalUnlock(block);
    EXPECT_EQ(platform::gui::ReadDevNames(block, device, out), c.ok);
    // The device name is checked only after a successful read; a refused block promises nothing
    // about it.
    if (c.ok) {
      EXPECT_EQ(device, L"PDF");
    }
    GlobalFree(block);
  }
  HGLOBAL made = platform::gui::CreateDevNames(L"PDF", std::wstring(5000, L'x').c_str());
  EXPECT_EQ(made, nullptr) << "an output longer than a block holds is refused";
}

// ---------------------------------------------------------------------------------------------
// Folders

class CommDlgFolderTest : public CommDlgFileTest {
protected:
  // The dialog hands back the fixture pointer as `data`. The starting folder is set once the
  // dialog exists, with TRUE saying that a path string is passed and not an item list. Each change
  // of selection is turned into text at once and kept in `changes`.
  static int CALLBACK Callback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data)
  {
    auto* self = reinterpret_cast<CommDlgFolderTest*>(data);
    if (msg == BFFM_INITIALIZED)
      SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(self->startAt.c_str()));
    if (msg == BFFM_SELCHANGED) {
      wchar_t path[MAX_PATH];
      if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path))
        self->changes.push_back(path);
    }
    return 0;
  }
  void SetUp() override
  {
    CommDlgFileTest::SetUp();
    // The callback reads this only when the dialog opens, so a test can still change it after
    // SetUp.
    startAt = Wide(root);
    bi = BROWSEINFOW{};
    bi.hwndOwner = parent;
    bi.pszDisplayName = display;
    bi.lpszTitle = L"Pick the project folder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = &Callback;
    bi.lParam = reinterpret_cast<LPARAM>(this);
  }
  std::wstring Browse()
  {
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    if (!pidl)
      return L"<none>";
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SHGetPathFromIDListW(pidl, path));
    ILFree(pidl);
    return path;
  }
  std::wstring startAt;
  std::vector<std::wstring> changes;
  // The dialog is told no length for this buffer, and MAX_PATH is the size it may rely on.
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW bi{};
};

TEST_F(CommDlgFolderTest, SelectionSetByTheCallbackIsReturnedOnEnter)
{
  startAt = Wide(root / "alpha");
  std::wstring title;
  Script::Run({[&] {
    title = WindowText(GetDlgItem(GetActiveWindow(), platform::gui::kFolderTitleId));
    if (const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS"); dir && *dir) {
      fs::create_directories(dir);
      platform::gui::SaveScreenPng((fs::path(dir) / "CommDlgFolder.png").string().c_str());
    }
    Press(VK_RETURN);
  }});
  EXPECT_EQ(Browse(), Wide(root / "alpha"));
  // The display name is the last part of the path alone.
  EXPECT_EQ(std::wstring(display), L"alpha");
  EXPECT_EQ(title, L"Pick the project folder");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), Wide(root / "alpha")) << "the callback hears of each selection";
}

TEST_F(CommDlgFolderTest, ClickedTreeItemIsReturned)
{
  Script::Run({[] {
                 HWND tree = GetDlgItem(GetActiveWindow(), platform::gui::kFolderTreeId);
                 // Walks from the selected folder to its first child, alpha, and on to the next
                 // sibling, Beta.
                 auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
                 item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
                 item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
                 ASSERT_TRUE(item) << "the selected folder shows its sub-folders";
                 RECT r{};
                 // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle
                 // that it then fills. The handle can be wider than one field of RECT, so it is
                 // copied in as raw bytes.
                 std::memcpy(&r, &item, sizeof item);
                 // TRUE limits the rectangle to the item's text, so the middle of it is a point on
                 // the label.
                 SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
                 POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                 ClientToScreen(tree, &p);
                 platform::gui::InjectClick(p.x, p.y);
               },
               [] { ClickItem(GetActiveWindow(), IDOK); }});
  EXPECT_EQ(Browse(), Wide(root / "Beta")) << "sub-folders are sorted without regard to case";
}

TEST_F(CommDlgFolderTest, NameTypedInTheEditBoxNamesASubFolder)
{
  bi.ulFlags |= BIF_EDITBOX;
  std::wstring shown;
  Script::Run({[&] {
                 HWND edit = GetDlgItem(GetActiveWindow(), platform::gui::kFolderNameEditId);
                 shown = WindowText(edit);
                 ClickItem(GetActiveWindow(), platform::gui::kFolderNameEditId);
               },
               [] {
                 HWND edit = GetDlgItem(GetActiveWindow(), platform::gui::kFolderNameEditId);
                 // The whole text is selected first, so the typed name replaces the folder name
                 // shown there.
                 SendMessageW(edit, EM_SETSEL, 0, -1);
                 TypeText(L"ALPHA");
                 Press(VK_RETURN);
               }});
  // The name is looked up below the selected folder without regard to case, and the path comes
  // back as it is spelt on disk.
  EXPECT_EQ(Browse(), Wide(root / "alpha"));
  EXPECT_EQ(shown, Wide(root.filename()));
}

TEST_F(CommDlgFolderTest, CancelReturnsNoListAndPathCopyIsBounded)
{
  Script::Run({[] { Press(VK_ESCAPE); }});
  EXPECT_EQ(Browse(), L"<none>");
  // It starts with text, so that the check below can tell that a refused call empties the buffer.
  wchar_t path[MAX_PATH] = L"x";
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_EQ(path[0], L'\0');
  // One slash and MAX_PATH letters make 261 characters, more than the 260 that the buffer holds
  // even before the final NUL.
  std::wstring longPath = L"/" + std::wstring(MAX_PATH, L'a');
  PIDLIST_ABSOLUTE pidl = ILCreateFromPathW(longPath.c_str());
  EXPECT_FALSE(SHGetPathFromIDListW(pidl, path)) << "a path longer than the buffer is refused";
  ILFree(pidl);
  pidl = ILCreateFromPathW(L"/tmp");
  EXPECT_TRUE(SHGetPathFromIDListW(pidl, path));
  EXPECT_EQ(std::wstring(path), L"/tmp");
  ILFree(pidl);
}

} // namespace
