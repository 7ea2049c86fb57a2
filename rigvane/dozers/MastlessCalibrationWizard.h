// The mastless dozer's calibration sheet: the sensors on the blade, the body and the frame are
// brought into agreement with what the operator measures with a digital level and a tape, one
// wizard per kind of calibration. The sheet holds the values the pages share (the receiver's
// three yaw offsets, the three pitch distances, the frame slope offset) and the end-of-
// calibration test; the pages follow the conventions of MastlessCalibrationPage.h.
//
//   kind 0  blade wear (the dozer's own menu)      kind 3  blade rotation alignment
//   kind 1  slope of the two blade sensors          kind 4  pitch compensation
//   kind 2  blade sensor alignment                  kind 5  body sensor alignment
//
// Everything runs on the UI thread.
#pragma once

#include "pemrin/V21MessageBox.h"
#include "pemrin/WizardSheet.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CMastlessCalibrationPage;

namespace mastless_cal {

// The unset value of the suite's numbers.
inline constexpr double kUnset = 2e-308;
// The end-of-calibration tolerance: one degree, in radians.
inline constexpr double kOneDegree = 0.017453292519943295;
// The period of the pages' live readings, ms.
inline constexpr unsigned kLivePeriod = 100;
// How long the operator leaves an offset untouched before a page may be left, ms.
inline constexpr unsigned kSettleMs = 10000;

enum Kind : int {
  kBladeWear = 0,
  kSlope = 1,
  kBladeAlignment = 2,
  kBladeRotation = 3,
  kPitchCompensation = 4,
  kBodyAlignment = 5,
};

// The text of a string-table entry.
CString Text(UINT id);

} // namespace mastless_cal

class CMastlessCalibrationWizard : public CWizardSheet {
public:
  // `kind`: 0 to 5; `startValue`: the machine model's reference heading offset (radians), which
  // is also where the body yaw offset starts.
  CMastlessCalibrationWizard(int kind, double startValue);
  ~CMastlessCalibrationWizard() override;
  CMastlessCalibrationWizard(const CMastlessCalibrationWizard&) = delete;
  CMastlessCalibrationWizard& operator=(const CMastlessCalibrationWizard&) = delete;

  // The end-of-calibration test of the page that finishes the sheet: kind 2 passes when the blade
  // yaw offset is at most one degree from zero, kind 5 when the body yaw offset is at most one
  // degree from the reference (an unset offset passes); every other kind passes.
  bool MeetsSpecification() const;

  // Takes a page: a calibration page is linked to this sheet (unless already linked), the help
  // flag is cleared and the page is added after the others. The sheet deletes its pages.
  void AddOwnedPage(std::unique_ptr<CPropertyPage> page);
  CPropertyPage* OwnedPage(int index) const;
  // The calibration page at `index`, or null (another kind of page, or none).
  CMastlessCalibrationPage* CalibrationPage(int index) const;
  int PageTotal() const { return static_cast<int>(m_pages.size()); }
  // Wizard mode, no Apply button, no help: set before the sheet runs.
  void UseWizardFlags();

  // The milliseconds of the pages' settling rule (the system's tick count unless a test set it).
  unsigned TickCount() const;

  // Radians.
  double m_dFrameYawOffset = 0.0;
  double m_dBodyYawOffset;
  double m_dBladeYawOffset = 0.0;
  // Metres, pitch compensation pages 0, 1, 2.
  std::array<double, 3> m_dPitchDistance{mastless_cal::kUnset, mastless_cal::kUnset, mastless_cal::kUnset};
  double m_dFrameSlopeOffset = mastless_cal::kUnset;
  const int m_nKind;
  const double m_dReferenceHeadingOffset;

  // Seams of the pages' clocks: the live-reading period (a test sets it out of reach and sends
  // the ticks itself) and the tick count of the settling rule.
  unsigned m_timerPeriod = mastless_cal::kLivePeriod;
  std::function<unsigned()> m_tickCount;

private:
  std::vector<std::unique_ptr<CPropertyPage>> m_pages;
};

// "Cancel?" under "Automatic Calibration", an OK/Cancel box with the exclamation icon whose
// buttons read "Cancel" (confirms) and "Back". The calibration pages ask it when the sheet's
// Cancel is pressed: a calibration half done is worth a question.
class CMastlessCancelDlg : public VU21MessageBox {
public:
  static constexpr UINT kText = 13635;
  static constexpr UINT kCaption = 14081;
  static constexpr UINT kConfirm = 13239;
  static constexpr UINT kBack = 13130;
  static constexpr UINT kStyle = 0x31; // MB_OKCANCEL | MB_ICONEXCLAMATION

  explicit CMastlessCancelDlg(CWnd* parent = nullptr);
  ~CMastlessCancelDlg() override;

  // Shows the box modally; true when the operator confirmed the cancel.
  static bool Confirmed(CWnd* parent);
};
