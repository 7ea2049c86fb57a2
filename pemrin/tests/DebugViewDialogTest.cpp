// The debug view: lines from other threads, the list limit, following the newest line, saving
// through the save dialog, and lines that arrive when the window has gone.
#include "pemrin/DebugViewDialog.h"
#include "pemrin/tests/EditTestSupport.h"
#include "testsupport/FileSizeLimit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

using namespace edittest;
namespace fs = std::filesystem;

namespace {

// Owns the script that works the modal save dialog; a test that opens no dialog leaves it idle.
class DebugView : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    // Stopped first because the base teardown pumps messages, and a step still waiting should not
    // run in there.
    m_script.Stop();
    DialogFixture::TearDown();
  }
  // Binary mode keeps each CR LF pair as it was written, so the comparisons see the exact bytes. A
  // file that cannot be opened reads as an empty string.
  static std::string Read(const fs::path& p)
  {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::wstring ItemText(CListBox& list, int i)
  {
    CString text;
    list.GetText(i, text);
    return text.GetString();
  }
  ModalScript m_script;
};

} // namespace

TEST_F(DebugView, LinesFromOtherThreadsArriveWhileHidden)
{
  CDebugViewDialog view;
  ASSERT_TRUE(view.m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(view.m_hWnd));
  std::thread writer([&] {
    for (int i = 0; i < 3; ++i)
      view.Text1(CString(L"rx ") + CString(std::to_wstring(i).c_str()));
    view.Text2(L"tx 0");
  });
  // Once the writer is joined, all four lines have been handed over. They are looked for in the
  // lists only after this thread has pumped its queue.
  writer.join();
  dlgtest::Pump();
  ASSERT_EQ(view.List1().GetCount(), 3);
  EXPECT_EQ(ItemText(view.List1(), 0), L"rx 0");
  EXPECT_EQ(ItemText(view.List1(), 2), L"rx 2");
  ASSERT_EQ(view.List2().GetCount(), 1);
  EXPECT_EQ(ItemText(view.List2(), 0), L"tx 0");
  view.Show();
  EXPECT_TRUE(::IsWindowVisible(view.m_hWnd));
  Press(Item(view.m_hWnd, 10046)); // Close hides
  dlgtest::Pump();
  EXPECT_FALSE(::IsWindowVisible(view.m_hWnd));
  EXPECT_EQ(view.List1().GetCount(), 3);
}

TEST_F(DebugView, TheLineAfterTheLimitEmptiesTheList)
{
  CDebugViewDialog view;
  // Fills the list directly, so the limit is met only by the Text1 calls below. A full list still
  // takes one more line and holds 32001; the line after that empties it and is itself dropped, as
  // the count is then 0 and not 1.
  for (int i = 0; i < CDebugViewDialog::kLineLimit; ++i)
    view.List1().AddString(L"x");
  view.Text1(L"32001st");
  dlgtest::Pump();
  EXPECT_EQ(view.List1().GetCount(), 32001);
  view.Text1(L"32002nd");
  dlgtest::Pump();
  EXPECT_EQ(view.List1().GetCount(), 0);
  view.Text1(L"again");
  dlgtest::Pump();
  EXPECT_EQ(view.List1().GetCount(), 1);
}

TEST_F(DebugView, ScrollBoxMakesTheListFollowItsNewestLine)
{
  CDebugViewDialog view;
  view.Show();
  dlgtest::Pump();
  for (int i = 0; i < 100; ++i)
    view.Text2(L"line");
  dlgtest::Pump();
  EXPECT_EQ(view.List2().GetTopIndex(), 0);
  Press(Item(view.m_hWnd, 10002));
  dlgtest::Pump();
  ASSERT_EQ(::IsDlgButtonChecked(view.m_hWnd, 10002), BST_CHECKED);
  view.Text2(L"newest");
  dlgtest::Pump();
  // Scrolled as far as the list goes: its last page, with the newest line, is shown.
  const int top = view.List2().GetTopIndex();
  EXPECT_GT(top, 50);
  // Index 100 is the newest of the 101 lines. A list box cuts such a request back to its last
  // page, so an unchanged top index proves the view had already reached the end.
  view.List2().SetTopIndex(100);
  EXPECT_EQ(view.List2().GetTopIndex(), top);
  Press(Item(view.m_hWnd, 10045)); // Clear
  dlgtest::Pump();
  EXPECT_EQ(view.List2().GetCount(), 0);
}

