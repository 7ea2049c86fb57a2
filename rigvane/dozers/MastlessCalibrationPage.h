// What every page of the mastless calibration sheet (CMastlessCalibrationWizard) does the same
// way:
//
//   buttons     on activation: Next (index 0), Back and Next, Finish (last at index 0), Back and
//               Finish (last), posted to the sheet
//   navigation  explicit: Next shows index + 1, Back index - 1 (index 0 stays), Finish closes
//               unless the page's test says otherwise; the sheet never moves on by itself
//   live        a window timer, id index + 69, the sheet's period (100 ms), while active
//   "Set"       button 13174 toggles the page's editing: red face and a writable value edit
//               while on, read-only edit while off
//   knob        the knob emulator's count (message 0x8032): each click of difference adds a
//               slope step of one in a thousand to the value being edited, within +-45 degrees
//   picture     the page's bitmap drawn at control 14026 with pure blue transparent
//   settling    an offset page may not be left until 10 s after the last change of its offset
//   "Redo"      a finishing page whose result fails the sheet's test offers to start again
//   Cancel      asks CMastlessCancelDlg
//
// Everything runs on the UI thread.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/calibration/ImplementCalibratePageSupport.h"

#include <climits>

class CGPS;
class CKnobEmuButtonDlg;
class CMastlessCalibrationWizard;
class CSlopeSensor;
class VU21BitmapButton;

// The value edits of the pages. While the operator types, each change of the text is the
// page's input: Typed() reads the text as it stands, without reformatting it under the cursor.
// Percent grade (the slope edits):
class CMastlessSlopeEdit : public CPercentGradeEdit {
public:
  // The value the shown text stands for (unset when empty).
  double Typed();
};

// Decimal degrees with a precision the page chooses (the offset edits show one decimal).
class CMastlessOffsetEdit : public CSignedAngleDegreesEdit {
public:
  void SetPrecision(int decimals) { m_precision = decimals; }
  double Typed();
};

class CMastlessCalibrationPage : public CWizardPage {
public:
  static constexpr UINT kInstruction = 14540;
  static constexpr UINT kPicturePlace = 14026;
  static constexpr UINT kSet = 13174;
  static constexpr UINT kSetText = 13217;          // "Set"
  static constexpr UINT kNotSettled = 14515;       // " Ensure that at least 10 seconds ..."
  static constexpr UINT kNotInSpecification = 14505;
  static constexpr UINT kRedo = 14514;             // "Redo"
  static constexpr UINT kSquareBlade = 14539;      // "Attention: Ensure that the blade is square ..."
  static constexpr UINT_PTR kTimerBase = 69;
  static constexpr int kTextPoints = 17;
  static constexpr int kNoKnobCount = INT_MAX;
  static constexpr COLORREF kEditingFace = RGB(255, 0, 0);
  static constexpr COLORREF kTransparent = RGB(0, 0, 255);

  CMastlessCalibrationPage(UINT templateId, CString title, CString text, UINT bitmapId, int index, bool last,
                           int textPoints = kTextPoints);
  ~CMastlessCalibrationPage() override;

  // Set by the launcher (or by the sheet when the page is added) before the page is added.
  CMastlessCalibrationWizard* m_pWizard = nullptr;

  int Index() const { return m_index; }
  bool IsLast() const { return m_last; }
  const CString& Title() const { return m_title; }
  const CString& Instruction() const { return m_text; }
  UINT BitmapId() const { return m_bitmapId; }
  int TextPoints() const { return m_textPoints; }
  UINT_PTR TimerId() const { return kTimerBase + static_cast<UINT_PTR>(m_index); }
  bool LiveRunning() const { return m_liveRunning; }
  bool Editing() const { return m_editing; }
  int KnobCount() const { return m_knobCount; }
  // The knob emulator while its window lives (null before it is made and once it is gone: the
  // emulator deletes itself with its window, which may go before the page's own).
  CKnobEmuButtonDlg* Knob() const;
  VU21BitmapButton* SetButton() const { return m_pSet; }
  bool PictureLoaded() const { return m_picture.Loaded(); }
  const RECT& PictureRect() const { return m_picture.Rect(); }
  // The tick count of the last change of the page's offset (0: none yet).
  unsigned LastChange() const { return m_lastChange; }

