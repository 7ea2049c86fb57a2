// The pitch compensation pages of the mastless calibration sheet. The operator raises the blade
// and measures the distance from the middle of the cutting edge to the surface with the blade
// square, rotated fully clockwise and rotated fully counter-clockwise, on three
// CMastlessPitchCompensationDlg pages (indices 0, 1, 2: the sheet's pitch distances 1, 2, 3).
// CMastlessPitchCompCompletedDlg compares them: when every two agree to within 1 cm (strictly
// less), the blade-rotation offsets the receiver computed are not needed and are cleared;
// otherwise they stay.
//
// In automatic mode (the calibration dialog's) the completed page offers only Finish, which
// clears without asking when compensation is not needed; otherwise the operator answers "Yes" or
// "No" to the page's recommendation and confirms a clearing.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "rigvane/dozers/MastlessCalibrationPage.h"

#include <array>
#include <optional>

class CGPS;
class VU21BitmapButton;

class CMastlessPitchCompensationDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13223;
  static constexpr UINT kDistance = 13459;
  static constexpr UINT kLabel = 14128;
  static constexpr UINT kUp = 13202;
  static constexpr UINT kDown = 13104;
  static constexpr UINT kLabelText = 13817; // "Distance to Surface"
  static constexpr UINT kNullValue = 13713; // "Null value not allowed"
  static constexpr int kTextPoints = 14;
  // One press of an arrow, metres.
  static constexpr double kStep = 0.01;

  // `secondText` is kept and not shown.
  CMastlessPitchCompensationDlg(CString title, CString text, CString secondText, UINT bitmapId, int index, bool last);
  ~CMastlessPitchCompensationDlg() override;

  const CString& SecondText() const { return m_strSecondText; }
  VU21BitmapButton* UpButton() const { return m_pUp; }
  VU21BitmapButton* DownButton() const { return m_pDown; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  CVerticalDistanceEdit m_distance;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Adds `delta` to the distance (an empty one counts as 0) and shows it.
  void Step(double delta);
  // The sheet's pitch distance of this page (null without a sheet or for another index).
  double* SheetDistance();
  void DeleteArrows();

  CString m_strSecondText;
  VU21BitmapButton* m_pUp = nullptr;
  VU21BitmapButton* m_pDown = nullptr;
};

class CMastlessPitchCompCompletedDlg : public CMastlessCalibrationPage {
public:
  static constexpr UINT IDD = 13224;
  static constexpr UINT kYes = 13202;
  static constexpr UINT kNo = 13104;
  static constexpr UINT kYesText = 14400;
  static constexpr UINT kNoText = 14401;
  static constexpr UINT kCaption = 14316;       // "Pitch Compensation"
  static constexpr UINT kClearQuestion = 14404; // "Warning: Pitch compensation will be cleared. ..."
  static constexpr UINT kClearStyle = 36;       // MB_YESNO | MB_ICONQUESTION
  // The result texts: compensation not necessary or necessary, in automatic mode or not.
  static constexpr UINT kNotNecessaryAutomatic = 14507;
  static constexpr UINT kNecessaryAutomatic = 14506;
  static constexpr UINT kNotNecessary = 14314;
  static constexpr UINT kNecessary = 13819;
  // Distances that differ by this much or more call for compensation, metres.
  static constexpr double kAgreement = 0.01;
  static const wchar_t* const kTitle;

  CMastlessPitchCompCompletedDlg(CGPS* receiver, int index, bool last);
  ~CMastlessPitchCompCompletedDlg() override;

  // Whether the three distances call for compensation: null when one of them is missing, else
  // true unless every two differ by less than 1 cm.
  static std::optional<bool> NeededFor(const std::array<double, 3>& distances);

  CGPS* Receiver() const { return m_pGPS; }
  bool CompensationNeeded() const { return m_bCompensationNeeded; }
  VU21BitmapButton* YesButton() const { return m_pYes; }
  VU21BitmapButton* NoButton() const { return m_pNo; }
  // The set-wizard-buttons flags the page posts.
  DWORD WizardButtons() const;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  // Set by the launcher before the page is added: the decision is the page's, Finish carries it
  // out, and "Yes" and "No" never appear.
  bool m_bAutomatic = false;

protected:
  afx_msg void OnYes();
  afx_msg void OnNo();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The operator confirms, then the receiver's offsets 1 to 4 are cleared.
  void ConfirmAndClear();
  void Decide();
  void DeleteAnswers();

  CGPS* m_pGPS;
  bool m_bCompensationNeeded = true;
  VU21BitmapButton* m_pYes = nullptr;
  VU21BitmapButton* m_pNo = nullptr;
};