TEST_F(DebugView, SaveWritesCrLfLinesInTheAnsiCodePage)
{
  const fs::path file = fs::path(::testing::TempDir()) / ("debug-view-" + std::to_string(::getpid()) + ".txt");
  const fs::path empty = fs::path(::testing::TempDir()) / ("debug-view-empty-" + std::to_string(::getpid()) + ".txt");
  // A leftover file under the same process id could otherwise satisfy the checks below without any
  // save.
  fs::remove(file);
  fs::remove(empty);
  CDebugViewDialog view;
  view.Show();
  view.Text1(L"$GPGGA,1");
  view.Text1(L"caf\u00e9 \u015d");
  dlgtest::Pump();
  // The steps are set up before the button is pressed, because the save dialog is modal and has to
  // be answered while it runs: first the path, then Return.
  m_script.Run({[&] { QueueText(file.wstring()); }, [] { platform::gui::InjectKeyPress(VK_RETURN); }});
  Press(Item(view.m_hWnd, 10051));
  dlgtest::Pump();
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(Read(file), "$GPGGA,1\r\ncaf\xe9 ?\r\n") << "a character outside the code page is replaced";
  m_script.Stop();
  m_script.Run({[&] { QueueText(empty.wstring()); }, [] { platform::gui::InjectKeyPress(VK_RETURN); }});
  // This button saves the second list, which is empty because both lines went in through Text1.
  Press(Item(view.m_hWnd, 10052));
  dlgtest::Pump();
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u) << "an empty list saves an empty file";
  fs::remove(file);
  fs::remove(empty);
}

// A save cut short (files may not grow past 4 KiB meanwhile) leaves the file an earlier save wrote,
// and no partial temporary beside it.
TEST_F(DebugView, ASaveCutShortLeavesTheEarlierFileWhole)
{
  // The folder belongs to this test alone, so the count of its entries at the end sees nothing but
  // what the saves left.
  const fs::path folder = fs::path(::testing::TempDir()) / ("debug-view-cut-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "data1.txt";
  CDebugViewDialog view;
  view.Text1(L"$GPGGA,1");
  dlgtest::Pump();
  CDebugViewDialog::ListBoxToFile(&view.List1(), CString(file.wstring().c_str()));
  const std::string earlier = Read(file);
  ASSERT_EQ(earlier, "$GPGGA,1\r\n");
  // 200 lines of 60 characters and a CR LF make 12400 bytes, and the 10 bytes of the first line
  // bring the save to 12410, far past the 4096 allowed below.
  for (int i = 0; i < 200; ++i)
    view.Text1(CString(L'x', 60));
  dlgtest::Pump();
  {
    testsupport::FileSizeLimit limit(4096);
    CDebugViewDialog::ListBoxToFile(&view.List1(), CString(file.wstring().c_str()));
  }
  EXPECT_EQ(Read(file), earlier);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

TEST_F(DebugView, LinesThatCanNoLongerArriveAreFreed)
{
  // Run under the leak checker: queued lines and lines posted afterwards must not leak.
  auto* view = new CDebugViewDialog;
  // Nothing is pumped before DestroyWindow, so these two lines are still undelivered when the
  // window goes, and the third is sent when there is no window left.
  view->Text1(L"queued 1");
  view->Text2(L"queued 2");
  view->DestroyWindow();
  view->Text1(L"too late");
  dlgtest::Pump();
  delete view;
  CDebugViewDialog second;
  second.Text1(L"kept");
  dlgtest::Pump();
  EXPECT_EQ(second.List1().GetCount(), 1) << "another view's lines are not taken";
}