  // The set-wizard-buttons flags of a page (Back 1, Next 2, Finish 4).
  static DWORD WizardButtonsFor(int index, bool last);
  // The point size of an instruction text that must fit its control: 17 up to 300 characters,
  // 12 beyond.
  static int PointsForLength(const CString& text);

  BOOL OnKillActive() override;
  BOOL OnWizardCancel() override;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnSetButton();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);

protected:
  // ---- initialisation ----
  // The sheet's caption from the title, and the instruction text in the dialog font at the
  // page's point size.
  void InitTitleAndText();
  // The picture place (control 14026) and the bitmap; nothing without a bitmap id.
  void InitPicture();
  // The "Set" button over control 13174; `topmost` brings it above the controls it overlaps.
  void CreateSetButton(bool topmost);
  // The vertical knob emulator, with no count remembered yet.
  void CreateKnob();
  static void SetReadOnly(CWnd& edit, bool readOnly);
  // Whether an edit's text differs from `last` (which then takes it): a redisplay that shows the
  // same text again is no change.
  static bool TextChanged(CWnd& edit, CString& last);
  // While the operator types into `edit` (it has the focus), its value follows the text.
  template <class Edit> static void FollowTyping(Edit& edit)
  {
    if (edit.m_hWnd && ::GetFocus() == edit.m_hWnd)
      edit.m_value = edit.Typed();
  }

  // ---- activation and moving ----
  void PostWizardButtons();
  void StartLive();
  void StopLive();
  // One tick of the live readings.
  virtual void OnLiveTick() {}
  // Shows the page at index + 1 and reports the change done.
  LRESULT MoveNext();
  // Shows the page at index - 1, or stays (-1) on the page at index 0.
  LRESULT MoveBack();
  // Makes the first page active again (the "Redo" answer).
  void RestartAtFirst();

  // ---- the "Set" toggle ----
  // Start-of-editing work; false refuses the toggle.
  virtual bool BeginEditing() { return true; }
  virtual void EndEditing() {}
  // The edit the toggle makes writable (null: none).
  virtual CWnd* ValueEdit() { return nullptr; }
  // Reads the controls, flips the editing flag and redisplays.
  void ToggleEditing();
  // The square-blade question before editing starts: false without a receiver or when the
  // operator does not answer OK; on OK the receiver takes the blade's position as square.
  bool ConfirmSquareBlade(CGPS* gps);

  // ---- the knob ----
  // The edit whose value the knob steps (null: none).
  virtual CAngleEdit* KnobEdit() { return nullptr; }
  // Handles one announced count for `edit`: true when the value changed (and was refreshed).
  bool ApplyKnobCount(int count, CAngleEdit* edit);
  void ForgetKnobCount() { m_knobCount = kNoKnobCount; }
  void HideKnob();

  // ---- the settling rule ----
  unsigned Now() const;
  void RecordChange();
  bool Settled() const;
  // False (after the stop message) while the last change is less than 10 s old.
  bool MayLeave();

  // ---- the end-of-calibration test ----
  // After the page stored its result: true when the sheet may close; false after the operator
  // chose "Redo" (the first page is then active again).
  bool FinishWithTest();

  // A sensor's slope, or the unset value when it has none to report.
  static double ReadSlope(CSlopeSensor* sensor);

  int m_index;
  bool m_last;
  CString m_title;
  CString m_text;
  UINT m_bitmapId;
  int m_textPoints;
  bool m_editing = false;

  DECLARE_MESSAGE_MAP()

private:
  CFont m_textFont;
  implcal::CCalibrationPicture m_picture;
  VU21BitmapButton* m_pSet = nullptr;
  CKnobEmuButtonDlg* m_pKnob = nullptr;
  HWND m_knobWindow = nullptr;
  int m_knobCount = kNoKnobCount;
  bool m_liveRunning = false;
  unsigned m_lastChange = 0;
  bool m_changed = false;
};
