// What the tests of the mastless calibration sheet's pages share: the sheet shown modeless on the
// headless screen with its live timer out of reach (the tests send the ticks) and its settling
// clock in the test's hand; slope sensors whose reading the test sets or unplugs; and, for the
// pages that send yaw offsets, a receiver on a pseudo-terminal to the receiver simulator.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/BitmapButton.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationPage.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/tests/dozers/VodozoriPagesTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mastlesspagestest {

inline constexpr double kUnset = 2e-308;
inline constexpr double kDegree = 0.017453292519943295;
inline constexpr UINT kOutOfReach = 0x7FFFFFFF;

// A slope sensor the test reads from, which can be unplugged (it then reports nothing).
class PlugSlopeSensor : public dialogtest::TestSlopeSensor {
public:
  explicit PlugSlopeSensor(double slope = 0.0) : TestSlopeSensor(SlopeSensorAxis(0), slope) {}
  bool GetSlope(double& slope) override
  {
    if (!plugged)
      return false;
    return TestSlopeSensor::GetSlope(slope);
  }
  bool plugged = true;
};

inline std::wstring Str(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

class MastlessPagesFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override { DialogsFixture::SetUp(); }
  void TearDown() override
  {
    script.reset();
    CloseSheet();
    DialogsFixture::TearDown();
    link.reset();
  }

  // A receiver on the receiver simulator, connected.
  CGPS& Receiver()
  {
    if (!link) {
      link = std::make_unique<vodozoripagestest::ControllerLink>();
      EXPECT_TRUE(link->Connected());
    }
    return *link->gps;
  }

  // A sheet of `kind` starting from `start`, for the pages the test adds next.
  CMastlessCalibrationWizard& NewSheet(int kind, double start = 0.0)
  {
    CloseSheet();
    sheet = std::make_unique<CMastlessCalibrationWizard>(kind, start);
    sheet->m_timerPeriod = kOutOfReach;
    sheet->m_tickCount = [this] { return clock; };
    return *sheet;
  }
  template <class Page, class... Args> Page& Add(Args&&... args)
  {
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& added = *page;
    sheet->AddOwnedPage(std::move(page));
    return added;
  }
  void Show()
  {
    sheet->UseWizardFlags();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void CloseSheet()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
    sheet.reset();
  }

  HWND SheetButton(int id) const { return ::GetDlgItem(sheet->m_hWnd, id); }
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  void Press(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    ClickWindow(SheetButton(id));
    dlgtest::Pump();
  }
  int Active() const { return sheet->GetActiveIndex(); }
  // Below 0 while the sheet runs, 1 after Finish, 0 after Cancel.
  LRESULT Result() const { return ::SendMessageW(sheet->m_hWnd, PSM_GETRESULT, 0, 0); }
  std::wstring Caption() const
  {
    wchar_t text[256] = {};
    ::GetWindowTextW(sheet->m_hWnd, text, 256);
    return text;
  }
  // One tick of the live readings of `page`.
  static void Tick(CMastlessCalibrationPage& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, page.TimerId(), 0);
    dlgtest::Pump();
  }
  static std::wstring LongText(HWND item)
  {
    wchar_t text[1024] = {};
    ::GetWindowTextW(item, text, 1024);
    return text;
  }
  // Types `text` into an edit as the operator does: the edit takes the focus, then the text.
  static void Enter(HWND edit, const wchar_t* text)
  {
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SetWindowTextW(edit, text);
    dlgtest::Pump();
  }
  static void Press(VU21BitmapButton* button)
  {
    ASSERT_NE(button, nullptr);
    ClickWindow(button);
    dlgtest::Pump();
  }

  // The message boxes of the suite's own kind (VU21MessageBox) that the sheet shows while `act`
  // runs, each answered by `answer` (true: its OK or Yes button, false: its Cancel button);
  // returns "caption|text|ok|cancel" of each box.
  std::vector<std::wstring> AnswerBoxes(const std::function<void()>& act, bool answer, int boxes = 1)
  {
    std::vector<std::wstring> seen;
    script = std::make_unique<testsupport::ModalScript>(50, testsupport::ModalScript::Start::Dialog);
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < boxes; ++i)
      steps.push_back([&seen, answer] {
        auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
        if (!box)
          return;
        CString caption;
        box->GetWindowText(caption);
        seen.push_back(std::wstring(caption.GetString()) + L"|" + LongText(Item(*box, IDC_MESSAGE_TEXT)) + L"|" +
                       Text(box->YesOkButton()->m_hWnd) + L"|" + Text(box->CancelButtonOfBox()->m_hWnd));
        ClickWindow(answer ? box->YesOkButton()->m_hWnd : box->CancelButtonOfBox()->m_hWnd);
      });
    script->Run(steps);
    act();
    script->Stop();
    return seen;
  }

  // The commands the simulator heard since the last Mark() that contain `text`.
  void Mark() { mark = link ? link->sim->Commands().size() : 0; }
  size_t Count(const std::string& text) const
  {
    if (!link)
      return 0;
    const std::vector<std::string> commands = link->sim->Commands();
    size_t n = 0;
    for (size_t i = mark; i < commands.size(); ++i)
      n += commands[i].find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  bool Heard(const std::string& text) const
  {
    return testsupport::WaitForQuickly([&] { return Count(text) > 0; }, gnsstest::kPatience);
  }

  std::unique_ptr<vodozoripagestest::ControllerLink> link;
  std::unique_ptr<CMastlessCalibrationWizard> sheet;
  std::unique_ptr<testsupport::ModalScript> script;
  unsigned clock = 50000;
  size_t mark = 0;
};

} // namespace mastlesspagestest
