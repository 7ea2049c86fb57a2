// The status dialog and the turning dialog on a headless screen, driven by real clicks and keys
// through the window manager, over a station that records what the dialogs ask of it.
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "dovrel/totalstation/TurnArrowDlg.h"
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tstest;

namespace {

// A station whose turning and QuickLock calls are recorded and answered as the test sets.
class RecordingStation : public CTotalStation {
public:
  using CTotalStation::CTotalStation;

  // One call to the station. A stop carries no direction or speed, so it is stored with false and
  // 0, which lets whole sequences be compared with the defaulted equality.
  struct Turn {
    bool start;
    bool horizontal;
    bool direction; // for a start
    int speed;
    bool operator==(const Turn&) const = default;
  };
  bool StartRotating(bool horizontal, bool direction, int speed) override
  {
    turns.push_back({true, horizontal, direction, speed});
    return true;
  }
  bool StopRotating(bool horizontal) override
  {
    turns.push_back({false, horizontal, false, 0});
    return true;
  }
  bool Quicklock(int) override
  {
    // Counts refused starts as well as accepted ones, so a test can tell a retry from a single
    // attempt.
    ++quickLocks;
    return quickLockStarts;
  }
  TS_QuickLockReturn GetQuicklockStatus() override { return quickLockStatus; }
  // Sets the state directly, with no link or peer behind it. The tracking flag decides between
  // "Tracking OK" and "Connected !" in the status dialog.
  void Connect(bool tracking)
  {
    SetCommsState(COMMS_CONNECTED);
    m_bFastPositioning.store(tracking);
  }

  std::vector<Turn> turns;
  int quickLocks = 0;
  bool quickLockStarts = true;
  // Every status poll gets this same answer until a test changes it, so RETRY never resolves by
  // itself.
  TS_QuickLockReturn quickLockStatus = TS_QUICKLOCK_RETRY;
};

class TestTurnDlg : public CTurnArrowDlg {
public:
  using CTurnArrowDlg::CTurnArrowDlg;
  std::vector<UINT> boxes;

protected:
  // Keeps the string ID and shows nothing, so no box waits for a user and the tests can compare
  // IDs.
  void MessageBoxText(UINT id) override { boxes.push_back(id); }
};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// Clicks the centre of the button in its own client coordinates. A failed ASSERT ends only this
// helper; the calling test goes on.
void Press(CWnd* button)
{
  ASSERT_TRUE(button && button->GetSafeHwnd());
  RECT r{};
  ::GetClientRect(button->m_hWnd, &r);
  dlgtest::Click(button->m_hWnd, r.right / 2, r.bottom / 2);
}

class TotalStationDialogs : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Makes file 0 for the cable and file 1 for the remote link. Each record is named after its
    // connection, so one string serves as both station name and link type.
    for (const wchar_t* connection : {L"Serial Cable", L"Serial Remote"}) {
      auto& file = files.emplace_back(std::make_unique<CXMLMachineFile>());
      file->NewDocument();
      file->CreateRecord(Record(connection, connection));
    }
  }
  std::unique_ptr<RecordingStation> Station(const wchar_t* connection)
  {
    // Comparing with a wstring compares the text; two plain pointers would compare addresses. Any
    // string but "Serial Cable" selects file 1.
    return std::make_unique<RecordingStation>(CString(connection), *files[connection == std::wstring(L"Serial Cable") ? 0 : 1],
                                              nullptr);
  }
  template <class Dlg> void Show(Dlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlg.SetActiveWindow();
    // Handles the messages that showing the window has queued, so the test begins with a settled
    // dialog.
    dlgtest::Pump();
  }
  void Close(CWnd& dlg)
  {
    // A dialog that a button has ended may have no window left, so Close can be called after
    // either outcome.
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
  }
  // Shortens the pauses and polls of the turning dialog without changing their order, so retries
  // still run but a test ends quickly.
  TurnDialogWaits Quick() const
  {
    TurnDialogWaits w;
    w.RotatePause = 0;
    w.QuickLockPoll = 1;
    w.QuickLockRetry = 1;
    w.SearchPoll = 1;
    w.SearchRepoll = 1;
    return w;
  }
  // Belongs to the fixture, so the files outlive the stations that the tests build on them. The
  // unique_ptr keeps each file at its address when the vector grows.
  std::vector<std::unique_ptr<CXMLMachineFile>> files;
};

} // namespace

