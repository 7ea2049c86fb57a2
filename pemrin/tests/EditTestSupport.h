// Shared fixture of the edit and keypad tests: a dialog on the common base with one edit of each
// kind, a script that drives a modal keypad while its loop runs, typing through the keyboard, and
// the unit system put back after every test.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/LatitudeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/StringEdit.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace edittest {

using dlgtest::Pump;

// A dialog with one edit of each kind, bound by its data exchange.
class CEditsDlg : public VU21GenericDlg {
public:
  CEditsDlg() : VU21GenericDlg(IDD_EDITS) {}

  CHorizontalDistanceEdit hdist;
  CVerticalDistanceEdit vdist;
  CLengthEdit length;
  CLengthEditmm lengthmm;
  CStationingEdit station;
  CAreaEdit area;
  CVolumeEdit volume;
  CRealEdit real;
  CPercentEdit percent;
  CIntegerEdit integer;
  CHorizontalDistanceEdit readOnly; // an edit with the read-only style of its own
  VU21Edit plain;                   // the base used directly
  CBearingEdit bearing;
  CHorizontalAngleEdit hangle;
  CVerticalAngleEdit vangle;
  CCoarseAngleEdit coarse;
  CSignedAngleDegreesEdit signedDegrees;
  CLatitudeEdit latitude;
  CLongitudeEdit longitude;
  CGradeEdit grade;
  CPercentGradeEdit percentGrade;
  CNameEdit name;
  CDescriptionEdit description;

  int okCalls = 0;
  int cancelCalls = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_HorizontalDistanceControl(pDX, IDC_HDIST, hdist);
    DDX_VerticalDistanceControl(pDX, IDC_VDIST, vdist);
    DDX_LengthControl(pDX, IDC_LENGTH, length);
    DDX_LengthControlmm(pDX, IDC_LENGTHMM, lengthmm);
    DDX_StationingControl(pDX, IDC_STATION, station);
    DDX_AreaControl(pDX, IDC_AREA, area);
    DDX_VolumeControl(pDX, IDC_VOLUME, volume);
    DDX_RealControl(pDX, IDC_REAL, real);
    DDX_PercentControl(pDX, IDC_PERCENT, percent);
    DDX_IntegerControl(pDX, IDC_INTEGER, integer);
    DDX_HorizontalDistanceControl(pDX, IDC_READONLY, readOnly);
    plain.BindToDialog(pDX, IDC_PLAIN, CQuantityEdit::kTextLimit);
    if (!pDX->m_bSaveAndValidate)
      plain.Refresh();
    DDX_BearingControl(pDX, IDC_BEARING, bearing);
    DDX_HorizontalAngleControl(pDX, IDC_HANGLE, hangle);
    DDX_VerticalAngleControl(pDX, IDC_VANGLE, vangle);
    DDX_CoarseAngleControl(pDX, IDC_COARSE, coarse);
    DDX_SignedDegreesControl(pDX, IDC_SIGNED, signedDegrees);
    DDX_LatitudeControl(pDX, IDC_LATITUDE, latitude);
    DDX_LongitudeControl(pDX, IDC_LONGITUDE, longitude);
    DDX_GradeControl(pDX, IDC_GRADE, grade);
    DDX_PercentGradeControl(pDX, IDC_PGRADE, percentGrade);
    DDX_NameControl(pDX, IDC_NAMEEDIT, name);
    DDX_DescriptionControl(pDX, IDC_DESCRIPTION, description);
  }
  void OnOK() override { ++okCalls; }
  void OnCancel() override { ++cancelCalls; }
};

