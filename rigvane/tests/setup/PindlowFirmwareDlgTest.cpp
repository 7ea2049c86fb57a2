// The control-box firmware upgrade dialog on the headless screen: the image found by name, the
// countdown driven tick by tick, a scripted worker's phases, success, refusal, failure and a stop,
// the password retry on the keypad, and the two report-line readers. The dialog's timers run at
// a period no test reaches; each tick is sent by the test.
#include "rigvane/setup/PindlowFirmwareDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/KeypadIds.h"
#include "platform/base/Registry.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Dlg = CPindlowFirmwareDlg;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;
// No test waits for a timer of the dialog: they fire by the test's hand.
constexpr UINT kNever = 3600 * 1000;

// A machine whose required firmware the test names.
class FirmwareMachine : public rigvanetest::RecordingMachine {
public:
  bool RequiredFirmware(CString& name, int& major, int& minor) override
  {
    if (!namesFirmware)
      return false;
    name = firmwareName;
    major = firmwareMajor;
    minor = firmwareMinor;
    return true;
  }
  bool namesFirmware = true;
  CString firmwareName = L"rx";
  int firmwareMajor = 2;
  int firmwareMinor = 5;
};

// A worker that follows the test's script: it reports the given phases, then holds while
// `hold` is set (ending with the stop code when asked to stop) and returns `code`.
class ScriptedWorker : public IPindlowUpgradeWorker {
public:
  unsigned long Run(const PindlowUpgradeJob& job, IPindlowUpgradeProgress& progress) override
  {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_jobs.push_back({job.imagePath.GetString(), job.user.GetString(), job.password.GetString()});
    }
    ++runs;
    for (const auto& [phase, percent] : reports) {
      if (progress.StopRequested())
        return Dlg::kStopped;
      progress.Report(phase, percent);
    }
    holding = true;
    while (hold.load()) {
      if (progress.WaitForStop(1)) {
        if (!lateUntilReleased)
          return Dlg::kStopped;
        // A worker slow to stop: it ends once the test lets it.
        while (!released.load())
          progress.WaitForStop(1);
        return Dlg::kStopped;
      }
    }
    holding = false;
    const unsigned long next = codes.empty() ? 0 : codes.front();
    if (codes.size() > 1)
      codes.erase(codes.begin());
    return next;
  }

  struct Seen {
    std::wstring image, user, password;
  };
  std::vector<Seen> Jobs()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_jobs;
  }

  std::vector<std::pair<int, int>> reports;
  // The codes of the runs in turn (the last one stays).
  std::vector<unsigned long> codes{0};
  std::atomic<bool> hold{false};
  std::atomic<bool> holding{false};
  std::atomic<bool> lateUntilReleased{false};
  std::atomic<bool> released{false};
  std::atomic<int> runs{0};

private:
  std::mutex m_lock;
  std::vector<Seen> m_jobs;
};

// Every message of a logger, kept; `onMessage` runs on the logging thread.
class KeptLog : public Poco::Channel {
public:
  void log(const Poco::Message& message) override
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(message.getText());
    if (onMessage)
      onMessage(message.getText());
  }
  std::vector<std::string> Lines()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
  }
  std::function<void(const std::string&)> onMessage;

private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

class PindlowFirmwareDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    ASSERT_TRUE(m_temp.Made());
    images = fs::path(m_temp.Path()) / "images";
    fs::create_directories(images);
    const char* old = std::getenv("VELMORA_REGISTRY_FILE");
    m_savedRegistry = old ? old : "";
    m_hadRegistry = old != nullptr;
    ::setenv("VELMORA_REGISTRY_FILE", (fs::path(m_temp.Path()) / "registry.dat").c_str(), 1);
    Poco::Logger& log = Poco::Logger::get("Rigvane.Firmware");
    m_savedLevel = log.getLevel();
    m_savedChannel = log.getChannel();
    log.setChannel(kept);
    log.setLevel(Poco::Message::PRIO_DEBUG);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    Poco::Logger& log = Poco::Logger::get("Rigvane.Firmware");
    log.setChannel(m_savedChannel);
    log.setLevel(m_savedLevel);
    if (m_hadRegistry)
      ::setenv("VELMORA_REGISTRY_FILE", m_savedRegistry.c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
  }

  void Image(const std::string& name) { std::ofstream(images / name) << "image"; }

  // A dialog on the test's machine and image folder with the scripted worker and a box that
  // reports "rx-2.01".
  std::unique_ptr<Dlg> Make(bool autoStart, const fs::path& folder)
  {
    auto dlg = std::make_unique<Dlg>(&machine, CString(folder.wstring().c_str()), autoStart);
    dlg->SetWorker(worker);
    dlg->SetVersionSource([this](std::string& text) {
      text = boxVersion;
      return !boxVersion.empty();
    });
    dlg->SetTiming(kNever, kNever, stopWaitMs);
    return dlg;
  }
  std::unique_ptr<Dlg> Open(bool autoStart) { return Open(autoStart, images); }
  std::unique_ptr<Dlg> Open(bool autoStart, const fs::path& folder)
  {
    auto dlg = Make(autoStart, folder);
    DialogsFixture::Open(*dlg);
    return dlg;
  }

  // The control set's OK and Cancel buttons stand over the template's, which they hide.
  static HWND OkButton(Dlg& dlg) { return dlg.OkButton() ? dlg.OkButton()->m_hWnd : nullptr; }
  static std::wstring OkText(Dlg& dlg) { return Text(OkButton(dlg)); }
  static bool OkEnabled(Dlg& dlg) { return ::IsWindowEnabled(OkButton(dlg)) != FALSE; }
  static void Tick(Dlg& dlg, UINT id)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, id, 0);
    dlgtest::Pump();
  }
  // The dialog handled the end of its run.
  static bool RunEnded(Dlg& dlg)
  {
    dlgtest::Pump();
    return !dlg.WorkerRunning();
  }
  static bool Ended(Dlg& dlg) { return !::IsWindowVisible(dlg.m_hWnd); }
  void ClickOk(Dlg& dlg) { ClickWindow(dlg.OkButton()); }
  void ClickCancel(Dlg& dlg) { ClickWindow(dlg.CancelButton()); }
  // A path as the file layer names it (the dialog's paths may use "\\").
  static fs::path Normal(const CString& path)
  {
    std::wstring text = path.GetString();
    for (wchar_t& c : text)
      if (c == L'\\')
        c = L'/';
    return fs::path(text).lexically_normal();
  }

  FirmwareMachine machine;
  std::shared_ptr<ScriptedWorker> worker = std::make_shared<ScriptedWorker>();
  std::string boxVersion = "rx-2.01";
  DWORD stopWaitMs = 5000;
  fs::path images;
  Poco::AutoPtr<KeptLog> kept{new KeptLog};

private:
  testsupport::TempFolder m_temp{"rigvane-firmware"};
  std::string m_savedRegistry;
  bool m_hadRegistry = false;
  int m_savedLevel = 0;
  Poco::Channel::Ptr m_savedChannel;
};

// ---- Opening ----

