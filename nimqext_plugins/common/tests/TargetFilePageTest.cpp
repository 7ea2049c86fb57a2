/*
 * Checks the choosing of an export's target file and the links that open it or its folder. The
 * first tests give BrowseForTargetFile a chooser that records the request and returns a fixed
 * answer; the BrowseDialog test leaves the chooser out and drives the real save dialog by injected
 * keys. In both, the format index and file name passed in are also the results, so the tests look
 * at them after refusals too. The shell links are checked through a recording opener script.
 */
#include "nimqext_plugins/common/TargetFilePage.h"

#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/ShellOpenerRecord.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageBox.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace nimq_frame_test {
namespace {

namespace fs = std::filesystem;

// Offers two formats and collects what the user would have been asked or told: the save requests
// and the message box texts.
class TargetFile : public ::testing::Test {
protected:
  TargetFile()
  {
    // The order matters: csv is index 0 and txt index 1, which the tests expect, and the first one
    // supplies the default extension.
    owned.push_back(std::make_unique<ExportFormat_csv>(
        FormatTextIds{IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
    owned.push_back(std::make_unique<ExportFormat_txt>(
        FormatTextIds{IDS_TXT_NAME, IDS_TXT_DESCRIPTION, IDS_TXT_FILTER, IDS_TXT_EXTENSIONS}));
    // Borrowed pointers. They stay valid because `owned` holds the formats by unique_ptr and lives
    // as long as the fixture.
    for (const auto& format : owned)
      formats.push_back(format.get());
    // Keeps a refusal's message box from waiting for a user and records its text. The hook
    // captures this fixture, so the destructor has to remove it.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.emplace_back(text);
      return IDOK;
    });
  }
  ~TargetFile() override { platform::mfc::SetMessageBoxHook({}); }

  // A save dialog that records what it was asked and answers `answer` (none: Cancel).
  SaveFileChooser Answer(const wchar_t* answer)
  {
    return [this, answer](const SaveFileRequest& request, CString& chosen) {
      requests.push_back(request);
      // Cancel returns false and leaves `chosen` untouched.
      if (answer == nullptr)
        return false;
      chosen = answer;
      return true;
    };
  }

  std::vector<std::unique_ptr<ExportFormat>> owned;
  std::vector<ExportFormat*> formats;
  std::vector<std::wstring> messages;
  std::vector<SaveFileRequest> requests;
};

TEST_F(TargetFile, BrowseAsksForAFileOfTheOfferedFormatsAndTakesAMatchingOne)
{
  // -1 means no format chosen yet; the default extension then comes from the first format.
  int index = -1;
  CString fileName;
  ASSERT_TRUE(BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION,
                                  Answer(L"/home/op/Grading.TXT")));
  ASSERT_EQ(requests.size(), 1u);
  // Each format adds its own text and pattern, in the order of `formats`.
  EXPECT_EQ(Text(requests[0].filter), L"Csv files (*.csv)|*.csv|Text files (*.txt)|*.txt|");
  EXPECT_EQ(Text(requests[0].defaultExtension), L"csv");
  EXPECT_EQ(Text(requests[0].initialName), L"");
  EXPECT_EQ(requests[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
  EXPECT_EQ(requests[0].flags, 2u);
  // The extension is matched without regard to case: .TXT picks the txt format at index 1.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Text(fileName), L"/home/op/Grading.TXT");
  EXPECT_TRUE(messages.empty());

  // With a format chosen, the dialog starts from the current file and its extension.
  ASSERT_TRUE(BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION,
                                  Answer(L"/home/op/Grading.csv")));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Text(requests[1].initialName), L"/home/op/Grading.TXT");
  // Taken from the current file name, in its own case, not from the format's list, which would
  // give "txt".
  EXPECT_EQ(Text(requests[1].defaultExtension), L"TXT");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Text(fileName), L"/home/op/Grading.csv");
}

TEST_F(TargetFile, BrowseRefusesAnUnofferedExtensionAndCancelChangesNothing)
{
  int index = 0;
  CString fileName = L"/home/op/kept.csv";
  EXPECT_FALSE(BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION,
                                   Answer(L"/home/op/report.xml")));
  // The chooser accepted the file, so the refusal comes afterwards, from the check of the
  // extension; index and name must still be the old ones.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"The selected file name extension is of an unsupported format.\r\n"
                         L"Please select one of the provided format extentsions.");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Text(fileName), L"/home/op/kept.csv");

  EXPECT_FALSE(
      BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION, Answer(nullptr)));
  // Still the one message from before: a cancel is silent.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Text(fileName), L"/home/op/kept.csv");
}

