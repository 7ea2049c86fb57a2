// What the blade calibration tests share: a slope sensor that keeps the offset it is given, a
// rotation sensor read as a simulator pushes it, and a blade calibration sheet shown modeless on
// the headless display with the pages a test adds, driven through the sheet's own buttons.
#pragma once

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "rigvane/calibration/CalibrateBladeWizard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bladecaltest {

// A slope sensor reading `slope` whose offset is what it was last given.
class OffsetSlopeSensor : public dialogtest::TestSlopeSensor {
public:
  explicit OffsetSlopeSensor(SlopeSensorAxis axis, double slope = 0.0) : TestSlopeSensor(axis, slope) {}
  bool SetOffset(double value) override
  {
    offsets.push_back(value);
    offset = value;
    return true;
  }
  // The sensor now reads `slope`, valid or not.
  void Read(double slope, bool valid = true)
  {
    NewSlope(slope);
    SetSlopeValid(valid);
  }
  std::vector<double> offsets;
};

// A rotation sensor fed as a simulator feeds it: `rotation` is the raw angle, the offset taken off.
class PushedRotationSensor : public CRotationSensor {
public:
  PushedRotationSensor()
  {
    SetSimulatorMode(true);
    SetRotationValid(true);
  }
  bool SetRotationSensorOffset(double value) override
  {
    offsets.push_back(value);
    return CRotationSensor::SetRotationSensorOffset(value);
  }
  std::vector<double> offsets;
};

// A sheet on the headless display; each added page is given the sheet.
template <class Sheet> class SheetRun {
public:
  template <class... Args>
  explicit SheetRun(Args&&... args) : sheet(std::make_unique<Sheet>(std::forward<Args>(args)...))
  {
  }
  ~SheetRun() { Close(); }
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;

  template <class Page, class... Args> Page& Add(Args&&... args)
  {
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& added = *page;
    added.m_pSheet = sheet.get();
    sheet->AddPage(&added);
    pages.push_back(std::move(page));
    return added;
  }
  void Open()
  {
    sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Close()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
  }
  HWND Button(int id) const { return ::GetDlgItem(sheet->m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowVisible(Button(id)) && ::IsWindowEnabled(Button(id)); }
  void Press(int id)
  {
    RECT r{};
    ::GetClientRect(Button(id), &r);
    dlgtest::Click(Button(id), r.right / 2, r.bottom / 2);
    dlgtest::Pump();
  }
  void Next() { Press(ID_WIZNEXT); }
  void Back() { Press(ID_WIZBACK); }
  void Finish() { Press(ID_WIZFINISH); }
  int Active() const { return sheet->GetActiveIndex(); }
  std::wstring Title() const
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(sheet->m_hWnd, text, 128);
    return text;
  }

  std::unique_ptr<Sheet> sheet;
  std::vector<std::unique_ptr<CPropertyPage>> pages;
};

inline std::wstring TextOf(CWnd& page, UINT id)
{
  wchar_t text[512] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 512);
  return text;
}

inline bool Shown(CWnd& page, UINT id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != 0;
}

} // namespace bladecaltest