TEST_F(PindlowFirmwareDlgTest, OpensWithTheVersionsLabelsAndTitle)
{
  Image("rx-pindlow-2.05.1.itb");
  auto dlg = Open(false);
  EXPECT_EQ(Text(Item(*dlg, Dlg::kInstalled)), L"rx-2.01");
  EXPECT_EQ(Text(Item(*dlg, Dlg::kRequired)), L"rx-2.05.*") << "the minor version in two digits";
  EXPECT_FALSE(::IsWindowEnabled(Item(*dlg, Dlg::kInstalled)));
  EXPECT_FALSE(::IsWindowEnabled(Item(*dlg, Dlg::kRequired)));
  EXPECT_EQ(Text(Item(*dlg, Dlg::kInstalledLabel)), L"Current firmware:");
  EXPECT_EQ(Text(Item(*dlg, Dlg::kRequiredLabel)), L"Required firmware:");
  EXPECT_EQ(Text(dlg->m_hWnd), L"Pindlow Firmware");
  EXPECT_EQ(dlg->StatusText(), L"Press OK to update Pindlow controller firmware...");
  EXPECT_TRUE(OkEnabled(*dlg));
  EXPECT_EQ(dlg->ProgressPosition(), 0);
  EXPECT_EQ(dlg->CountdownTimer(), 0u) << "no countdown without auto-start";
  EXPECT_EQ(Normal(dlg->ImagePath()), images / "rx-pindlow-2.05.1.itb");
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, UnknownVersionsWhenTheBoxOrTheMachineNamesNone)
{
  boxVersion.clear();
  machine.namesFirmware = false;
  auto dlg = Open(false);
  EXPECT_EQ(Text(Item(*dlg, Dlg::kInstalled)), L"Unknown Version");
  EXPECT_EQ(Text(Item(*dlg, Dlg::kRequired)), L"Unknown Version");
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, FindsOnlyAnImageOfTheRequiredVersion)
{
  struct Case {
    const char* file;
    bool found;
  };
  const Case cases[] = {
      {"rx-pindlow-2.05.itb", true},  {"rx-pindlow-2.05.17.itb", true},   {"rx-pindlow-2.5.itb", false},
      {"rx-pindlow-2.06.itb", false}, {"rx-pindlow-2.05.itb.old", false}, {"ry-pindlow-2.05.itb", false},
      {"rx-2.05.itb", false},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(images))
      fs::remove(entry.path());
    Image(c.file);
    auto dlg = Make(false, images);
    EXPECT_EQ(!dlg->FindFirmware().IsEmpty(), c.found) << c.file;
  }
}

TEST_F(PindlowFirmwareDlgTest, NoImageShowsTheErrorAndStartsNoCountdown)
{
  Image("rx-pindlow-2.05.itb");
  struct Case {
    const char* what;
    bool namesFirmware;
    fs::path folder;
  };
  const Case cases[] = {
      {"no required firmware", false, images},
      {"no such folder", true, images / "missing"},
      {"no folder named", true, fs::path()},
      {"no matching file", true, fs::path(images).parent_path()},
  };
  for (const Case& c : cases) {
    machine.namesFirmware = c.namesFirmware;
    auto dlg = Open(true, c.folder);
    EXPECT_EQ(dlg->StatusText(), L"Error: Firmware image not found.") << c.what;
    EXPECT_FALSE(OkEnabled(*dlg)) << c.what;
    EXPECT_EQ(dlg->CountdownTimer(), 0u) << c.what;
    EXPECT_TRUE(dlg->ImagePath().IsEmpty()) << c.what;
    Close(*dlg);
  }
  EXPECT_EQ(worker->runs.load(), 0);
}

// ---- Countdown ----

TEST_F(PindlowFirmwareDlgTest, CountdownReadsFiveToZeroAndStartsAtTheFifthTick)
{
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto dlg = Open(true);
  EXPECT_NE(dlg->CountdownTimer(), 0u);
  EXPECT_EQ(dlg->StatusText(), L"Installing Pindlow controller firmware...");
  EXPECT_EQ(OkText(*dlg), L"5");
  for (const wchar_t* shown : {L"4", L"3", L"2", L"1"}) {
    Tick(*dlg, Dlg::kCountdownTimer);
    EXPECT_EQ(OkText(*dlg), shown);
    EXPECT_FALSE(dlg->WorkerRunning());
  }
  Tick(*dlg, Dlg::kCountdownTimer);
  EXPECT_TRUE(dlg->WorkerRunning()) << "the fifth tick starts the upgrade";
  EXPECT_EQ(dlg->CountdownTimer(), 0u);
  EXPECT_EQ(OkText(*dlg), L"Updating");
  EXPECT_FALSE(OkEnabled(*dlg));
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  Tick(*dlg, Dlg::kCountdownTimer);
  EXPECT_EQ(worker->runs.load(), 1) << "a tick left in the queue starts nothing more";
  worker->hold = false;
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, OkDuringTheCountdownStartsAtOnce)
{
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto dlg = Open(true);
  Tick(*dlg, Dlg::kCountdownTimer);
  ClickOk(*dlg);
  EXPECT_EQ(dlg->CountdownTimer(), 0u) << "the countdown is stopped";
  EXPECT_TRUE(dlg->WorkerRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->runs.load() == 1; }, kWait));
  worker->hold = false;
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  EXPECT_EQ(worker->runs.load(), 1);
  Close(*dlg);
}