TEST_F(TotalStationDialogs, StatusTextFollowsTheConnection)
{
  struct Case {
    bool connect;
    bool tracking;
    const wchar_t* text;
  };
  const Case cases[] = {{false, false, L"Not connected"}, {true, true, L"Tracking OK"}, {true, false, L"Connected !"}};
  for (const Case& c : cases) {
    // A new station for each case, so a connected state does not carry over into the next one.
    auto station = Station(L"Serial Cable");
    if (c.connect)
      station->Connect(c.tracking);
    CTotalstationStatusDlg dlg(station.get(), nullptr, nullptr, 0);
    Show(dlg);
    CString status;
    dlg.GetDlgItemText(CTotalstationStatusDlg::kStatus, status);
    EXPECT_EQ(std::wstring(status.GetString()), c.text);
    EXPECT_EQ(dlg.InfoButtonString(), CString(L"TS info..."));
    Close(dlg);
  }
}

TEST_F(TotalStationDialogs, StatusDialogShowsTheSnapshotAndCancelSavesNothing)
{
  auto station = Station(L"Serial Cable");
  CTotalstationStatusDlg dlg(station.get(), nullptr, nullptr, 0);
  Show(dlg);
  // A station that has measured nothing shows unset values.
  EXPECT_EQ(dlg.ShownHorizontalAngle(), GEO_UNSET);
  EXPECT_EQ(dlg.ShownSlopeDistance(), GEO_UNSET);
  CString label;
  dlg.GetDlgItemText(CTotalstationStatusDlg::kHorizontalLabel, label);
  EXPECT_EQ(label, CString(L"HZ"));
  Press(dlg.CancelButton());
  EXPECT_FALSE(dlg.Saved());
  Close(dlg);

  // A second dialog over the same station, because the first has already been ended by its Cancel.
  CTotalstationStatusDlg ok(station.get(), nullptr, nullptr, 0);
  Show(ok);
  Press(ok.OkButton());
  EXPECT_TRUE(ok.Saved());
  Close(ok);
}

TEST_F(TotalStationDialogs, ALeftThirdClickTurnsAndTheReleaseStops)
{
  auto station = Station(L"Serial Cable");
  TestTurnDlg dlg(station.get(), nullptr);
  dlg.SetWaits(Quick());
  Show(dlg);
  const CRect r = dlg.PictureRect();
  // The click positions below are worked out from the picture's size, so an empty picture would
  // make them meaningless.
  ASSERT_GT(dlg.PictureSize().cx, 0);
  // Click presses and releases, so one call gives both a start and a stop. Five pixels from the
  // edge lies in the left third, which is horizontal with direction true.
  dlgtest::Click(dlg.m_hWnd, r.left + 5, r.top + 10);
  using Turn = RecordingStation::Turn;
  EXPECT_EQ(station->turns, (std::vector<Turn>{{true, true, true, 110}, {false, true, false, 0}}));
  EXPECT_EQ(dlg.Direction(), CTurnArrowDlg::kIdle);
  // The middle's upper half turns vertically upwards, its lower half downwards.
  station->turns.clear();
  const int middle = r.left + dlg.PictureSize().cx / 2;
  dlgtest::Click(dlg.m_hWnd, middle, r.top + 5);
  dlgtest::Click(dlg.m_hWnd, middle, r.top + dlg.PictureSize().cy - 5);
  // Direction true is up and false is down. Each click adds its own start and stop, so two clicks
  // leave four entries in this order.
  EXPECT_EQ(station->turns, (std::vector<Turn>{{true, false, true, 110}, {false, false, false, 0},
                                               {true, false, false, 110}, {false, false, false, 0}}));
  Close(dlg);
}

