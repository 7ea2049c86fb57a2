// The connecting dialogs run modally with real clicks: progress wrapping, the opened link
// closing the dialog, error texts, the total-station texts, the Hobrisk dialog's own progress,
// Cancel, the time-out, the simulated-mode question and the log-file picker. The polling timer
// is driven tick by tick (its own interval set out of reach), so no test waits on a clock.
#include "pemvis/ConnectingToSensorDlg.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/LoadLogFile.h"
#include "pemvis/PemvisIds.h"
#include "testsupport/ModalScript.h"
#include "zentha/Paths.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

// The largest period a Win32 timer accepts. With it, the ticks a test counts are those it sends
// itself through Tick.
constexpr UINT kNever = 0x7FFFFFFF;
// The cases below expect "Port error 5" for this string with argument 5, so its text must take one
// number.
constexpr UINT IDS_TEST_PORT_ERROR = 29520;

// The visible window with the id on a dialog (an image button stands over its hidden item).
HWND VisibleItem(HWND dialog, int id)
{
  // Walks the children by hand because GetDlgItem returns the first window with the id, shown or
  // hidden, and a click on a hidden one would not reach the button.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
      return child;
  // A null result ends in the assertion in Press, so a missing button fails the test there.
  return nullptr;
}

// A null window gives an empty string, and a text longer than 255 characters is cut.
std::wstring Text(HWND hwnd)
{
  wchar_t text[256] = {};
  if (hwnd)
    ::GetWindowTextW(hwnd, text, 256);
  return text;
}

// Queues a real click at the centre of a window.
void Press(HWND hwnd)
{
  // A fatal assertion returns from Press alone: the script step that called it carries on with its
  // next statement.
  ASSERT_NE(hwnd, nullptr);
  RECT r{};
  ::GetClientRect(hwnd, &r);
  // A client rectangle starts at 0,0, so half of right and bottom is the centre.
  const POINT p = dlgtest::Screen(hwnd, r.right / 2, r.bottom / 2);
  // The click is only queued here, so its effect cannot be read in the same step. Scripts look at
  // the result in a later step or after DoModal.
  platform::gui::InjectClick(p.x, p.y);
}

// SendMessage returns after the handler has run, so a step can read the dialog's new state
// straight after this call. No real timer has to be running.
void Tick(CWnd& dlg, UINT_PTR id, int times = 1)
{
  for (int i = 0; i < times; ++i)
    dlg.SendMessage(WM_TIMER, id, 0);
}

// Asks the progress control itself, unlike ProgressValue, which the dialog answers even when it
// has no window.
int BarPosition(CWnd& dlg)
{
  return static_cast<int>(::SendMessageW(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_PROGRESS), PBM_GETPOS, 0, 0));
}

// A data root with a "Logs" folder holding the given files, put back when the test ends.
class DataRoot {
public:
  explicit DataRoot(const std::vector<std::string>& logs)
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "pemvis-data-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs a writable
    // buffer.
    m_root = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(m_root / "Logs");
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before a dialog looks for it.
    for (const std::string& name : logs)
      std::ofstream(m_root / "Logs" / name) << "$GPS\n";
    // Must be read before the next line replaces it, or the destructor would put back the
    // temporary folder.
    m_previous = _halvexOrvanPath();
    _setHalvexOrvanPath(m_root.wstring().c_str());
  }
  ~DataRoot()
  {
    // The old path comes back first, so the global path does not name a folder that has been
    // removed.
    _setHalvexOrvanPath(m_previous.c_str());
    // The overload with an error code does not throw on a file-system error, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  // A copy would remove the folder and put the path back a second time.
  DataRoot(const DataRoot&) = delete;
  DataRoot& operator=(const DataRoot&) = delete;

private:
  std::filesystem::path m_root;
  std::wstring m_previous;
};