// ---- Runs ----

TEST_F(PindlowFirmwareDlgTest, SuccessFillsTheBarAndClosesAfterTheCloseTimer)
{
  Image("rx-pindlow-2.05.itb");
  worker->reports = {{2, 0}, {2, 99}, {3, 50}, {4, 99}};
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  EXPECT_EQ(dlg->LastCode(), 0);
  EXPECT_EQ(dlg->LastPhase(), Dlg::Rebooting);
  EXPECT_EQ(dlg->StatusText(), L"Firmware updated successfully");
  EXPECT_EQ(dlg->ProgressPosition(), 100);
  EXPECT_TRUE(dlg->IsUpdated());
  EXPECT_NE(dlg->CloseTimer(), 0u);
  EXPECT_FALSE(Ended(*dlg)) << "open until the close timer fires";
  Tick(*dlg, Dlg::kCloseTimer);
  EXPECT_TRUE(Ended(*dlg));
  EXPECT_TRUE(dlg->IsUpdated());
  EXPECT_TRUE(boxes.empty()) << "nothing asked on the way";
  const auto jobs = worker->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Normal(jobs[0].image.c_str()), images / "rx-pindlow-2.05.itb");
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, ProgressReportsMoveTheStatusAndTheOverallBar)
{
  Image("rx-pindlow-2.05.itb");
  auto dlg = Open(false);
  struct Step {
    int phase, percent, bar;
    const wchar_t* status;
  };
  const Step steps[] = {
      {1, 0, 0, L"Preparing..."},     {2, 0, 0, L"Uploading..."},
      {2, 99, 33, L"Uploading..."},   {3, 0, 33, L"Programming..."},
      {3, 99, 66, L"Programming..."}, {4, 0, 67, L"Rebooting..."},
      {4, 99, 100, L"Rebooting..."},  {4, 1000, 100, L"Rebooting..."},
      {4, -5, 67, L"Rebooting..."},   {9, 30, 10, L""},
  };
  for (const Step& s : steps) {
    ::SendMessageW(dlg->m_hWnd, Dlg::WM_FIRMWARE_PROGRESS, static_cast<WPARAM>(s.phase), s.percent);
    EXPECT_EQ(dlg->ProgressPosition(), s.bar) << s.phase << "," << s.percent;
    EXPECT_EQ(dlg->StatusText(), s.status) << s.phase << "," << s.percent;
  }
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, CancelDuringARunAsksAndNoRunsOn)
{
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  answer = IDNO;
  ClickCancel(*dlg);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Cancelling the firmware update now could damage the controller. Cancel anyway?");
  EXPECT_EQ(boxes[0].type, 36u);
  EXPECT_FALSE(Ended(*dlg));
  EXPECT_TRUE(dlg->WorkerRunning());
  EXPECT_NE(dlg->StatusText(), L"Cancelling...");

  worker->hold = false;
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  EXPECT_TRUE(dlg->IsUpdated()) << "the run went on to its end";
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, CancelAnsweredYesStopsTheWorkerAndCloses)
{
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  // The status while the dialog stops the worker (its log line is written then).
  std::wstring whileStopping;
  kept->onMessage = [&](const std::string& line) {
    if (line.find("Stopping") != std::string::npos)
      whileStopping = dlg->StatusText().GetString();
  };
  answer = IDYES;
  ClickCancel(*dlg);
  EXPECT_EQ(whileStopping, L"Cancelling...");
  EXPECT_FALSE(dlg->WorkerRunning()) << "stopped and joined";
  EXPECT_EQ(dlg->LastCode(), 100);
  EXPECT_TRUE(Ended(*dlg));
  EXPECT_FALSE(dlg->IsUpdated());
  dlgtest::Pump();
  EXPECT_EQ(dlg->StatusText(), L"Firmware update cancelled by user");
  EXPECT_FALSE(dlg->IsUpdated());
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, AWorkerLateToStopIsLoggedAndStillJoined)
{
  Image("rx-pindlow-2.05.itb");
  stopWaitMs = 5;
  worker->hold = true;
  worker->lateUntilReleased = true;
  // The late worker ends once the dialog said it is late.
  kept->onMessage = [this](const std::string& line) {
    if (line.find("did not stop") != std::string::npos)
      worker->released = true;
  };
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  answer = IDYES;
  ClickCancel(*dlg);
  EXPECT_TRUE(worker->released.load()) << "the late worker was logged";
  EXPECT_FALSE(dlg->WorkerRunning()) << "and joined before the dialog went on";
  EXPECT_TRUE(Ended(*dlg));
  EXPECT_EQ(dlg->LastCode(), 100);
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, EnterStartsNothingWithoutAnImageNorDuringARun)
{
  {
    auto dlg = Open(false);
    ASSERT_TRUE(dlg->ImagePath().IsEmpty());
    ::SetFocus(dlg->m_hWnd);
    dlgtest::Key(VK_RETURN);
    EXPECT_FALSE(dlg->WorkerRunning());
    EXPECT_EQ(dlg->StatusText(), L"Error: Firmware image not found.");
    Close(*dlg);
  }
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  ::SetFocus(dlg->m_hWnd);
  dlgtest::Key(VK_RETURN);
  EXPECT_TRUE(dlg->WorkerRunning()) << "the run goes on";
  EXPECT_TRUE(boxes.empty());
  worker->hold = false;
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  EXPECT_EQ(worker->runs.load(), 1);
  EXPECT_TRUE(dlg->IsUpdated());
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, TheCloseBoxCancelsAndNeverStartsAnUpgrade)
{
  Image("rx-pindlow-2.05.itb");
  worker->hold = true;
  auto idle = Open(false);
  ::SendMessageW(idle->m_hWnd, WM_CLOSE, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(worker->runs.load(), 0) << "closing started no upgrade";
  EXPECT_TRUE(Ended(*idle));
  Close(*idle);

  auto running = Open(false);
  ClickOk(*running);
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker->holding.load(); }, kWait));
  answer = IDNO;
  ::SendMessageW(running->m_hWnd, WM_CLOSE, 0, 0);
  dlgtest::Pump();
  ASSERT_EQ(boxes.size(), 1u) << "closing during a run asks first";
  EXPECT_TRUE(running->WorkerRunning());
  EXPECT_EQ(worker->runs.load(), 1);
  answer = IDYES;
  ::SendMessageW(running->m_hWnd, WM_CLOSE, 0, 0);
  dlgtest::Pump();
  EXPECT_FALSE(running->WorkerRunning());
  EXPECT_TRUE(Ended(*running));
  EXPECT_EQ(running->LastCode(), 100);
  Close(*running);
}

