// Shared fixture of the combo box, check box, radio button, unit combo and small-base tests: a
// dialog on the common base holding one of each, bound by its data exchange, on the headless
// screen; the unit system and the device model put back after every test.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/UnitCombos.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <functional>
#include <optional>
#include <vector>

namespace controlstest {

using dlgtest::Pump;

class CControlsDlg : public dlgtest::CHookedDlg<CControlsDlg> {
public:
  CControlsDlg() : CHookedDlg(IDD_CONTROLS) {}

  VU21ComboBox combo;
  VU21ComboBox ownerCombo;
  VU21ComboBoxEx exCombo;
  VU21CheckBox check;
  VU21RadioButton left;
  VU21RadioButton right;
  VU21ProgressCtrl progress;
  CBearingUnitsCombo bearingUnits;
  CAreaUnitsCombo areaUnits;
  CAngleUnitsCombo angleUnits;
  CDistancePrecisionCombo precision;
  CHorizontalDistanceUnitsCombo distanceUnits; // never initialised
  int checked = 0;
  int radio = -1;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_V21ComboControl(pDX, IDC_COMBO, combo);
    DDX_V21ComboControl(pDX, IDC_COMBO_OWNER, ownerCombo);
    DDX_V21ComboControl(pDX, IDC_COMBO_EX, exCombo);
    DDX_V21CheckBoxControl(pDX, IDC_CHECK, check);
    DDX_V21RadioButtonControl(pDX, IDC_RADIO1, left);
    DDX_V21RadioButtonControl(pDX, IDC_RADIO2, right);
    DDX_Control(pDX, IDC_PROGRESS, progress);
    DDX_BearingUnitsControl(pDX, IDC_UNITS_BEARING, bearingUnits);
    DDX_AreaUnitsControl(pDX, IDC_UNITS_AREA, areaUnits);
    DDX_AngleUnitsControl(pDX, IDC_UNITS_ANGLE, angleUnits);
    DDX_DistancePrecisionControl(pDX, IDC_UNITS_PRECISION, precision);
    DDX_HorizontalDistanceUnitsControl(pDX, IDC_UNITS_HDIST, distanceUnits);
    DDX_Check(pDX, IDC_CHECK, checked);
    DDX_Radio(pDX, IDC_RADIO1, radio);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

inline std::wstring Text(HWND hwnd)
{
  wchar_t buffer[256] = {};
  ::GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// Client pixels of windows read from one composition of the screen.
class ScreenReader {
public:
  ScreenReader()
  {
    platform::gui::ComposeScreen();
    m_dc = ::GetDC(nullptr);
  }
  ~ScreenReader() { ::ReleaseDC(nullptr, m_dc); }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;
  COLORREF At(HWND hwnd, int x, int y) const
  {
    const POINT p = dlgtest::Screen(hwnd, x, y);
    return ::GetPixel(m_dc, p.x, p.y);
  }

private:
  HDC m_dc;
};

// Presses the centre of a window (or `dx` pixels right of it) and lets the dialog handle it.
inline void ClickCentre(HWND hwnd, int dx = 0)
{
  RECT r{};
  ::GetClientRect(hwnd, &r);
  dlgtest::Click(hwnd, r.right / 2 + dx, r.bottom / 2);
}

class ControlsFixture : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_units.emplace();
  }
  void TearDown() override
  {
    dlgtest::DestroyDialogs(m_controls);
    Pump();
    m_units.reset();
    DialogFixture::TearDown();
  }

  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }

  CControlsDlg* OpenControls(const std::function<void(CControlsDlg&)>& onInit = {})
  {
    auto* d = new CControlsDlg;
    m_controls.push_back(d);
    d->onInit = onInit;
    if (!d->Create()) {
      ADD_FAILURE() << "the controls dialog was not created";
      return d;
    }
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    Pump();
    return d;
  }

  std::vector<CControlsDlg*> m_controls;

private:
  std::optional<dlgtest::KeptUnits> m_units;
};

} // namespace controlstest