class ConnectingDlg : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    // Script steps hold references to the test's locals, which are gone by the time TearDown runs,
    // so the script is stopped before anything else.
    m_script.Stop();
    DialogFixture::TearDown();
  }
  // Handed to every dialog as the owner's cancel flag. Each test gets a new fixture and so starts
  // with false, but within a test's loop the value carries over to the next round.
  std::atomic<bool> m_cancelled{false};
  testsupport::ModalScript m_script;
};

TEST_F(ConnectingDlg, ProgressStepsAndWrapsPastItsMaximum)
{
  struct Case {
    int current, n, maximum, next;
  };
  // A report of -1 advances by one, and the maximum is itself a position: 29 goes to 30 of 30,
  // while 20 of 20 goes to 0. A number in range is taken as it is. One past the maximum wraps over
  // maximum + 1 positions, so 25 of 20 gives 25 - 21 = 4, whatever the current value.
  for (const Case c : {Case{0, -1, 20, 1}, Case{20, -1, 20, 0}, Case{3, 25, 20, 4}, Case{3, 7, 20, 7},
                       Case{100, -1, 100, 0}, Case{29, -1, 30, 30}})
    EXPECT_EQ(CConnectingToSensorDlg::NextProgress(c.current, c.n, c.maximum), c.next)
        << c.current << " " << c.n << " " << c.maximum;

  // Reports from the connect thread.
  CConnectingToSensorDlg dlg(m_cancelled, nullptr, 0);
  EXPECT_EQ(dlg.ProgressMaximum(), 20);
  // From 0, twenty steps reach 20 and the twenty-first wraps to 0. The join makes sure that all
  // reports are in before the value is read.
  std::thread([&] {
    for (int i = 0; i < 21; ++i)
      dlg.CommsProgress(-1);
  }).join();
  EXPECT_EQ(dlg.ProgressValue(), 0);
  std::thread([&] { dlg.CommsProgress(25); }).join();
  // The value was 0 before the report, so 4 comes from wrapping 25 and not from a single step,
  // which would give 1.
  EXPECT_EQ(dlg.ProgressValue(), 4);
}

TEST_F(ConnectingDlg, OpenedBeforeTheFirstTickClosesWithOkAndAFullBar)
{
  CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  EXPECT_EQ(dlg.ProgressMaximum(), 100);
  // Both reports arrive before DoModal has made a window. The dialog has to remember them until
  // its first poll tick.
  std::thread([&] {
    dlg.CommsProgress(-1);
    dlg.CommsOpened();
  }).join();
  std::wstring status;
  int bar = -1;
  m_script.Run({[&] {
    // Read before the tick, because that tick ends the dialog.
    status = Text(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_STATUS));
    Tick(dlg, CConnectingToSensorDlg::kPollTimer);
    bar = BarPosition(dlg);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(status, L"Connecting to GPS...");
  // One step alone would leave the bar at 1; the opened link fills it to the maximum of 100.
  EXPECT_EQ(bar, 100);
  EXPECT_FALSE(m_cancelled.load());
}

TEST_F(ConnectingDlg, ErrorShowsItsTextInPlaceOfTheProgressUntilCancel)
{
  struct Case {
    UINT id;
    DWORD argument;
    const wchar_t* text;
  };
  // The last id is expected to give an empty text. Even then the error replaces the progress bar
  // and the dialog waits for Cancel.
  for (const Case c : {Case{IDS_GPS_NOT_CONNECTED, 0, L"GPS receiver not connected !"},
                       Case{IDS_TEST_PORT_ERROR, 5, L"Port error 5"}, Case{29599, 0, L""}}) {
    // The previous round's Cancel left the flag set, and without this reset the check of it below
    // would pass on the old value.
    m_cancelled.store(false);
    CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
    dlg.SetTickInterval(kNever);
    bool barShown = true;
    bool errorShown = false;
    bool stillOpen = false;
    std::wstring error;
    m_script.Run({[&] {
                    std::thread([&] { dlg.CommsError(c.id, c.argument); }).join();
                    // Several ticks, to show that an error does not close the dialog on a later
                    // poll either.
                    Tick(dlg, CConnectingToSensorDlg::kPollTimer, 3);
                    HWND errorText = ::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_ERROR);
                    errorShown = ::IsWindowVisible(errorText);
                    error = Text(errorText);
                    barShown = ::IsWindowVisible(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_PROGRESS));
                    stillOpen = dlg.ContinueModal();
                    Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL));
                  },
                  [] {}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(errorShown) << c.id;
    EXPECT_EQ(error, c.text);
    EXPECT_FALSE(barShown);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(m_cancelled.load());
    EXPECT_FALSE(m_script.GaveUp());
  }
}