TEST_F(PindlowFirmwareDlgTest, CancelWhileIdleClosesWithoutAQuestion)
{
  Image("rx-pindlow-2.05.itb");
  auto dlg = Open(false);
  ClickCancel(*dlg);
  EXPECT_TRUE(Ended(*dlg));
  EXPECT_TRUE(boxes.empty());
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, AFailureCodeShowsTheErrorAndAllowsAnotherTry)
{
  Image("rx-pindlow-2.05.itb");
  worker->reports = {{2, 40}};
  worker->codes = {7, 0};
  auto dlg = Open(false);
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Failed to update firmware.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(dlg->StatusText(), L"Press OK to update Pindlow controller firmware...");
  EXPECT_EQ(dlg->ProgressPosition(), 0);
  EXPECT_TRUE(OkEnabled(*dlg));
  EXPECT_FALSE(dlg->IsUpdated());
  EXPECT_FALSE(Ended(*dlg));

  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg) && dlg->LastCode() == 0; }, kWait));
  EXPECT_TRUE(dlg->IsUpdated()) << "OK started a new attempt";
  EXPECT_EQ(worker->runs.load(), 2);
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, TheDefaultWorkerNeverReportsAnUpdate)
{
  Image("rx-pindlow-2.05.itb");
  auto dlg = Open(false);
  dlg->SetWorker(std::make_shared<CPindlowNoTransferWorker>());
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg) && !boxes.empty(); }, kWait));
  EXPECT_EQ(dlg->LastCode(), static_cast<long>(Dlg::kNoTransferPath));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Failed to update firmware.");
  EXPECT_FALSE(dlg->IsUpdated());
  EXPECT_NE(dlg->StatusText(), L"Firmware updated successfully");
  EXPECT_EQ(dlg->CloseTimer(), 0u);
  Close(*dlg);
}