// The Browse link with the framework's save dialog, answered with real keys.
class BrowseDialog : public TargetFile {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    // Input state is shared by the whole process, so keys left by another test are cleared before
    // this one and again in TearDown.
    platform::gui::ResetInputState();
    start = fs::current_path();
    // A name typed without a folder resolves against the current folder, so "grading" lands in the
    // test's own.
    fs::current_path(folder.Path());
  }
  void TearDown() override
  {
    // The script goes first, so that no step fires during the clean-up. The old current folder is
    // restored before the temporary one is destroyed with the fixture.
    script.Stop();
    fs::current_path(start);
    platform::gui::ResetInputState();
  }
  static void Type(const std::wstring& text)
  {
    for (wchar_t c : text)
      platform::gui::InjectChar(c);
  }
  static std::vector<std::wstring> Types()
  {
    std::vector<std::wstring> types;
    // Looks in the active window, so it must be called from a script step, while the file dialog
    // is up.
    HWND combo = ::GetDlgItem(::GetActiveWindow(), platform::gui::kFileTypeComboId);
    const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT is given no buffer size, so a file type's text has to stay below 128
      // characters.
      wchar_t text[128] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      types.push_back(text);
    }
    return types;
  }

  testsupport::TempFolder folder{"frame-browse"};
  fs::path start;
  // Each step once the file dialog (or its question) is up and idle.
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(BrowseDialog, NameWithoutExtensionTakesTheFirstFormatsAndAnExistingFileIsAskedFor)
{
  int index = -1;
  CString fileName;
  std::vector<std::wstring> types;
  // Set up before the call below, which blocks in the modal dialog until these keys close it.
  script.Run({[&] {
    types = Types();
    Type(L"grading");
    platform::gui::InjectKeyPress(VK_RETURN);
  }});
  ASSERT_TRUE(BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION));
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Csv files (*.csv)", L"Text files (*.txt)"}));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Text(fileName), (folder.Path() / "grading.csv").wstring());

  // The current target exists: the dialog starts from it and asks before it is replaced.
  const fs::path existing = folder.Path() / "site.txt";
  // The file must really exist, or the dialog would have nothing to ask about.
  WriteFileBytes(existing, "x");
  fileName = WidePath(existing);
  index = 1;
  std::wstring question;
  // The first step accepts the name the dialog starts with. The second runs once the question is
  // up; it keeps the text for the check below and answers Yes.
  script.Run({[] { platform::gui::InjectKeyPress(VK_RETURN); },
              [&] {
                wchar_t text[256] = {};
                ::GetWindowTextW(::GetDlgItem(::GetActiveWindow(), platform::gui::kMessageBoxTextId), text,
                                 256);
                question = text;
                platform::gui::InjectKeyPress('Y');
              }});
  ASSERT_TRUE(BrowseForTargetFile(nullptr, formats, index, fileName, IDS_UNSUPPORTED_EXTENSION));
  EXPECT_NE(question.find(L"already exists"), std::wstring::npos) << question;
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Text(fileName), existing.wstring());
  EXPECT_TRUE(messages.empty());
}

TEST(TargetFileFolder, IsTheDriveAndFolderOfThePath)
{
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
  };
  // A root keeps its separator: "/report.csv" gives "/" and "C:\report.csv" gives "C:\", as "C:"
  // alone would mean the drive's current folder. A bare name has no folder and gives an empty
  // text.
  const Case cases[] = {
      {L"/home/op/report.csv", L"/home/op"},
      {L"/report.csv", L"/"},
      {L"C:\\Reports\\site\\report.csv", L"C:\\Reports\\site"},
      {L"C:\\report.csv", L"C:\\"},
      {L"report.csv", L""},
      {L"", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(FolderOfFile(c.path)), c.folder) << ::testing::PrintToString(std::wstring(c.path));
}

// The shell's opener replaced by a script that records its argument.
class ShellLinks : public ::testing::Test {
protected:
  // Members are built in the order of their declaration, so `folder` must stay declared before
  // `shell`, which needs its path. In reverse order, the opener's variable is cleared before the
  // folder is destroyed.
  ShellLinks() : folder("frame-shell"), shell(folder.Path()) {}

  testsupport::TempFolder folder;
  plugintest::ShellOpenerRecord shell;
};

TEST_F(ShellLinks, OpenTakesTheFileAndExploreItsFolder)
{
  const fs::path report = folder.Path() / "report.csv";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // opened.
  std::ofstream(report) << "x";
  const CString path(report.wstring().c_str());
  ASSERT_TRUE(OpenTargetFile(path));
  // Each opener is a process of its own; without this wait the two lines could arrive in either
  // order and the comparison below would fail at random.
  ASSERT_TRUE(shell.WaitForLines(1));
  ASSERT_TRUE(ExploreTargetFolder(path));
  ASSERT_TRUE(shell.WaitForLines(2));
  EXPECT_EQ(shell.Opened(), report.string() + "\n" + folder.Path().string() + "\n");
  // A bare name has no folder to show, so the call reports failure.
  EXPECT_FALSE(ExploreTargetFolder(L"report.csv"));
}

} // namespace
} // namespace nimq_frame_test
