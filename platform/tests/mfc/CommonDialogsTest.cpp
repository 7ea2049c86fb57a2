// The framework's file, colour and print dialogs driven by real input: the '|' filter form, the
// parts of the chosen path, multiple choice, the custom colours kept between dialogs and the
// printer's output.
#include "platform/mfc/Afx.h"

#include "platform/gui/Input.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Steps run one per timer tick inside the dialog's modal loop, then Escape until it closes.
struct Script {
  // The state is static because Tick is a plain timer callback with no argument for an object.
  // There is therefore one script at a time, shared by every test in this file.
  static inline std::deque<std::function<void()>> steps;
  static inline int escapes = 0;
  static inline UINT_PTR timer = 0;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    // A step leaves the queue before it runs. If a step opens another modal loop, a tick inside
    // that loop takes the next step instead of running the same one again.
    if (!steps.empty()) {
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      return;
    }
    // Ticks 1 to 20 after the last step each send Escape, and the 21st stops the timer. A test
    // with wrong steps thus gets its dialogs cancelled, and the key sending is bounded.
    if (++escapes > 20) {
      Stop();
      return;
    }
    platform::gui::InjectKeyPress(VK_ESCAPE);
  }
  // Call this just before DoModal. Nothing happens until a message loop dispatches the timer, so
  // the first step finds the dialog already open. Steps may capture the test's locals by
  // reference, since DoModal returns before those go out of scope.
  static void Run(std::initializer_list<std::function<void()>> list)
  {
    Stop();
    steps.assign(list.begin(), list.end());
    escapes = 0;
    // With no window given, SetTimer picks the identifier itself, so its result must be kept for
    // KillTimer.
    timer = SetTimer(nullptr, 0, 25, &Tick);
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
    while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
  }
};

// No target is named, so the callers rely on the file name box having the focus when the dialog
// opens.
void TypeText(const std::wstring& text)
{
  for (wchar_t c : text)
    platform::gui::InjectChar(c);
}

// Clicks the centre of the control in screen coordinates: edges at 100 and 180 give x = 140.
void ClickItem(HWND dialog, int id)
{
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CString Path(const fs::path& p)
{
  return CString(platform::PathFromUtf8(p.string()).c_str());
}

// Keeps the NUL characters inside the text. Building the string from the pointer alone would stop
// at the first one.
std::wstring Multi(const wchar_t* text, size_t size)
{
  return std::wstring(text, size);
}

class CommonDialogsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::ResetInputState();
    startDir = fs::current_path();
    // The process id and a random number keep test runs that share the temporary directory apart.
    root = fs::temp_directory_path() /
           ("velmora-commondlg-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "sub");
    for (const char* f : {"A.txt", "b.txt", "c.dat"})
      std::ofstream(root / f) << "x";
    // The dialogs get no initial folder, so the current directory is what makes them start among
    // the files made above.
    fs::current_path(root);
  }
  void TearDown() override
  {
    // The script stops first so that no tick fires later. The directory is left before it is
    // removed, and the error code keeps a failed removal from throwing.
    Script::Stop();
    fs::current_path(startDir);
    std::error_code ec;
    fs::remove_all(root, ec);
    platform::gui::ResetInputState();
  }
  fs::path startDir;
  fs::path root;
};

TEST_F(CommonDialogsTest, FrameworkFilterFormBecomesDescriptionPatternPairs)
{
  struct Case {
    const wchar_t* filter;
    std::wstring expected; // empty: no filter at all
  };
  // Each '|' turns into one NUL, so the length stays the same and the size is the filter's length
  // plus its terminator. L"Text|*.txt|" has 11 characters, so 12 are compared, and the last two
  // are NULs.
  const Case cases[] = {
      {L"Plans (*.txt)|*.txt|Data|*.dat;*.csv||", Multi(L"Plans (*.txt)\0*.txt\0Data\0*.dat;*.csv\0\0", 39)},
      {L"All files|*.*||", Multi(L"All files\0*.*\0\0", 16)},
      {L"Text|*.txt|", Multi(L"Text\0*.txt\0\0", 12)},
      {nullptr, L""},
  };
  for (const Case& c : cases) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, c.filter);
    if (c.expected.empty()) {
      EXPECT_EQ(dlg.m_ofn.lpstrFilter, nullptr);
      continue;
    }
    ASSERT_NE(dlg.m_ofn.lpstrFilter, nullptr);
    // The buffer is read by length, because a plain string comparison would see only the first
    // description.
    EXPECT_EQ(Multi(dlg.m_ofn.lpstrFilter, c.expected.size()), c.expected);
  }
}