TEST_F(PindlowFirmwareDlgTest, AWorkerThatThrowsEndsTheRunAsAFailure)
{
  class ThrowingWorker : public IPindlowUpgradeWorker {
  public:
    unsigned long Run(const PindlowUpgradeJob&, IPindlowUpgradeProgress&) override
    {
      throw std::runtime_error("lost the box");
    }
  };
  Image("rx-pindlow-2.05.itb");
  auto dlg = Open(false);
  dlg->SetWorker(std::make_shared<ThrowingWorker>());
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg) && !boxes.empty(); }, kWait));
  EXPECT_EQ(dlg->LastCode(), static_cast<long>(Dlg::kWorkerFault));
  EXPECT_FALSE(dlg->IsUpdated());
  Close(*dlg);
}

// ---- Login ----

TEST_F(PindlowFirmwareDlgTest, LoginComesFromTheSettingsWithQlorbAsDefault)
{
  Image("rx-pindlow-2.05.itb");
  {
    auto dlg = Open(false);
    ClickOk(*dlg);
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
    Close(*dlg);
  }
  ASSERT_TRUE(Dlg::StoreLogin(L"site", L"k3y"));
  {
    auto dlg = Open(false);
    ClickOk(*dlg);
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
    Close(*dlg);
  }
  // The password is kept sealed, never as its text; one stored as plain text is not used.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Dlg::kLoginKey, 0, KEY_READ | KEY_WRITE, &key), ERROR_SUCCESS);
  WCHAR kept[256] = {};
  DWORD size = sizeof kept - sizeof(WCHAR);
  ASSERT_EQ(RegQueryValueExW(key, L"Password", nullptr, nullptr, reinterpret_cast<BYTE*>(kept), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(kept).find(L"k3y"), std::wstring::npos);
  const std::wstring plain = L"plain";
  RegSetValueExW(key, L"Password", 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()),
                 static_cast<DWORD>((plain.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  {
    auto dlg = Open(false);
    ClickOk(*dlg);
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg); }, kWait));
    Close(*dlg);
  }
  const auto jobs = worker->Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0].user, L"qlorb");
  EXPECT_EQ(jobs[0].password, L"qlorb");
  EXPECT_EQ(jobs[1].user, L"site");
  EXPECT_EQ(jobs[1].password, L"k3y");
  EXPECT_EQ(jobs[2].user, L"site");
  EXPECT_EQ(jobs[2].password, L"qlorb") << "a password kept as plain text is not used";
}

TEST_F(PindlowFirmwareDlgTest, AStoredLoginComesBackWholeAtAnyLengthItsSealAllows)
{
  // The sealed password's text is about four thirds of the password and a few dozen characters
  // more: these lengths put it on either side of 255 characters.
  const struct {
    int userLength;
    int passwordLength;
  } cases[] = {{4, 3}, {4, 150}, {4, 200}, {300, 40}, {200, 400}};
  for (const auto& c : cases) {
    const CString user(L'u', c.userLength);
    const CString password(L'p', c.passwordLength);
    ASSERT_TRUE(Dlg::StoreLogin(user, password)) << c.userLength << " " << c.passwordLength;
    CString readUser, readPassword;
    Dlg::DefaultLogin(readUser, readPassword);
    EXPECT_EQ(readUser.GetLength(), c.userLength) << c.userLength << " " << c.passwordLength;
    EXPECT_TRUE(readUser == user) << c.userLength << " " << c.passwordLength;
    EXPECT_EQ(readPassword.GetLength(), c.passwordLength) << c.userLength << " " << c.passwordLength;
    EXPECT_TRUE(readPassword == password) << c.userLength << " " << c.passwordLength;
  }
}