TEST_F(ConnectingDlg, TotalStationTexts)
{
  struct Case {
    const wchar_t* name;
    UINT channel;
    const wchar_t* text;
  };
  // A name wins over the channel, so channel 3 does not appear beside "Mast 2". With no name the
  // channel is shown, and channel 0 counts as none, which leaves the general text.
  for (const Case c : {Case{L"Mast 2", 3, L"Connecting to Mast 2"}, Case{L"", 3, L"Connecting to Totalstation (Ch 3)"},
                       Case{L"", 0, L"Connecting to Total Station..."}}) {
    CConnectingToTSDlg dlg(m_cancelled, nullptr, 0);
    dlg.SetTickInterval(kNever);
    dlg.SetName(c.name);
    dlg.SetLamvriskID(c.channel);
    std::wstring status;
    m_script.Run({[&] {
                    status = Text(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_STATUS));
                    Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL));
                  },
                  [] {}});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(status, c.text);
  }
}

TEST_F(ConnectingDlg, StatusReportShowsOnTheNextTick)
{
  // The base dialog is used with the total-station string, so the text seen can only come from the
  // report.
  CConnectingToSensorDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  std::wstring status;
  int bar = -1;
  m_script.Run({[&] {
                  std::thread([&] {
                    dlg.SetCommsStatus(IDS_CONNECTING_TO_TOTAL_STATION);
                    dlg.ProgressCF(10, 2);
                    dlg.SetSystemBooting(0);
                  }).join();
                  // A single tick brings both the reported text and the bar position to the
                  // window.
                  Tick(dlg, CConnectingToSensorDlg::kPollTimer);
                  status = Text(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_STATUS));
                  bar = BarPosition(dlg);
                  Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL));
                },
                [] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(status, L"Connecting to Total Station...");
  EXPECT_EQ(bar, 2);
}