TEST_F(CommonDialogsTest, OpenDialogShowsTheTypesAndSplitsTheChosenPath)
{
  CFileDialog dlg(TRUE, L"txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  L"Plans (*.txt)|*.txt|Data|*.dat||");
  std::vector<std::wstring> types;
  // The step runs inside the modal loop, where the dialog is the active window. It reads the type
  // list before Enter closes the dialog.
  Script::Run({[&] {
    HWND combo = GetDlgItem(GetActiveWindow(), platform::gui::kFileTypeComboId);
    int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      types.push_back(text);
    }
    TypeText(L"A");
    platform::gui::InjectKeyPress(VK_RETURN);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Only the descriptions are listed; the patterns of the two pairs stay out of the combo box.
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Plans (*.txt)", L"Data"}));
  EXPECT_EQ(dlg.GetPathName(), Path(root / "A.txt")) << "the default extension completes the name";
  EXPECT_EQ(dlg.GetFileName(), CString(L"A.txt"));
  EXPECT_EQ(dlg.GetFileExt(), CString(L"txt"));
  EXPECT_EQ(dlg.GetFileTitle(), CString(L"A"));
  EXPECT_EQ(dlg.GetFolderPath(), Path(root));
  EXPECT_EQ(fs::current_path(), root);
}

TEST_F(CommonDialogsTest, MultipleChoiceIsWalkedPathByPath)
{
  struct Case {
    std::wstring typed;
    std::vector<fs::path> expected;
  };
  // Several names are typed in quotes with spaces between them, while a single name needs no
  // quotes. Both forms must come out as full paths through the same walk.
  const Case cases[] = {
      {L"\"A.txt\" \"b.txt\"", {root / "A.txt", root / "b.txt"}},
      {L"b.txt", {root / "b.txt"}},
  };
  for (const Case& c : cases) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR, L"Text|*.txt||");
    Script::Run({[&] {
      TypeText(c.typed);
      platform::gui::InjectKeyPress(VK_RETURN);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<CString> got;
    // GetNextPathName moves pos on and leaves it null after the last path, which ends the loop.
    // The first case goes round twice, the second once.
    for (POSITION pos = dlg.GetStartPosition(); pos;)
      got.push_back(dlg.GetNextPathName(pos));
    std::vector<CString> expected;
    for (const auto& p : c.expected)
      expected.push_back(Path(p));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(dlg.GetFolderPath(), Path(root));
  }
}

TEST_F(CommonDialogsTest, SaveDialogAsksBeforeReplacingByDefault)
{
  // b.txt exists from SetUp, so accepting the proposed name has to raise the question about
  // replacing it.
  CFileDialog dlg(FALSE, L"txt", L"b.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"Text|*.txt||");
  std::wstring caption, question;
  // Enter and the answer are separate steps, because the question box opens only once the key has
  // been handled. By the second tick the box is the active window, and its text must be read
  // before 'Y' closes it.
  Script::Run({[] { platform::gui::InjectKeyPress(VK_RETURN); },
               [&] {
                 HWND box = GetActiveWindow();
                 wchar_t text[256] = {};
                 GetWindowTextW(GetDlgItem(box, platform::gui::kMessageBoxTextId), text, 256);
                 question = text;
                 platform::gui::InjectKeyPress('Y');
               }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_NE(question.find(L"already exists"), std::wstring::npos);
  EXPECT_EQ(dlg.GetPathName(), Path(root / "b.txt"));
}

TEST_F(CommonDialogsTest, ColourDialogReturnsTheClickedColourAndKeepsCustomColours)
{
  COLORREF* saved = CColorDialog::GetSavedCustomColors();
  // The custom colours outlive any one dialog, so an earlier test may have changed them. Filling
  // all 16 with white gives the slot checks below a known start.
  std::fill(saved, saved + 16, RGB(255, 255, 255));
  // The index 5 must match the offset used for the click on the basic colours below.
  const COLORREF chosen = platform::gui::BasicColors()[5];
  {
    CColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN);
    std::wstring red;
    // The red field is read before the click, which changes the current colour. Each click gets
    // its own tick so that the dialog has handled one before the next is sent.
    Script::Run({[&] {
                   wchar_t text[16] = {};
                   GetDlgItemTextW(GetActiveWindow(), platform::gui::kColorRedId, text, 16);
                   red = text;
                   ClickItem(GetActiveWindow(), platform::gui::kColorBasicFirstId + 5);
                 },
                 [] { ClickItem(GetActiveWindow(), platform::gui::kColorAddCustomId); },
                 [] { ClickItem(GetActiveWindow(), IDOK); }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(red, L"10") << "the initial colour is shown";
    EXPECT_EQ(dlg.GetColor(), chosen);
  }
  // The added colour lands in the first slot and leaves the second white, so one click on the add
  // button fills one slot.
  EXPECT_EQ(saved[0], chosen);
  EXPECT_EQ(saved[1], RGB(255, 255, 255));
  CColorDialog next;
  // The colour is set before the dialog runs, so the check after Escape shows that a cancelled
  // dialog still reports the colour it started with.
  next.SetCurrentColor(RGB(1, 2, 3));
  EXPECT_EQ(next.m_cc.lpCustColors, saved) << "every colour dialog shares the custom colours";
  Script::Run({[] { platform::gui::InjectKeyPress(VK_ESCAPE); }});
  EXPECT_EQ(next.DoModal(), IDCANCEL);
  EXPECT_EQ(next.GetColor(), RGB(1, 2, 3));
}

// The print dialog starts from the output given and returns the one chosen, with a printer DC
// on the dialog's paper; Cancel returns no DC and keeps the output.
TEST_F(CommonDialogsTest, PrintDialogReturnsTheChosenOutputAndAPrinterDc)
{
  CPrintDialog dlg(FALSE, PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_RETURNDC);
  dlg.m_strOutput = Path(root / "given.pdf");
  dlg.m_dpi = 100;
  const CString chosen = Path(root / "sub" / "chosen.pdf");
  std::wstring shown;
  // The given path is read before it is overwritten, and OK is clicked one tick later, when the
  // field already holds the new path.
  Script::Run({[&] {
                 wchar_t text[512] = {};
                 GetDlgItemTextW(GetActiveWindow(), platform::gui::kPrintWhereId, text, 512);
                 shown = text;
                 SetDlgItemTextW(GetActiveWindow(), platform::gui::kPrintWhereId, chosen);
               },
               [] { ClickItem(GetActiveWindow(), IDOK); }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, std::wstring(Path(root / "given.pdf")));
  EXPECT_EQ(dlg.GetPathName(), chosen);
  EXPECT_EQ(dlg.GetPortName(), chosen);
  EXPECT_EQ(dlg.GetDeviceName(), CString(L"PDF"));
  EXPECT_TRUE(dlg.PrintAll());
  EXPECT_EQ(dlg.GetCopies(), 1);
  ASSERT_NE(dlg.GetPrinterDC(), nullptr);
  // 210 / 25.4 * 100 = 826.8, which rounds to 827. A different width would mean that m_dpi did not
  // reach the printer DC.
  EXPECT_EQ(::GetDeviceCaps(dlg.GetPrinterDC(), HORZRES), 827) << "210 mm at the dialog's 100 dots per inch";
  // SetUp made the sub directory, so the file is not absent merely for want of a folder.
  EXPECT_FALSE(fs::exists(root / "sub" / "chosen.pdf")) << "nothing is printed by the dialog";

  // The same object runs again while it still has the DC of the first run. Cancel must leave it
  // with none, yet keep the path chosen before.
  Script::Run({[] { ClickItem(GetActiveWindow(), IDCANCEL); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
  EXPECT_EQ(dlg.GetPathName(), chosen);

  // GetDefaults fills in the device, the path and the DC without showing a dialog, so no script is
  // started for it.
  CPrintDialog defaults(FALSE, PD_RETURNDC);
  ASSERT_TRUE(defaults.GetDefaults());
  EXPECT_EQ(defaults.GetDeviceName(), CString(L"PDF"));
  EXPECT_EQ(std::wstring(defaults.GetPathName()), platform::gui::DefaultPdfOutput(nullptr));
  EXPECT_NE(defaults.GetPrinterDC(), nullptr);
}

} // namespace