TEST_F(PindlowFirmwareDlgTest, RefusedLoginAsksForAnotherPasswordOnAMaskedKeypad)
{
  Image("rx-pindlow-2.05.itb");
  worker->codes = {401, 0};
  answer = IDYES;
  auto dlg = Open(false);
  wchar_t mask = 0;
  testsupport::ModalScript keypad(500, testsupport::ModalScript::Start::Dialog);
  keypad.Run({[&] {
                mask = static_cast<wchar_t>(::SendMessageW(::GetDlgItem(::GetActiveWindow(), IDC_KEYPAD_EDIT),
                                                           EM_GETPASSWORDCHAR, 0, 0));
                ::SetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, L"");
              },
              [] { sorviktxtest::Press(::GetActiveWindow(), IDC_KEY_A + ('Z' - 'A')); },
              [] { sorviktxtest::Press(::GetActiveWindow(), IDC_KEY_0 + 7); },
              [] { sorviktxtest::Press(::GetActiveWindow(), IDC_KEYPAD_OK); }});
  ClickOk(*dlg);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return RunEnded(*dlg) && worker->runs.load() == 2 && dlg->LastCode() == 0; }, kWait));
  dlgtest::Pump();
  EXPECT_TRUE(keypad.Done());
  EXPECT_FALSE(keypad.GaveUp());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, L"Not authorized to update the Pindlow.\n\nRetry with a different password?");
  EXPECT_EQ(boxes[0].type, 36u);
  EXPECT_EQ(mask, L'*');
  const auto jobs = worker->Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].password, L"qlorb");
  EXPECT_EQ(jobs[1].password, L"z7") << "the run starts again with the typed password";
  EXPECT_EQ(jobs[1].user, L"qlorb");
  EXPECT_TRUE(dlg->IsUpdated());
  for (const std::string& line : kept->Lines()) {
    EXPECT_EQ(line.find("z7"), std::string::npos) << line;
    EXPECT_EQ(line.find("qlorb"), std::string::npos) << line;
  }
  Close(*dlg);
  EXPECT_FALSE(dlg->PasswordIs(L"z7")) << "the typed password is not kept past the dialog";
}

TEST_F(PindlowFirmwareDlgTest, RefusedLoginAnsweredNoOrKeypadCancelledCloses)
{
  Image("rx-pindlow-2.05.itb");
  worker->codes = {401};
  {
    answer = IDNO;
    auto dlg = Open(false);
    ClickOk(*dlg);
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg) && Ended(*dlg); }, kWait));
    EXPECT_EQ(worker->runs.load(), 1);
    EXPECT_FALSE(dlg->IsUpdated());
    Close(*dlg);
  }
  {
    answer = IDYES;
    auto dlg = Open(false);
    testsupport::ModalScript keypad(500, testsupport::ModalScript::Start::Dialog);
    keypad.Run({[] { sorviktxtest::Press(::GetActiveWindow(), IDC_KEYPAD_CANCEL); }});
    ClickOk(*dlg);
    ASSERT_TRUE(testsupport::WaitFor([&] { return RunEnded(*dlg) && Ended(*dlg); }, kWait));
    EXPECT_EQ(worker->runs.load(), 2) << "no new run after the keypad was cancelled";
    EXPECT_TRUE(dlg->PasswordIs(L"qlorb"));
    Close(*dlg);
  }
}

// ---- Pure parts ----