// The value of the quantity edit `id` of the dialog (the integer edit's as a double).
inline double& DoubleValue(CEditsDlg& d, int id)
{
  switch (id) {
  case IDC_HDIST:
    return d.hdist.m_value;
  case IDC_VDIST:
    return d.vdist.m_value;
  case IDC_LENGTH:
    return d.length.m_value;
  case IDC_LENGTHMM:
    return d.lengthmm.m_value;
  case IDC_STATION:
    return d.station.m_value;
  case IDC_AREA:
    return d.area.m_value;
  case IDC_VOLUME:
    return d.volume.m_value;
  case IDC_REAL:
    return d.real.m_value;
  case IDC_PERCENT:
    return d.percent.m_value;
  case IDC_READONLY:
    return d.readOnly.m_value;
  case IDC_BEARING:
    return d.bearing.m_value;
  case IDC_HANGLE:
    return d.hangle.m_value;
  case IDC_VANGLE:
    return d.vangle.m_value;
  case IDC_COARSE:
    return d.coarse.m_value;
  case IDC_SIGNED:
    return d.signedDegrees.m_value;
  case IDC_LATITUDE:
    return d.latitude.m_value;
  case IDC_LONGITUDE:
    return d.longitude.m_value;
  case IDC_GRADE:
    return d.grade.m_value;
  case IDC_PGRADE:
    return d.percentGrade.m_value;
  default:
    ADD_FAILURE() << "no double value for control " << id;
    static double none = 0;
    return none;
  }
}

inline double ValueOf(CEditsDlg& d, int id)
{
  return id == IDC_INTEGER ? static_cast<double>(d.integer.m_value) : DoubleValue(d, id);
}

inline void SetValueOf(CEditsDlg& d, int id, double v)
{
  if (id == IDC_INTEGER)
    d.integer.m_value = static_cast<int>(v);
  else
    DoubleValue(d, id) = v;
}

// A stored value against the expected one: unset and whole values exactly, others to 1e-12
// relative.
inline void ExpectValue(double actual, double expected)
{
  if (expected == GEO_UNSET || expected == std::trunc(expected))
    EXPECT_EQ(actual, expected);
  else
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected)));
}

// An angle of degrees, minutes and seconds in radians.
inline double Dms(double d, double m = 0, double s = 0)
{
  const double magnitude = (std::fabs(d) + m / 60 + s / 3600) * 0.017453292519943295;
  return d < 0 ? -magnitude : magnitude;
}

// Units every edit test starts from: metres, square and cubic metres, degrees-minutes-seconds,
// percent grades, 3 decimals.
inline void BaselineUnits(CQuantityUnits& u)
{
  u.SetHorizontalDistance(hdist_Meters);
  u.SetVerticalDistance(vdist_Meters);
  u.SetDistancePrecision(prec_3dp);
  u.SetLength(length_Meters);
  u.SetAngles(angles_DMS);
  u.SetBearings(bearings_DMS);
  u.SetGrade(grade_Percent);
  u.SetGradePrecision(prec_3dp);
  u.SetArea(area_SquareMeters);
  u.SetVolume(volume_CubicMeters);
  u.SetStationing(stationing_Plain);
  u.EnablePopUps(0);
}

using testsupport::ModalScript;

// The window that is up now (a modal keypad while its loop runs).
inline HWND Active()
{
  return ::GetActiveWindow();
}

inline HWND Item(HWND dialog, int id)
{
  return ::GetDlgItem(dialog, id);
}

inline std::wstring Text(HWND hwnd)
{
  std::wstring text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(hwnd))) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring Text(const CWnd& wnd)
{
  return Text(wnd.m_hWnd);
}

