// The report viewer: its text limit, and saving through the standard save dialog, twice, while
// the viewer stays open.
#include "pemrin/ReportViewerDlg.h"
#include "pemrin/tests/EditTestSupport.h"
#include "testsupport/FileSizeLimit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

using namespace edittest;

TEST(ReportViewerText, LimitIsTestedBeforeAppending)
{
  CReportViewerDlg viewer;
  // The check looks at the length already held, not at the length the append would give. At 0 and
  // at 32000 the text goes in whole, so the report may end up longer than 32000; at 32010 the call
  // returns 0 and changes nothing.
  EXPECT_EQ(viewer.AddText(CString(L'r', 32000)), 1);
  EXPECT_EQ(viewer.AddText(L"0123456789"), 1) << "exactly 32000 characters still take more";
  EXPECT_EQ(viewer.ReportText().GetLength(), 32010);
  EXPECT_EQ(viewer.AddText(L"x"), 0);
  EXPECT_EQ(viewer.ReportText().GetLength(), 32010);

  CReportViewerDlg edge;
  // One character past the boundary, put in with a single call because the viewer was still empty.
  edge.AddText(CString(L'r', 32001));
  EXPECT_EQ(edge.AddText(L""), 0) << "anything at 32001 is refused";
  EXPECT_EQ(edge.AddText(L"y"), 0);
}

namespace {

class ReportViewer : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    // The script ends before the base fixture starts its own teardown.
    m_script.Stop();
    DialogFixture::TearDown();
  }
  ModalScript m_script;
};

// Opened as binary so that the \r\n pairs are compared as written. A file that can't be opened
// reads as an empty string.
std::string ReadFile(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST_F(ReportViewer, SaveWritesTheReportEachTimeAndStaysOpen)
{
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("report-viewer-" + std::to_string(::getpid()) + ".txt");
  // A leftover file would bring up the overwrite question on the first save, and the script
  // answers that question on the second save alone.
  std::filesystem::remove(file);
  const std::wstring typed = file.wstring();
  CReportViewerDlg viewer;
  viewer.AddText(L"Cut 0.125\r\n");
  viewer.AddText(L"Fill\t0.500\r\n");
  std::wstring shown, saveCaption;
  std::string first;
  bool open = false;
  // DoModal blocks until the viewer closes, so the whole script is handed over first and its steps
  // run while the dialogs are up.
  const INT_PTR result = [&] {
    m_script.Run({[&] {
                    HWND dlg = Active();
                    shown = Text(Item(dlg, 10056));
                    saveCaption = Text(*viewer.OkButton());
                    Press(viewer.OkButton()->m_hWnd);
                  },
                  [&] { QueueText(typed); }, [] { platform::gui::InjectKeyPress(VK_RETURN); },
                  [&] {
                    first = ReadFile(file);
                    // The extra text makes the second save visible: had it written nothing, or
                    // appended, the final comparison with the first bytes would fail.
                    std::ofstream(file, std::ios::app) << "tampered";
                    Press(viewer.OkButton()->m_hWnd);
                  },
                  [&] { QueueText(typed); }, [] { platform::gui::InjectKeyPress(VK_RETURN); },
                  [] { platform::gui::InjectKeyPress('Y'); }, // overwrite the file
                  [&] {
                    // Read before Cancel is pressed, since the window is gone once DoModal
                    // returns.
                    open = ::IsWindowVisible(viewer.m_hWnd) != FALSE;
                    Press(viewer.CancelButton()->m_hWnd);
                  }});
    return viewer.DoModal();
  }();
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(shown, L"Cut 0.125\r\nFill\t0.500\r\n");
  EXPECT_EQ(saveCaption, L"Save");
  EXPECT_EQ(first, "Cut 0.125\r\nFill\t0.500\r\n");
  EXPECT_EQ(ReadFile(file), first) << "the second save writes the same bytes anew";
  EXPECT_TRUE(open) << "saving leaves the viewer open";
  std::filesystem::remove(file);
}

// A save cut short (files may not grow past 4 KiB meanwhile) leaves the file an earlier save wrote,
// and no partial temporary beside it.
TEST_F(ReportViewer, ASaveCutShortLeavesTheEarlierFileWhole)
{
  // A folder of its own lets the entry count at the end see what this test's save left behind and
  // nothing else.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("report-viewer-cut-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "report.txt";
  const std::string earlier = "an earlier report\r\n";
  std::ofstream(file, std::ios::binary) << earlier;
  const std::wstring typed = file.wstring();
  CReportViewerDlg viewer;
  // 6000 characters can't fit in the 4096 bytes allowed, so the write fails part way.
  viewer.AddText(CString(L'r', 6000));
  // Held as an optional so that the limit starts just before the save and is lifted again inside
  // the script; the reset after DoModal covers a script that gave up earlier.
  std::optional<testsupport::FileSizeLimit> limit;
  m_script.Run({[&] {
                  limit.emplace(4096);
                  Press(viewer.OkButton()->m_hWnd);
                },
                [&] { QueueText(typed); }, [] { platform::gui::InjectKeyPress(VK_RETURN); },
                [] { platform::gui::InjectKeyPress('Y'); }, // overwrite the file
                [&] {
                  limit.reset();
                  Press(viewer.CancelButton()->m_hWnd);
                }});
  EXPECT_EQ(viewer.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  limit.reset();
  EXPECT_EQ(ReadFile(file), earlier);
  // The one entry is report.txt; a temporary left beside it would make two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(folder);
}