TEST_F(ConnectingDlg, HobriskDialogClosesAfterThirtyOfItsTicks)
{
  CConnectingToHobriskDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  // This dialog has a second timer of its own. Left at its normal interval, it could add ticks to
  // the 29 counted below.
  dlg.SetHobriskTickInterval(kNever);
  std::wstring status;
  bool openAfter29 = false;
  m_script.Run({[&] {
    status = Text(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_STATUS));
    Tick(dlg, CConnectingToHobriskDlg::kHobriskTimer, 29);
    // Gives the dialog a chance to close after 29 ticks, so that staying open shows the count is
    // not yet enough. The same pair of ticks after the thirtieth ends it with OK.
    Tick(dlg, CConnectingToSensorDlg::kPollTimer);
    openAfter29 = dlg.ContinueModal();
    Tick(dlg, CConnectingToHobriskDlg::kHobriskTimer);
    Tick(dlg, CConnectingToSensorDlg::kPollTimer);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(status, L"Connecting to Hobrisk");
  EXPECT_TRUE(openAfter29);
  EXPECT_FALSE(m_cancelled.load());
}

// The real timers at a short interval: the dialog closes by itself.
TEST_F(ConnectingDlg, HobriskDialogClosesOnItsOwnTimers)
{
  CConnectingToHobriskDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(1);
  dlg.SetHobriskTickInterval(1);
  // No script runs here: DoModal returns only if the dialog ends itself.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(m_cancelled.load());
}

TEST_F(ConnectingDlg, CancelButtonSetsTheOwnersFlag)
{
  CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  m_script.Run({[&] { Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL)); }, [] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(m_cancelled.load());
  // Choosing simulated mode also ends with IDCANCEL and sets the flag, so this is what tells a
  // plain Cancel from it.
  EXPECT_FALSE(dlg.SimulationChosen());
}

// The sensor's Cancel from its connect thread: an opened report is forgotten and the polling
// stops, so the dialog neither closes with OK nor times out; the user's Cancel ends it.
TEST_F(ConnectingDlg, SensorCancelStopsThePolling)
{
  CConnectingToSensorDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  bool stillOpen = false;
  m_script.Run({[&] {
                  // Opened is reported on both sides of the Cancel: the earlier report must be
                  // dropped and the later one ignored.
                  std::thread([&] {
                    dlg.CommsOpened();
                    dlg.Cancel();
                    dlg.CommsOpened();
                  }).join();
                  // One tick more than the whole countdown, so a poll still counting would have
                  // timed out by now.
                  Tick(dlg, CConnectingToSensorDlg::kPollTimer, CConnectingToSensorDlg::kCountdownTicks + 1);
                  stillOpen = dlg.ContinueModal();
                  Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL));
                },
                [] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
}

TEST_F(ConnectingDlg, TimesOutAfter1200TicksWithoutProgress)
{
  CConnectingToSensorDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  bool openAfterRestart = false;
  bool openAt1199 = false;
  m_script.Run({[&] {
    Tick(dlg, CConnectingToSensorDlg::kPollTimer, 1000);
    dlg.CommsProgress(-1); // restarts the count
    // By now 2000 ticks have passed in all, well over 1200, but only 1000 since the progress
    // report. Another 199 make 1199, and the single tick after that reaches the limit.
    Tick(dlg, CConnectingToSensorDlg::kPollTimer, 1000);
    openAfterRestart = dlg.ContinueModal();
    Tick(dlg, CConnectingToSensorDlg::kPollTimer, 199);
    openAt1199 = dlg.ContinueModal();
    Tick(dlg, CConnectingToSensorDlg::kPollTimer);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(openAfterRestart);
  EXPECT_TRUE(openAt1199);
  // A time-out sets the owner's flag just as the Cancel button does.
  EXPECT_TRUE(m_cancelled.load());
}

TEST_F(ConnectingDlg, PictureOffersSimulatedModeAndYesChoosesIt)
{
  CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  std::wstring question;
  m_script.Run({[&] { Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_PICTURE)); },
                [&] {
                  // This step runs while the message box is open over the dialog, so the active
                  // window is the box and not dlg.
                  HWND box = ::GetActiveWindow();
                  // Joins the texts of all the box's children, so the check does not depend on
                  // which of them holds the question.
                  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
                    question += Text(child) + L"|";
                  Press(VisibleItem(box, IDYES));
                },
                [] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(question.find(L"Run in simulated mode ?"), std::wstring::npos) << question;
  EXPECT_TRUE(dlg.SimulationChosen());
  EXPECT_TRUE(m_cancelled.load());
}

TEST_F(ConnectingDlg, PictureDoesNothingWhenSimulationIsBarred)
{
  CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
  dlg.SetTickInterval(kNever);
  dlg.SetNoSimulation(true);
  bool stillOpen = false;
  bool dialogActive = false;
  m_script.Run({[&] { Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_PICTURE)); },
                [&] {
                  stillOpen = dlg.ContinueModal();
                  // With no question box on top, the connecting dialog is still the active window.
                  dialogActive = ::GetActiveWindow() == dlg.m_hWnd;
                  Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL));
                },
                [] {}});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(dialogActive);
  EXPECT_FALSE(dlg.SimulationChosen());
}

TEST_F(ConnectingDlg, LogFilePickerListsTheDataRootsLogs)
{
  // The text file is there to show that the picker leaves out names without the log extension.
  DataRoot root({"one.log", "two.log", "notes.txt"});
  EXPECT_TRUE(CConnectingToSensorDlg::LogFileExists());
  CLoadLogFile picker(nullptr, 0);
  std::vector<std::wstring> listed;
  std::wstring title;
  std::wstring selected;
  m_script.Run({[&] {
                  HWND list = ::GetDlgItem(picker.m_hWnd, IDC_LOG_FILE_LIST);
                  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
                  for (int i = 0; i < count; ++i) {
                    // LB_GETTEXT takes no buffer size, so the buffer must be large enough for any
                    // name in the list.
                    wchar_t text[MAX_PATH] = {};
                    ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                    listed.emplace_back(text);
                  }
                  wchar_t text[MAX_PATH] = {};
                  ::SendMessageW(list, LB_GETTEXT, ::SendMessageW(list, LB_GETCURSEL, 0, 0),
                                 reinterpret_cast<LPARAM>(text));
                  // Nothing has been clicked yet, so this is the picker's own initial choice,
                  // expected to be the first item.
                  selected = text;
                  title = Text(picker.m_hWnd);
                  Press(VisibleItem(picker.m_hWnd, IDC_LOG_FILE_OK));
                },
                [] {}});
  EXPECT_EQ(picker.DoModal(), IDOK);
  // Compared as sets, so the test does not depend on the order in which the folder is listed.
  EXPECT_EQ(std::set<std::wstring>(listed.begin(), listed.end()), (std::set<std::wstring>{L"one.log", L"two.log"}));
  EXPECT_EQ(title, L"Load Log Files");
  // Must be fatal, since front() on an empty vector is undefined.
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(selected, listed.front());
  EXPECT_EQ(std::wstring(picker.ChosenName().GetString()), listed.front());

  CLoadLogFile cancelled(nullptr, 0);
  m_script.Run({[&] { Press(VisibleItem(cancelled.m_hWnd, IDC_LOG_FILE_CANCEL)); }, [] {}});
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_TRUE(cancelled.ChosenName().IsEmpty());
}

TEST_F(ConnectingDlg, LogFileButtonPicksALogOnlyWhenThereIsOne)
{
  for (const bool withLog : {false, true}) {
    // A new root for each round, so the log of one round cannot be found in another.
    DataRoot root(withLog ? std::vector<std::string>{"day.log"} : std::vector<std::string>{});
    CConnectingToGPSDlg dlg(m_cancelled, nullptr, 0);
    dlg.SetTickInterval(kNever);
    std::vector<std::function<void()>> steps = {[&] {
      // The sensor shows the button when it offers playback.
      ::ShowWindow(::GetDlgItem(dlg.m_hWnd, IDC_CONNECTING_LOG_FILE), SW_SHOW);
      Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_LOG_FILE));
    }};
    // Without a log the button opens no picker, so a step pressing its OK would find no such
    // button. The script then goes straight on to Cancel.
    if (withLog)
      steps.push_back([] { Press(VisibleItem(::GetActiveWindow(), IDC_LOG_FILE_OK)); });
    // Picking a log does not close the connecting dialog; it still needs its own Cancel, and the
    // chosen name is read afterwards.
    steps.push_back([&] { Press(VisibleItem(dlg.m_hWnd, IDC_CONNECTING_CANCEL)); });
    steps.push_back([] {});
    m_script.Run(steps);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.LogFileChosen(), withLog);
    EXPECT_EQ(std::wstring(dlg.LogFile().GetString()), withLog ? L"day.log" : L"");
    EXPECT_FALSE(m_script.GaveUp());
  }
}

} // namespace
