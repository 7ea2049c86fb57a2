// What the hand-over dialog tests share: the test station (TestStation.h), a status window that records its
// runs, a machine that counts its sensor swaps, and the headless dialog fixture with the units in metres.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/tests/handover/TestStation.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace handovertest {

// A status window that, run modally, records the run and reports a change when told to.
class TestStatusWindow : public CSensorStatusDlg {
public:
  INT_PTR DoModal() override
  {
    ++runs;
    SetChanged(reportChange);
    return IDOK;
  }
  int runs = 0;
  bool reportChange = false;
};

class SwapCountingMachine : public rigvanetest::RecordingMachine {
public:
  using RecordingMachine::RecordingMachine;
  void SwapActivePositionSensors() override { ++swaps; }
  int swaps = 0;
};

class HandoverFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    file.NewDocument();
  }

  static std::wstring TextOf(HWND dialog, UINT id)
  {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(dialog, static_cast<int>(id), text, 128);
    return text;
  }
  static std::wstring TextOf(CWnd* window)
  {
    if (!window || !window->m_hWnd)
      return L"(none)";
    CString text;
    window->GetWindowText(text);
    return text.GetString();
  }
  static bool Shown(HWND dialog, UINT id)
  {
    HWND item = ::GetDlgItem(dialog, static_cast<int>(id));
    return item && ::IsWindowVisible(item);
  }
  static void Tick(CWnd& dialog)
  {
    ::SendMessageW(dialog.m_hWnd, WM_TIMER, handover::kPollTimer, 0);
    dlgtest::Pump();
  }
  // The visible control `id` of `dialog` (a text button laid over its template control shares
  // the id), clicked in its middle.
  static void Press(HWND dialog, UINT id)
  {
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w)) {
        ClickWindow(w);
        return;
      }
    ADD_FAILURE() << "no visible control " << id;
  }
  // Closes the numeric keypad that is up with `text` as typed.
  static void KeypadAnswers(const wchar_t* text)
  {
    ::SetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text);
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  }
  // A real click in the middle of a button the dialog made.
  static void Click(CWnd* button)
  {
    ASSERT_NE(button, nullptr);
    ClickWindow(button);
  }

  std::unique_ptr<TestStation> Station(const wchar_t* name, const geo_nee& at, int channel = 1)
  {
    auto station = std::make_unique<TestStation>(name, file);
    station->Track(at);
    station->SetChannel(channel);
    return station;
  }
  std::unique_ptr<SwapCountingMachine> Machine()
  {
    machineFile = rigvanetest::PlainMachineFile();
    return std::make_unique<SwapCountingMachine>(L"Test", *machineFile);
  }

  CXMLMachineFile file;
  std::unique_ptr<CXMLMachineFile> machineFile;
};

} // namespace handovertest
