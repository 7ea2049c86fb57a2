// The Vodozori dozer's calibration wizards. The maker's controller calibrates itself: these
// sheets only lead the operator through the preparation, pass measured values to the controller
// as numbered calibration commands through the GNSS receiver, and wait for the controller's
// stored result of a command before moving on.
//
//   CVodozoriCalibrationWizard   the sheet: the receiver, the value lookup (first result seen for
//                                each command kept, so that the controller can be put back as it
//                                was), the send, the end of the menu request
//   CVodozoriCancelDlg           the operator's confirmation of a cancel
//   MakeVodozoriCalStepA/B       the two wizards of the dozer's calibration menu
//
// The pages are in VodozoriCalibrationWizardPages.h. Everything runs on the UI thread; the
// receiver's results come in on its reader thread and are read through CGPS's locked getters.
#pragma once

#include "pemrin/V21MessageBox.h"
#include "pemrin/WizardSheet.h"

#include <map>
#include <memory>
#include <vector>

class CGPS;
class CVodozoriCalibrationPage;

namespace vodozori_cal {

// The unset value of a lookup without an answer.
inline constexpr double kUnset = 2e-308;
// A measured value matches the controller's when they differ by less than this (a difference of
// this much or more does not match).
inline constexpr double kMatchTolerance = 0.001;
// The page timers' period, ms.
inline constexpr unsigned kTickPeriod = 100;

// Strict match test of a measured value against the controller's: the tolerance less a hair
// for the binary representation, so that two values a thousandth apart never match.
bool Matches(double measured, double reported);

// The text of a string-table entry.
CString Text(UINT id);

// The commands of "Machine Cal Step B"'s coordinate pages and of the grouser heights.
inline constexpr int kCommandEnd = 0;
inline constexpr int kGrouserHeightA = 17;
inline constexpr int kGrouserHeightB = 65;

} // namespace vodozori_cal

class CVodozoriCalibrationWizard : public CWizardSheet {
public:
  explicit CVodozoriCalibrationWizard(CGPS* gps = nullptr);
  ~CVodozoriCalibrationWizard() override;
  CVodozoriCalibrationWizard(const CVodozoriCalibrationWizard&) = delete;
  CVodozoriCalibrationWizard& operator=(const CVodozoriCalibrationWizard&) = delete;

  // The controller's result for `command`, or the unset value without a receiver or a result.
  // The first result seen for a command is kept in the map (never overwritten).
  double Value(int command);
  // Sends one calibration command; false without a receiver or when it cannot take commands.
  bool Send(int command, double value, bool clear);
  // The end of the menu request that opened the wizard: unless it ended with 1 (OK), every first
  // value seen is sent back, restoring what the controller held; then command 0 in every case.
  void EndMenuRequest(int result);

  // Takes a page: linked to this sheet, its help flag cleared, added after the others.
  void AddOwnedPage(std::unique_ptr<CVodozoriCalibrationPage> page);
  CVodozoriCalibrationPage* Page(int index) const;
  int PageTotal() const { return static_cast<int>(m_pages.size()); }

  CGPS* Receiver() const { return m_pGPS; }
  const std::map<int, double>& FirstValues() const { return m_firstValues; }

  // The page timers' period; a test sets it out of reach and sends the ticks itself.
  unsigned m_timerPeriod = vodozori_cal::kTickPeriod;

private:
  CGPS* m_pGPS = nullptr;
  std::map<int, double> m_firstValues;
  std::vector<std::unique_ptr<CVodozoriCalibrationPage>> m_pages;
};

// "If 'Cancel' selected, calibration process is canceled and all inputs lost." under
// "Automatic Calibration", an OK/Cancel box with the exclamation icon whose buttons read
// "Cancel" (confirms) and "Back".
class CVodozoriCancelDlg : public VU21MessageBox {
public:
  static constexpr UINT kText = 13333;
  static constexpr UINT kCaption = 14081;
  static constexpr UINT kConfirm = 13239;
  static constexpr UINT kBack = 13130;
  static constexpr UINT kStyle = 49; // MB_OKCANCEL | MB_ICONEXCLAMATION

  explicit CVodozoriCancelDlg(CWnd* parent = nullptr);
  ~CVodozoriCancelDlg() override;

  // Shows the box modally; true when the operator confirmed the cancel.
  static bool Confirmed(CWnd* parent);
};

// "Machine Cal Step A" and "Machine Cal Step B" for a controller reporting `bladeType`, on
// `gps` (null when the dozer's GPS sensor is not a receiver of this kind).
std::unique_ptr<CVodozoriCalibrationWizard> MakeVodozoriCalStepA(CGPS* gps, int bladeType);
std::unique_ptr<CVodozoriCalibrationWizard> MakeVodozoriCalStepB(CGPS* gps, int bladeType);