TEST_F(TotalStationDialogs, ArrowKeysTurnWhileHeld)
{
  auto station = Station(L"Serial Cable");
  TestTurnDlg dlg(station.get(), nullptr);
  dlg.SetWaits(Quick());
  Show(dlg);
  // Key presses go to the window with the focus, so the dialog has to have it first.
  dlg.SetFocus();
  dlgtest::Key(VK_RIGHT);
  using Turn = RecordingStation::Turn;
  // The right arrow turns horizontally with direction false, the opposite of a click in the left
  // third, and letting the key go adds the stop.
  EXPECT_EQ(station->turns, (std::vector<Turn>{{true, true, false, 110}, {false, true, false, 0}}));
  Close(dlg);
}

TEST_F(TotalStationDialogs, SerialCableOffersSearchInsteadOfQuickLock)
{
  struct Case {
    const wchar_t* connection;
    bool quickLock;
    bool search;
  };
  const Case cases[] = {{L"Serial Cable", false, true}, {L"Serial Remote", true, false}};
  for (const Case& c : cases) {
    auto station = Station(c.connection);
    TestTurnDlg dlg(station.get(), nullptr);
    Show(dlg);
    // IsWindowVisible returns a BOOL and is also false while a parent window is hidden, so the
    // dialog must be shown before this is asked.
    EXPECT_EQ(dlg.QuickLockButton()->IsWindowVisible() != FALSE, c.quickLock) << c.connection;
    EXPECT_EQ(dlg.SearchButton()->IsWindowVisible() != FALSE, c.search) << c.connection;
    EXPECT_FALSE(dlg.GetDlgItem(CTurnArrowDlg::kPortCombo)->IsWindowVisible());
    EXPECT_EQ(dlg.SearchCaption(), Text(15763));
    Close(dlg);
  }
}

TEST_F(TotalStationDialogs, QuickLockRetriedOnceThenProblemsAreShown)
{
  auto station = Station(L"Serial Remote");
  station->quickLockStatus = TS_QUICKLOCK_RETRY;
  TestTurnDlg dlg(station.get(), nullptr);
  dlg.SetWaits(Quick());
  Show(dlg);
  Press(dlg.QuickLockButton());
  // The press only starts the attempt. The dialog stays busy and its button reads "Stop" until the
  // polling settles the result.
  EXPECT_TRUE(dlg.Busy());
  EXPECT_EQ(dlg.QuickLockCaption(), CString(L"Stop"));
  // The dialog makes progress through messages on this thread, so the wait itself has to pump
  // them.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] {
    dlgtest::Pump();
    return !dlg.boxes.empty();
  }, kPatience));
  EXPECT_EQ(dlg.boxes, std::vector<UINT>{15686});
  EXPECT_EQ(Text(15686), CString(L"Problems with QuickLock"));
  // The first start is answered with RETRY and leads to a second. The second RETRY ends the
  // attempt with one box, so there is no third start.
  EXPECT_EQ(station->quickLocks, 2);
  EXPECT_FALSE(dlg.Busy());
  EXPECT_EQ(dlg.QuickLockCaption(), CString(L"QLock"));
  Close(dlg);
}

TEST_F(TotalStationDialogs, QuickLockThatCannotStartSaysSo)
{
  auto station = Station(L"Serial Remote");
  station->quickLockStarts = false;
  TestTurnDlg dlg(station.get(), nullptr);
  Show(dlg);
  Press(dlg.QuickLockButton());
  // A refused start is reported at once, with a different text from a failed attempt, so there is
  // nothing to poll for.
  EXPECT_EQ(dlg.boxes, std::vector<UINT>{15685});
  EXPECT_FALSE(dlg.Busy());
  Close(dlg);
}

