// The machine logs dialog on a headless screen with real clicks, over position logs written by
// the log writer: which logs are listed and how, the sort callbacks, OK and Playback that need a
// selection, and Delete that asks first.
#include "rigvane/dialogs/MachineLogsDlg.h"

#include "rigvane/dialogs/FileHelpers.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace machinedlgtest;

// In milliseconds, like the other log times in these tests, so + 60000 is one minute later.
constexpr std::uint64_t kMorning = 1700000000000ull; // 2023-11-14 22:13:20 UTC

class MachineLogsDlgTest : public MachineDialogsFixture {
protected:
  // The three cells of a row are the machine, the start in local time and the duration.
  static std::vector<std::wstring> Row(CMachineLogsDlg& dlg, int row)
  {
    return sorviktxtest::Row(dlg.List(), row, 3);
  }
  void Open(CMachineLogsDlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
};

TEST_F(MachineLogsDlgTest, ListsEveryReadableLogWithItsMachineStartAndDuration)
{
  // The duration is last minus first position: 125999 ms is 125 whole seconds, shown as 2:05. The
  // remaining 999 ms are dropped, since rounding would give 2:06.
  WriteLog(Logs() / "long.ml3", L"Dozer 7", {kMorning, kMorning + 60000, kMorning + 125999});
  // A single position is both first and last, so the log is listed with 0:00, whereas the log
  // without positions below is left out.
  WriteLog(Logs() / "single.ml3", L"Grader 2", {kMorning + 3600000});
  WriteLog(Logs() / "empty.ml3", L"Roller 1", {});
  WriteBytes(Logs() / "junk.ml3", "not a log at all");
  WriteLog(Logs() / "other.log", L"Elsewhere", {kMorning});
  WriteLog(root / "outside.ml3", L"Elsewhere", {kMorning});
  CMachineLogsDlg dlg(nullptr);
  Open(dlg);
  ASSERT_EQ(dlg.List().GetItemCount(), 2) << "only logs of the Logs folder with a first and last position";
  // Sort keys count columns from 1 and are negative for descending, so -2 is the start time,
  // newest first. Grader 2 starts an hour after Dozer 7 and takes row 0.
  EXPECT_EQ(dlg.SortKey(), -2);
  // Newest start first.
  EXPECT_EQ(Row(dlg, 0), (std::vector<std::wstring>{
                             L"Grader 2", dlgfile_LocalTimeText(kMorning + 3600000).GetString(), L"0:00"}));
  EXPECT_EQ(Row(dlg, 1),
            (std::vector<std::wstring>{L"Dozer 7", dlgfile_LocalTimeText(kMorning).GetString(), L"2:05"}));
  EXPECT_EQ(DialogsFixture::Text(dlg.m_hWnd), L"Log files");
  for (UINT id : {CMachineLogsDlg::kDelete, CMachineLogsDlg::kCopy, CMachineLogsDlg::kPlayback})
    EXPECT_NE(VisibleItem(dlg.m_hWnd, id), nullptr) << id;
}

TEST_F(MachineLogsDlgTest, SortValuesAndTheirComparison)
{
  WriteLog(Logs() / "a.ml3", L"Dozer 7", {kMorning, kMorning + 61000});
  CMachineLogsDlg reader;
  // Entries() and the sort callbacks are called on the class and not on an object, so they work
  // from this shared list. Expecting one entry also needs the refresh to replace whatever an
  // earlier dialog in the same process left there.
  reader.RefreshList(); // no window: the shared entries only
  ASSERT_EQ(CMachineLogsDlg::Entries().size(), 1u);
  // Sort values are raw and not the displayed texts: the start in milliseconds, and the duration
  // as 61 seconds where the list would show minutes and seconds. An unknown column or an index
  // past the last entry gives an empty text.
  const struct {
    int index, column;
    const wchar_t* value;
  } values[] = {
      {0, 1, L"Dozer 7"}, {0, 2, L"1700000000000"}, {0, 3, L"61"}, {0, 0, L""}, {0, 4, L""}, {1, 1, L""},
  };
  for (const auto& v : values)
    EXPECT_EQ(std::wstring(CMachineLogsDlg::GenerateSortValues(v.index, v.column).GetString()), v.value)
        << v.index << "," << v.column;
  // Columns 2 and 3 compare as numbers: 9 is below 10, although as text it would come after. The
  // pair at the top of the signed 64-bit range differs by one, which a comparison in double would
  // lose. Column 1 compares names without regard to case.
  const struct {
    int column;
    const wchar_t *a, *b;
    int result;
  } compares[] = {
      {2, L"1700000000001", L"1700000000000", 1},
      {2, L"9", L"10", -1},
      {3, L"61", L"61", 0},
      {3, L"9223372036854775807", L"9223372036854775806", 1},
      {1, L"alpha", L"Beta", -1},
      {1, L"DOZER", L"dozer", 0},
      {1, L"b", L"a", 1},
  };
  for (const auto& c : compares) {
    const CString a = c.a, b = c.b;
    EXPECT_EQ(CMachineLogsDlg::CompareFiles(c.column, &a, &b), c.result)
        << c.column << ": " << c.a << " / " << c.b;
  }
}

TEST_F(MachineLogsDlgTest, AColumnClickSortsByItAndASecondReverses)
{
  // Start times rise from a to c, while the names sort differently, so the opening order (Charlie,
  // alpha, Bravo) differs from both orders by name and each click has a visible effect.
  WriteLog(Logs() / "a.ml3", L"Bravo", {kMorning, kMorning + 5000});
  WriteLog(Logs() / "b.ml3", L"alpha", {kMorning + 1000, kMorning + 9000});
  WriteLog(Logs() / "c.ml3", L"Charlie", {kMorning + 2000, kMorning + 3000});
  CMachineLogsDlg dlg(nullptr);
  Open(dlg);
  // Reads the rows afresh at each call, so it can be used again after every click.
  auto machines = [&] {
    std::vector<std::wstring> names;
    for (int r = 0; r < dlg.List().GetItemCount(); ++r)
      names.push_back(Row(dlg, r)[0]);
    return names;
  };
  EXPECT_EQ(machines(), (std::vector<std::wstring>{L"Charlie", L"alpha", L"Bravo"}));
  // Takes the header's index, which counts from 0, whereas SortKey() counts from 1: clicking title
  // 0 gives key 1, then -1.
  auto clickTitle = [&](int column) {
    CRect title;
    ASSERT_TRUE(dlg.List().GetHeaderCtrl()->GetItemRect(column, &title));
    dlgtest::Click(dlg.List().GetHeaderCtrl()->m_hWnd, title.left + 10, title.CenterPoint().y);
  };
  clickTitle(0);
  EXPECT_EQ(dlg.SortKey(), 1);
  EXPECT_EQ(machines(), (std::vector<std::wstring>{L"alpha", L"Bravo", L"Charlie"}));
  clickTitle(0);
  EXPECT_EQ(dlg.SortKey(), -1);
  EXPECT_EQ(machines(), (std::vector<std::wstring>{L"Charlie", L"Bravo", L"alpha"}));
}

TEST_F(MachineLogsDlgTest, OkAndPlaybackWithoutASelectionDoNothing)
{
  WriteLog(Logs() / "a.ml3", L"Dozer 7", {kMorning, kMorning + 1000});
  CMachineLogsDlg dlg(nullptr);
  // Each flag is read at the start of the step after the press it checks, once the dialog has had
  // the chance to close. Both begin false, so a step that never ran fails the test.
  bool openAfterOk = false, openAfterPlayback = false;
  script.Run({[&] { Press(dlg.m_hWnd, CMachineLogsDlg::kOk); },
              [&] {
                openAfterOk = ::IsWindowVisible(dlg.m_hWnd);
                Press(dlg.m_hWnd, CMachineLogsDlg::kPlayback);
              },
              [&] {
                openAfterPlayback = ::IsWindowVisible(dlg.m_hWnd);
                // Neither press above may close the dialog, so Cancel has to end the modal loop.
                Press(dlg.m_hWnd, CMachineLogsDlg::kCancel);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(openAfterOk);
  EXPECT_TRUE(openAfterPlayback);
  EXPECT_FALSE(dlg.PlaybackRequested());
  EXPECT_TRUE(dlg.ChosenPath().IsEmpty());
}

TEST_F(MachineLogsDlgTest, OkAndPlaybackTakeTheSelectedLog)
{
  WriteLog(Logs() / "a.ml3", L"Dozer 7", {kMorning, kMorning + 1000});
  // Both buttons end with IDOK and the same path; PlaybackRequested() is what tells them apart.
  // Each round uses a new dialog, so nothing carries over from the one before.
  for (const bool playback : {false, true}) {
    SCOPED_TRACE(playback ? "Playback" : "OK");
    CMachineLogsDlg dlg(nullptr);
    script.Run({[&] { ClickRow(dlg.List(), 0); },
                [&] { Press(dlg.m_hWnd, playback ? CMachineLogsDlg::kPlayback : CMachineLogsDlg::kOk); }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.PlaybackRequested(), playback);
    EXPECT_EQ(std::wstring(dlg.ChosenPath().GetString()), root.wstring() + L"\\Logs\\a.ml3");
  }
}

TEST_F(MachineLogsDlgTest, DeleteAsksAndOnlyOkRemovesTheLog)
{
  WriteLog(Logs() / "a.ml3", L"Dozer 7", {kMorning, kMorning + 1000});
  CMachineLogsDlg dlg(nullptr);
  Open(dlg);
  ClickRow(dlg.List(), 0);
  // Set before the press, because the box opens and is answered while Delete is being handled.
  answer = IDCANCEL;
  Press(dlg.m_hWnd, CMachineLogsDlg::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm deletion of selected file ?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  EXPECT_TRUE(fs::exists(Logs() / "a.ml3"));
  // After the refusal the row also stays selected: the next Delete works without another click.
  EXPECT_EQ(dlg.List().GetItemCount(), 1);

  answer = IDOK;
  Press(dlg.m_hWnd, CMachineLogsDlg::kDelete);
  EXPECT_FALSE(fs::exists(Logs() / "a.ml3"));
  EXPECT_EQ(dlg.List().GetItemCount(), 0);
  // Drops the two earlier questions, so an empty list afterwards means that this press asked
  // nothing.
  boxes.clear();
  Press(dlg.m_hWnd, CMachineLogsDlg::kDelete);
  EXPECT_TRUE(boxes.empty()) << "nothing selected: nothing asked";
}

TEST_F(MachineLogsDlgTest, AMarqueeSelectionStartsWithNoLogSelected)
{
  WriteLog(Logs() / "a.ml3", L"Dozer 7", {kMorning, kMorning + 1000});
  WriteLog(Logs() / "b.ml3", L"Grader 2", {kMorning + 5000, kMorning + 6000});
  CMachineLogsDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOW);
  dlgtest::Pump();
  ClickRow(dlg.List(), 1);
  // Makes sure a row really is selected first; otherwise the -1 expected below would prove
  // nothing.
  ASSERT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), 1);
  // Stands in for dragging a marquee: the dialog gets the list's notification directly.
  // SendMessage returns after the handler has run, so the selection can be checked at once.
  NMHDR marquee{dlg.List().m_hWnd, CMachineLogsDlg::kList, CMachineLogsDlg::kMarqueeBegin};
  ::SendMessageW(dlg.m_hWnd, WM_NOTIFY, CMachineLogsDlg::kList, reinterpret_cast<LPARAM>(&marquee));
  EXPECT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), -1);
  boxes.clear();
  Press(dlg.m_hWnd, CMachineLogsDlg::kDelete);
  EXPECT_TRUE(boxes.empty()) << "no log is selected to delete";
  // Clearing the selection must leave both logs listed.
  EXPECT_EQ(dlg.List().GetItemCount(), 2);
}

} // namespace
