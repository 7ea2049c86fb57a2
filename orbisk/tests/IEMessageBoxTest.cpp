/*
 * Tests when the question about overwriting an export file is asked and who answers it: no one if
 * the file is missing, the object's callback if a window is given too, and otherwise the
 * platform's box. That box blocks its caller, so each test that opens it first starts a timer,
 * whose tick presses the chosen key from inside.
 */
#include "orbisk/ieObjects/IEMessageBox.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

struct Typed {
  static inline int key = 0;
  static inline std::wstring seenText;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
  {
    // Stopped at once, so that a second tick cannot press a key in a later box.
    KillTimer(nullptr, id);
    wchar_t text[256] = {};
    HWND box = GetActiveWindow();
    // 0xFFFF is the control id of the text in a standard message box.
    GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 256);
    seenText = text;
    platform::gui::InjectKeyPress(key);
  }
};

struct Asked {
  static inline int calls = 0;
  static inline std::wstring text;
  static int Answer(HWND, const Text& t, const Text& caption, unsigned style, int value, bool flag1, bool)
  {
    ++calls;
    // Joining the arguments lets one comparison check them all, apart from the window and the
    // second flag.
    text = std::wstring(t.GetString()) + L"|" + caption.GetString() + L"|" + std::to_wstring(style) + L"|" +
           std::to_wstring(value) + L"|" + (flag1 ? L"1" : L"0");
    return IDNO;
  }
};

class IEOverwriteQuestion : public ::testing::Test {
protected:
  // The process id keeps test runs in parallel from sharing a file.
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("orbisk_overwrite_" + std::to_string(::getpid()) + ".txt");
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    std::ofstream(file) << "exists";
  }
  void TearDown() override { std::filesystem::remove(file); }
  Text Path() const { return Text(file.wstring().c_str()); }
};

} // namespace

TEST_F(IEOverwriteQuestion, AMissingFileNeedsNoQuestion)
{
  EXPECT_TRUE(IEUtils::IsExportFileWithSameName(Path() + L".none", nullptr, nullptr));
}

TEST_F(IEOverwriteQuestion, WithoutAnObjectTheYesNoBoxAnswers)
{
  struct Case {
    int key;
    bool overwrite;
  };
  for (const Case& c : {Case{'Y', true}, Case{'N', false}}) {
    Typed::key = c.key;
    // Must come before the call, which returns only once the box is closed.
    SetTimer(nullptr, 0, 15, &Typed::Tick);
    EXPECT_EQ(IEUtils::IsExportFileWithSameName(Path(), nullptr, nullptr), c.overwrite) << char(c.key);
  }
}

TEST_F(IEOverwriteQuestion, AnObjectAsksWithItsCallbackOrItsBox)
{
  CIEMessageBox box(Text(L"Replace %s?"), Text(L"Export"), MB_YESNO, 7, true, false);
  box.SetCallback(&Asked::Answer);
  HWND window = reinterpret_cast<HWND>(0x1); // the callback only passes it on
  EXPECT_FALSE(IEUtils::IsExportFileWithSameName(Path(), &box, window));
  EXPECT_EQ(Asked::calls, 1);
  // The path has replaced %s; 4 is MB_YESNO, 7 the value and 1 the first flag.
  EXPECT_EQ(Asked::text, L"Replace " + file.wstring() + L"?|Export|4|7|1");

  // Without a window the platform's box asks, even with a callback set.
  Typed::key = 'Y';
  SetTimer(nullptr, 0, 15, &Typed::Tick);
  EXPECT_TRUE(IEUtils::IsExportFileWithSameName(Path(), &box, nullptr));
  EXPECT_EQ(Asked::calls, 1);
  CIEMessageBox copy(box);
  EXPECT_EQ(copy.ShowMessage(window, L"x"), IDNO) << "a copy keeps the callback";
  EXPECT_EQ(Asked::calls, 2);
}
