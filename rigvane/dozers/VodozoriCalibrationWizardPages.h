// The four page kinds of the Vodozori calibration wizards (CVodozoriCalibrationWizard):
//
//   class 1 (13029)  a text; may send a command on Next and wait for its result
//   class 2 (13030)  a text and a picture; the same
//   class 3 (13031)  a picture, two points' X, Y, Z measured with a total station, one command
//                    each; Next waits until the controller reports every value
//   class 4 (13032)  a picture, one measured height and its command; the same
//
// A page that waits runs its timer (id index + 69, the wizard's period): class 1 and 2 until the
// awaited result is set, class 3 and 4 until every value matches the controller's, sending the
// first value that does not match again on every tick. Leaving a page stops its timer.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

#include <array>

class CVodozoriCalibrationWizard;

// What every page shares: its place in the sheet, the title and message, the picture, the timer.
class CVodozoriCalibrationPage : public CWizardPage {
public:
  static constexpr UINT kMessage = 14540;
  static constexpr UINT kPicture = 14026;
  static constexpr UINT kProgress = 14065;
  static constexpr UINT kTimerBase = 69;
  static constexpr int kMessagePoints = 17;

  CVodozoriCalibrationPage(UINT templateId, int index, bool final, CString title, CString text, UINT pictureId);
  ~CVodozoriCalibrationPage() override;

  CVodozoriCalibrationWizard* m_pWizard = nullptr;
  int Index() const { return m_index; }
  bool IsFinal() const { return m_final; }
  const CString& Title() const { return m_title; }
  const CString& Text() const { return m_text; }
  UINT PictureId() const { return m_pictureId; }
  bool PictureLoaded() const { return m_picture.Loaded(); }
  UINT_PTR TimerId() const { return kTimerBase + static_cast<UINT_PTR>(m_index); }
  bool TimerRunning() const { return m_timerRunning; }

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardCancel() override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();

protected:
  // One tick of a waiting page.
  virtual void Tick() = 0;
  void StartTimer();
  void StopTimer();
  void Buttons(DWORD flags);
  LRESULT Advance();
  void ShowMessage(const CString& text);

  int m_index;
  bool m_final;
  CString m_title;
  CString m_text;
  UINT m_pictureId;

  DECLARE_MESSAGE_MAP()

private:
  CFont m_messageFont;
  implcal::CCalibrationPicture m_picture;
  bool m_timerRunning = false;
};

// Class 1 and 2: a command sent on Next (value index + 1, clear flag set), a result awaited.
class CVodozoriCalibrationStepPage : public CVodozoriCalibrationPage {
public:
  CVodozoriCalibrationStepPage(UINT templateId, int index, bool final, CString title, CString text, UINT pictureId,
                               int send, int wait);
  ~CVodozoriCalibrationStepPage() override;

  int SendCommand() const { return m_send; }
  int AwaitedCommand() const { return m_wait; }

  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

protected:
  void Tick() override;

private:
  int m_send;
  int m_wait;
};

class CVodozoriCalibration1Dlg : public CVodozoriCalibrationStepPage {
public:
  static constexpr UINT IDD = 13029;
  CVodozoriCalibration1Dlg(int index, bool final, CString title, CString text, int send = -1, int wait = -1);
  ~CVodozoriCalibration1Dlg() override;
};

class CVodozoriCalibration2Dlg : public CVodozoriCalibrationStepPage {
public:
  static constexpr UINT IDD = 13030;
  CVodozoriCalibration2Dlg(int index, CString title, CString text, UINT pictureId, int send = -1, int wait = -1);
  ~CVodozoriCalibration2Dlg() override;
};

// Class 3 and 4: measured values, one command each, sent as they change; Next waits until the
// controller reports every one of them.
class CVodozoriCalibrationMeasurePage : public CVodozoriCalibrationPage {
public:
  CVodozoriCalibrationMeasurePage(UINT templateId, int index, CString title, CString text, UINT pictureId);
  ~CVodozoriCalibrationMeasurePage() override;

  int ProgressCount() const { return m_progressCount; }
  // The number of measured values, their commands and their current values (unset: empty).
  virtual int ValueCount() const = 0;
  virtual int Command(int i) const = 0;
  virtual CDistanceEdit& Edit(int i) = 0;
  virtual UINT EditId(int i) const = 0;
  bool MatchFlag(int i) const { return m_match[static_cast<size_t>(i)]; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  VU21ProgressCtrl m_progress;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void Tick() override;
  // Compares every value with the controller's; true when all match.
  bool CompareAll();
  // The value an edit's current text stands for (unset when empty).
  double Typed(int i);

  void OnValueChange(int i);

  std::array<bool, 6> m_match{};
  // The value each edit last held as far as the controller was told (unset: none).
  std::array<double, 6> m_known{};
  // The values the operator entered on this page (kept over the controller's when it shows again).
  std::array<bool, 6> m_entered{};
  int m_progressCount = 0;
  bool m_filling = false;
};

class CVodozoriCalibration3Dlg : public CVodozoriCalibrationMeasurePage {
public:
  static constexpr UINT IDD = 13031;
  static constexpr UINT kFirstRow = 14401, kSecondRow = 14402;
  static constexpr UINT kHeadingX = 14696, kHeadingY = 14697, kHeadingZ = 14698;
  static constexpr std::array<UINT, 6> kEdits = {13765, 13766, 13767, 13895, 13896, 13897};

  // `firstCommand` is the first point's X; the others follow: Y, Z, then the second point's X, Y, Z.
  CVodozoriCalibration3Dlg(int index, CString title, CString text, UINT pictureId, CString firstRow,
                           CString secondRow, int firstCommand);
  ~CVodozoriCalibration3Dlg() override;

  int ValueCount() const override { return 6; }
  int Command(int i) const override { return m_commands[static_cast<size_t>(i)]; }
  CDistanceEdit& Edit(int i) override { return m_edits[static_cast<size_t>(i)]; }
  UINT EditId(int i) const override { return kEdits[static_cast<size_t>(i)]; }
  const CString& RowLabel(int row) const { return row == 0 ? m_firstRow : m_secondRow; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CString m_firstRow, m_secondRow;
  std::array<int, 6> m_commands{};
  std::array<CHorizontalDistanceEdit, 6> m_edits;
};

class CVodozoriCalibration4Dlg : public CVodozoriCalibrationMeasurePage {
public:
  static constexpr UINT IDD = 13032;
  static constexpr UINT kLabel = 14720;
  static constexpr UINT kValue = 10060;

  CVodozoriCalibration4Dlg(int index, CString title, CString text, UINT pictureId, CString label, int command);
  ~CVodozoriCalibration4Dlg() override;

  int ValueCount() const override { return 1; }
  int Command(int) const override { return m_command; }
  CDistanceEdit& Edit(int) override { return m_edit; }
  UINT EditId(int) const override { return kValue; }
  const CString& Label() const { return m_label; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CString m_label;
  int m_command;
  CVerticalDistanceEdit m_edit;
};