// Presses the centre of a window, or `dx` pixels right of it: the input is queued, the running
// loop handles it. (Two quick presses at one point are a double click, which keys with the
// notify style report as such rather than as a second click.)
inline void Press(HWND hwnd, int dx = 0)
{
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const POINT p = dlgtest::Screen(hwnd, r.right / 2 + dx, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

// Presses a key of the keypad that is up.
inline void PressKey(int id, int dx = 0)
{
  Press(Item(Active(), id), dx);
}

// The key and shift state that type `c` on the desktop's keyboard, as the input layer translates
// keys: letters, digits, space and every punctuation key, shifted or not. False for a character
// no key gives.
inline bool KeyOfChar(wchar_t c, int& vk, bool& shift)
{
  static const int keys[] = {VK_SPACE,     VK_OEM_1,      VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD,
                             VK_OEM_2,     VK_OEM_3,      VK_OEM_4,    VK_OEM_5,     VK_OEM_6,     VK_OEM_7};
  auto gives = [&](int key) {
    for (const bool shifted : {false, true})
      if (platform::gui::CharOfKey(key, shifted, false, false) == c) {
        vk = key;
        shift = shifted;
        return true;
      }
    return false;
  };
  for (int key = '0'; key <= '9'; ++key)
    if (gives(key))
      return true;
  for (int key = 'A'; key <= 'Z'; ++key)
    if (gives(key))
      return true;
  for (int key : keys)
    if (gives(key))
      return true;
  return false;
}

// Queues the key presses that type `text` into the window with the focus (capitals and shifted
// punctuation with shift), so that any path of the machine's temporary folder can be typed.
inline void QueueText(const std::wstring& text)
{
  using platform::gui::InjectKey;
  using platform::gui::InjectKeyPress;
  for (wchar_t c : text) {
    int vk = 0;
    bool shift = false;
    if (!KeyOfChar(c, vk, shift)) {
      ADD_FAILURE() << "no key types " << static_cast<int>(c);
      continue;
    }
    if (shift)
      InjectKey(VK_SHIFT, true);
    InjectKeyPress(vk);
    if (shift)
      InjectKey(VK_SHIFT, false);
  }
}

// Types into the window with the focus and lets the dialog handle it.
inline void Type(const std::wstring& text)
{
  QueueText(text);
  Pump();
}

// The point of a window's caption close box, in screen coordinates.
inline POINT CloseBox(HWND hwnd)
{
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  for (int y = r.top; y < r.top + 40; ++y)
    for (int x = r.right - 1; x > r.right - 60; --x)
      if (::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
        return POINT{x - 3, y + 3};
  return POINT{-1, -1};
}

// How many pixels of a window's client area are dark (text drawn in black rather than grey).
inline int DarkPixels(HWND hwnd)
{
  platform::gui::ComposeScreen();
  RECT r{};
  ::GetClientRect(hwnd, &r);
  HDC screen = ::GetDC(nullptr);
  int dark = 0;
  for (int y = 2; y < r.bottom - 2; ++y)
    for (int x = 2; x < r.right - 2; ++x) {
      const POINT p = dlgtest::Screen(hwnd, x, y);
      const COLORREF c = ::GetPixel(screen, p.x, p.y);
      dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 60;
    }
  ::ReleaseDC(nullptr, screen);
  return dark;
}

class EditFixture : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_units.emplace();
    BaselineUnits(Units());
  }
  void TearDown() override
  {
    m_script.Stop();
    dlgtest::DestroyDialogs(m_edits);
    Pump();
    m_units.reset();
    DialogFixture::TearDown();
  }

  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }

  // The edit dialog, shown and active, its edits loaded from the values already set.
  CEditsDlg* OpenEdits(const std::function<void(CEditsDlg&)>& before = {})
  {
    auto* d = new CEditsDlg;
    m_edits.push_back(d);
    if (before)
      before(*d);
    if (!d->Create()) {
      ADD_FAILURE() << "the edit dialog was not created";
      return d;
    }
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    // No edit starts with the focus (the dialog gives it to its first control).
    d->GetDlgItem(IDC_OTHER)->SetFocus();
    Pump();
    return d;
  }

  // Clicks a control (the click goes through the window manager and is handled). Successive
  // clicks land a few pixels apart, so that no two make a double click.
  static void ClickOn(const CWnd& control)
  {
    static bool right = false;
    right = !right;
    RECT r{};
    ::GetClientRect(control.m_hWnd, &r);
    dlgtest::Click(control.m_hWnd, r.right / 2 + (right ? 6 : -6), r.bottom / 2);
  }
  static void Tab() { dlgtest::Key(VK_TAB); }
  static bool HasFocus(const CWnd& control) { return ::GetFocus() == control.m_hWnd; }

  ModalScript m_script;
  std::vector<CEditsDlg*> m_edits;

private:
  std::optional<dlgtest::KeptUnits> m_units;
};

} // namespace edittest
