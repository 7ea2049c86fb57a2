// What the blade valve calibration tests share: a receiver connected over a pseudo-terminal to
// the receiver simulator, which the tests script with the calibration's limit flags, run states,
// results and model tables (or tell to refuse a command); and a calibration sheet shown modeless
// on the headless screen whose pages the tests tick by hand (their timers are set out of reach).
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/AutoCalibrateBladeDlg.h"
#include "rigvane/calibration/AutoCalibrateBladeResultDlg.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valvecaltest {

// The receiver's paths of the calibration's queries and commands.
inline std::string ModelPath(bool slope, const std::string& leaf)
{
  return std::string("/par/mc/dozer/model/") + (slope ? "slope/" : "elevation/") + leaf;
}
inline std::string Query(bool slope, const std::string& leaf)
{
  return "print," + ModelPath(slope, leaf);
}

class ValveCalibrationFixture : public dialogtest::DialogsFixture,
                                protected dialogtest::WizardSheetDriver<CAutoCalibrateBladeWizard> {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    com.emplace(9, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    gps = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    // Every exchange of these tests is answered: a long answer wait costs nothing and keeps a
    // slow answer on a loaded machine from being sent again (the tests count what is sent).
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
    gps.reset();
    sim.reset();
    com.reset();
  }

  // The sheet of `pages` in their order, each told the sheet, its timer left to the test.
  void Open(std::vector<CWizardPage*> pages)
  {
    OpenSheet(pages, [this](CWizardPage& page) {
      if (auto* step = dynamic_cast<CAutoCalibrateBladeDlg*>(&page)) {
        step->m_pSheet = sheet.get();
        step->m_timerPeriod = 0x7FFFFFFF;
      } else if (auto* result = dynamic_cast<CAutoCalibrateBladeResultDlg*>(&page)) {
        result->m_pSheet = sheet.get();
        result->m_timerPeriod = 0x7FFFFFFF;
      }
    });
  }
  void Tick(CWnd& page, UINT_PTR timer)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, timer, 0);
    dlgtest::Pump();
  }
  std::wstring Message(CWnd& page) const
  {
    // The texts are longer than the fixture's reading buffer.
    wchar_t text[1024] = {};
    ::GetWindowTextW(Item(page, valve_calibration::kMessageText), text, 1024);
    return text;
  }
  // Commands heard since the last Mark() that contain `text`.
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
  std::unique_ptr<gnsstest::TestGPS> gps;
  size_t mark = 0;
};

} // namespace valvecaltest