TEST(PindlowFirmwareProgress, OverallBarOfEachPhase)
{
  struct Case {
    int percent;
    Dlg::UpgradeState phase;
    int bar;
  };
  const Case cases[] = {
      {0, Dlg::Preparing, 0},
      {0, Dlg::Uploading, 0},
      {99, Dlg::Uploading, 33},
      {50, Dlg::Uploading, 17},
      {0, Dlg::Programming, 33},
      {99, Dlg::Programming, 66},
      {0, Dlg::Rebooting, 67},
      {99, Dlg::Rebooting, 100},
      {1, Dlg::Uploading, 0},
      {2, Dlg::Uploading, 1},
      {30, static_cast<Dlg::UpgradeState>(7), 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Dlg::CalcProgress(c.percent, c.phase), c.bar) << c.percent << " in " << c.phase;
}

TEST(PindlowFirmwareProgress, PhaseTexts)
{
  EXPECT_EQ(Dlg::UpgradeStateToString(Dlg::Preparing), L"Preparing...");
  EXPECT_EQ(Dlg::UpgradeStateToString(Dlg::Uploading), L"Uploading...");
  EXPECT_EQ(Dlg::UpgradeStateToString(Dlg::Programming), L"Programming...");
  EXPECT_EQ(Dlg::UpgradeStateToString(Dlg::Rebooting), L"Rebooting...");
  for (int other : {0, 5, -1})
    EXPECT_EQ(Dlg::UpgradeStateToString(static_cast<Dlg::UpgradeState>(other)), L"") << other;
}

TEST(PindlowFirmwareLines, ProgressLines)
{
  struct Case {
    const wchar_t* line;
    bool ok;
    int phase;
    int percent;
  };
  // Phase and percent start at 9 and 77 each time: a line that is refused leaves them.
  const Case cases[] = {
      {L" PROGRAM,7 ", true, 3, 7},
      {L"UPLOAD,45", true, 2, 45},
      {L"REBOOT,99", true, 4, 99},
      {L"UPLOAD", false, 9, 77},
      {L"", false, 9, 77},
      {L"   ", false, 9, 77},
      {L",,,", false, 9, 77},
      {L",,REBOOT,,12,", true, 4, 12},
      {L"VERIFY,12", true, 9, 12},
      {L"upload,12", true, 9, 12},
      {L"PREUPLOADED,3", true, 2, 3},
      {L"UPLOAD PROGRAM,4", true, 2, 4},
      {L"UPLOAD,abc", true, 2, 0},
      {L"UPLOAD, 8", true, 2, 8},
      {L"UPLOAD,-3", true, 2, -3},
      {L"UPLOAD,12x,5", true, 2, 12},
      {L"UPLOAD,99999999999999999999", true, 2, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    auto phase = static_cast<Dlg::UpgradeState>(9);
    int percent = 77;
    EXPECT_EQ(Dlg::ParseProgressMessage(c.line, phase, percent), c.ok)
        << '"' << CStringA(c.line).GetString() << '"';
    EXPECT_EQ(static_cast<int>(phase), c.phase) << CStringA(c.line).GetString();
    EXPECT_EQ(percent, c.percent) << CStringA(c.line).GetString();
    testsupport::LeaveFuzzSeed("firmwareprogress", "progress" + std::to_string(&c - cases),
                               std::string("P") + CStringA(c.line).GetString());
  }
}

TEST(PindlowFirmwareLines, ErrorLines)
{
  struct Case {
    const wchar_t* line;
    unsigned long code;
  };
  const Case cases[] = {
      {L"FAIL. HTTP status code 401", 401},
      {L"FAIL. HTTP status code 500 Internal", 500},
      {L"FAIL. HTTP status code ", 0},
      {L"FAIL. HTTP status code", 0},
      {L"", 0},
      {L"abcdefghijklmnopqrstuvw401", 401}, // the prefix is not compared, only counted
      {L"FAIL. HTTP status code abc", 0},
      {L"FAIL. HTTP status code 99999999999", 0xFFFFFFFFUL},
  };
  for (const Case& c : cases) {
    unsigned long code = 12345;
    EXPECT_TRUE(Dlg::ParseErrorMessage(c.line, code)) << CStringA(c.line).GetString();
    EXPECT_EQ(code, c.code) << CStringA(c.line).GetString();
    testsupport::LeaveFuzzSeed("firmwareprogress", "error" + std::to_string(&c - cases),
                               std::string("E") + CStringA(c.line).GetString());
  }
}

} // namespace