TEST_F(TotalStationDialogs, QuickLockDoneStartsTrackingAndClosesWithOk)
{
  auto station = Station(L"Serial Remote");
  station->quickLockStatus = TS_QUICKLOCK_DONE;
  TestTurnDlg dlg(station.get(), nullptr);
  dlg.SetWaits(Quick());
  Show(dlg);
  Press(dlg.QuickLockButton());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] {
    // The status is DONE from the first poll, and the result stays 0 until the dialog ends itself.
    dlgtest::Pump();
    return dlg.EndResult() != 0;
  }, kPatience));
  EXPECT_EQ(dlg.EndResult(), IDOK);
  EXPECT_TRUE(dlg.boxes.empty());
  Close(dlg);
}

// Over the cable a sister-brand station's Search runs the station's own general search: the
// instrument's result either starts tracking and closes the dialog with OK or is reported.
TEST_F(TotalStationDialogs, SisterBrandSearchOverTheCableRunsTheStationsGeneralSearch)
{
  struct Case {
    MireloPeer::Search result;
    // 0 means that the dialog has not ended, which is expected after a failed search: the box is
    // shown and the dialog stays open.
    int end;
    std::vector<UINT> boxes;
  };
  const Case cases[] = {{MireloPeer::Search::Found, IDOK, {}}, {MireloPeer::Search::Failed, 0, {16078}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    MireloRig<CMireloRoboticTS> rig(L"Serial Cable");
    ASSERT_TRUE(rig.Connect());
    rig.peer.SetSearch(c.result);
    TestTurnDlg dlg(rig.station.get(), nullptr);
    dlg.SetWaits(Quick());
    Show(dlg);
    // Taken before the press, so that the same command sent while connecting is not mistaken for
    // the search.
    const size_t searches = rig.peer.Count("*SJ000000");
    Press(dlg.SearchButton());
    EXPECT_GT(rig.peer.Count("*SJ000000"), searches) << "the station's search was not sent";
    ASSERT_TRUE(testsupport::WaitForQuickly([&] {
      dlgtest::Pump();
      // Either outcome ends the wait, so an unexpected one fails in the comparisons below and not
      // by running out of time.
      return dlg.EndResult() != 0 || !dlg.boxes.empty();
    }, kPatience));
    EXPECT_EQ(dlg.EndResult(), c.end);
    EXPECT_EQ(dlg.boxes, c.boxes);
    EXPECT_FALSE(dlg.Busy());
    if (c.end == IDOK) {
      // Tracking may come on only after the dialog has ended, so it is waited for.
      EXPECT_TRUE(
          testsupport::WaitForQuickly([&] { return rig.station->FastPositioningActive(); }, kPatience))
          << "tracking did not start";
    }
    Close(dlg);
  }
}

TEST_F(TotalStationDialogs, StatusDialogOpensOverAStationThatTracks)
{
  // The UI thread reads the station while its read and event threads publish the stream.
  StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  ASSERT_TRUE(rig.station->StartFastPositioning());
  // Waits until the station has reported tracking, so the dialog opens on a running stream and has
  // measured values to show.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->Notified(PSM_TRACKING_GAINED) >= 2; },
                                          kPatience));
  for (int i = 0; i < 3; ++i) {
    // The station makes the dialog and EndSensorAdjust ends it, so the test does not delete it and
    // asks for a new one each round.
    CTotalstationStatusDlg* dlg = rig.station->CreateStatusDialog(nullptr, nullptr);
    Show(*dlg);
    CString status;
    dlg->GetDlgItemText(CTotalstationStatusDlg::kStatus, status);
    EXPECT_EQ(status, CString(L"Tracking OK"));
    EXPECT_NEAR(dlg->ShownSlopeDistance(), 25.0, 1e-3);
    // The cast is needed because TargetPoint gives a const point and Northing cannot be called on
    // one.
    EXPECT_NE(const_cast<CGeoPoint&>(dlg->TargetPoint()).Northing(), GEO_UNSET);
    rig.station->EndSensorAdjust();
    dlgtest::Pump();
  }
  EXPECT_TRUE(rig.station->CloseComms());
}
