// What the tests of the mastless slope, blade rotation and pitch compensation pages share: a
// receiver whose serial line (a pty under a COM name of the test's own) leads to the receiver
// simulator, which captures the blade positions, computes and holds the blade-rotation offsets
// and hears the sensors' calibration commands; blade slope sensors of the receiver's own kind,
// whose commands reach the simulator and whose slopes the test sets; and a mastless calibration
// sheet shown modeless on the headless screen, driven by clicks on its buttons, its live timers
// set out of reach (the tests send the ticks) and its settling clock the test's.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationPage.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mastlesssensorpagestest {

inline constexpr double kUnset = 2e-308;
inline constexpr UINT kOutOfReach = 0x7FFFFFFF;

// The receiver of the tests: its fix is the test's (the simulator's stream sets none here).
class CalibrationReceiver : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  // The read thread calls the override below: it stops before this class is taken down.
  ~CalibrationReceiver() override { CloseComms(); }
  WORD PosFix() override { return fix.load(); }
  std::atomic<WORD> fix{0};
};

class MastlessSheetFixture : public dialogtest::DialogsFixture,
                             protected dialogtest::WizardSheetDriver<CMastlessCalibrationWizard> {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    com.emplace(14, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(14, {115200}));
    gps = std::make_unique<CalibrationReceiver>(L"Body", *file, nullptr);
    // Every exchange is answered: a long answer wait costs nothing and keeps a slow answer on a
    // loaded machine from being sent again (the tests count what is sent).
    GPSWaits waits = gnsstest::FastWaits();
    waits.CommandTimeout = 3000;
    gps->SetWaits(waits);
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    CloseSheet();
    if (dialog && dialog->m_hWnd)
      dialog->DestroyWindow();
    dlgtest::Pump();
    dialog.reset();
    sensors.clear();
    gps.reset();
    sim.reset();
    com.reset();
  }

  // A blade slope sensor of the receiver's kind on `axis` (cross: the blade slope, main: its
  // pitch), reporting `slope` when `reporting`.
  CRazorivSlopeSensor* BladeSensor(SlopeSensorAxis axis, double slope = 0.0, bool reporting = true)
  {
    sensors.push_back(std::make_unique<CRazorivSlopeSensor>(gps.get(), L"Razoriv", axis, *file));
    CRazorivSlopeSensor* sensor = sensors.back().get();
    sensor->NewSlope(slope);
    sensor->SetRazorivConnected(reporting);
    sensor->SetRazorivReady(reporting);
    return sensor;
  }

  // A sheet of `kind` over `pages` in their order, shown modeless.
  void OpenMastlessSheet(int kind, std::vector<std::unique_ptr<CPropertyPage>> pages, double startValue = 0.0)
  {
    auto made = std::make_unique<CMastlessCalibrationWizard>(kind, startValue);
    for (auto& page : pages)
      made->AddOwnedPage(std::move(page));
    Show(std::move(made));
  }
  // A sheet made elsewhere (with its pages), shown modeless.
  void Show(std::unique_ptr<CMastlessCalibrationWizard> made)
  {
    CloseSheet();
    sheet = std::move(made);
    sheet->m_timerPeriod = kOutOfReach;
    sheet->m_tickCount = [this] { return ticks; };
    sheet->UseWizardFlags();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  template <class Page> Page& PageAt(int index) const
  {
    auto* page = dynamic_cast<Page*>(sheet->OwnedPage(index));
    EXPECT_NE(page, nullptr) << "page " << index;
    return *page;
  }
  // Clicks a sheet button, which must be usable.
  void Press(int id) { PressSheet(id); }
  // One tick of a page's live timer.
  void TickLive(CMastlessCalibrationPage& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, page.TimerId(), 0);
    dlgtest::Pump();
  }
  void ClickSet(CMastlessCalibrationPage& page)
  {
    ClickWindow(page.SetButton());
    dlgtest::Pump();
  }
  // Types `text` into a page's edit as the operator does: a tap (which selects what it holds)
  // and the keys.
  void TypeInto(CWnd& page, UINT id, const wchar_t* text)
  {
    ClickWindow(Item(page, id));
    dlgtest::Pump();
    Type(text);
    dlgtest::Pump();
  }
  // The instruction text (longer than the fixture's reading buffer).
  static std::wstring Instruction(CWnd& page)
  {
    wchar_t text[1024] = {};
    ::GetWindowTextW(Item(page, CMastlessCalibrationPage::kInstruction), text, 1024);
    return text;
  }
  static std::wstring Str(UINT id)
  {
    CString text;
    text.LoadString(id);
    return text.GetString();
  }

  // The 3D blade sensor calibration dialog over the test's receiver and blade sensors, with the
  // mastless dozer's sheet runner, its clock at kNow and its poll left to the test; shown modeless.
  static constexpr std::int64_t kNow = 1772600767; // 2026-03-04 05:06:07 UTC
  CYalbrinCalibrationDlg& OpenCalibrationDialog(CSlopeSensor* cross = nullptr, CSlopeSensor* mainfall = nullptr)
  {
    dialog = std::make_unique<CYalbrinCalibrationDlg>(gps.get(), nullptr, nullptr, nullptr, cross, mainfall, false, false,
                                                      &machineFlag, L"");
    dialog->m_now = [] { return kNow; };
    dialog->m_timerPeriod = kOutOfReach;
    dialog->m_sheetRunner = MastlessCalibrationRunner(0.0);
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *dialog;
  }
  // Selects `step` (its button), polls the receiver once, presses Calibrate and runs `steps` in
  // the sheet it opens, until the script ran them all.
  void RunStep(int step, const std::vector<std::function<void()>>& steps)
  {
    ClickWindow(dialog->m_stepButtons[static_cast<size_t>(step - 1)]);
    dlgtest::Pump();
    ASSERT_EQ(dialog->m_nCurrentStep, step);
    ::SendMessageW(dialog->m_hWnd, WM_TIMER, CYalbrinCalibrationDlg::kTimer, 0);
    dlgtest::Pump();
    ASSERT_TRUE(dialog->m_pCalibrate->IsBitmapButtonEnabled()) << "step " << step;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    ClickWindow(dialog->m_pCalibrate);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return script.Done();
        },
        gnsstest::kPatience, std::chrono::milliseconds(1)));
    EXPECT_FALSE(script.GaveUp());
  }
  // The sheet the dialog runs (the active window), or null.
  static CMastlessCalibrationWizard* RunningSheet()
  {
    return dynamic_cast<CMastlessCalibrationWizard*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
  }
  // A step of a script: presses a button of the running sheet.
  static std::function<void()> PressRunning(int id)
  {
    return [id] {
      CMastlessCalibrationWizard* running = RunningSheet();
      ASSERT_NE(running, nullptr);
      ClickWindow(::GetDlgItem(running->m_hWnd, id));
    };
  }

  // The receiver's commands are exchanged before the page's handler returns: what a click sent
  // has been heard when the click is done. Counted from the last Mark().
  void Mark() { mark = sim->Commands().size(); }
  size_t Count(const std::string& text) const
  {
    const std::vector<std::string> commands = sim->Commands();
    size_t n = 0;
    for (size_t i = mark; i < commands.size(); ++i)
      n += commands[i].find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CalibrationReceiver> gps;
  std::vector<std::unique_ptr<CRazorivSlopeSensor>> sensors;
  std::unique_ptr<CYalbrinCalibrationDlg> dialog;
  bool machineFlag = false;
  unsigned ticks = 100000;
  size_t mark = 0;
};

} // namespace mastlesssensorpagestest
