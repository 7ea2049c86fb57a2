// CHobriskElevationAdjustDlg: the "Adjust elevation" dialog of a machine that measures its bucket
// with a position sensor and a compass and carries a laser receiver. It edits the position
// sensor's additional elevation offset with the rotary knob (or its on-screen stand-in) or by
// typing, and re-references the sensor's elevation: to the bucket, or to the laser beam at the
// reference point of the current road design. On a complex-slope road the next bucket position
// the owner reports after a zero to the laser becomes a second reference point.
//
// The owner feeds the bucket and laser positions through Update from any thread; the dialog keeps
// them under its lock and refreshes on the user-interface thread. Every other member runs on the
// user-interface thread. Changes go to the sensor at once; Cancel offers to put the offset back.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <atomic>

class CKnobEmuButtonDlg;
class CPositionSensor;
class CTnrCompass;
class VU21BitmapButton;

class CHobriskElevationAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15065;
  enum : UINT {
    kTitle = 15139, kOk = 15074, kCancel = 15020, kHeading = 15405, kElevation = 15495, kExtraOffset = 15521,
    kCompassLabel = 16030, kElevationLabel = 16058, kSetPointLabel = 16061, kSet = 15106, kZero = 15122,
    kZeroBucket = 15151, kZeroLaser = 15154, kZeroCompass = 15152,
  };
  // Posted to the dialog when the owner has new positions (the sensor buttons' update message).
  static constexpr UINT kUpdateMessage = 0x82B2;
  static constexpr int kNoKnobPosition = 2147483647;

  CHobriskElevationAdjustDlg(CPositionSensor* sensor, CTnrCompass* compass, double setPoint, CWnd* parent,
                             UINT centreControlId);
  ~CHobriskElevationAdjustDlg() override;

  // The owner's feed, from any thread: the bucket and laser-receiver positions, whether the laser
  // position is usable, and the elevation set point. Posts the update message to the dialog's
  // window when there is one.
  void Update(CGeoPoint bucket, CGeoPoint laser, bool laserAvailable, double setPoint);
  // The point last zeroed to and the second reference of a complex slope (both with elevation 0
  // where set), and whether the last zero was to the laser; true when either zero was done.
  bool GetReferenceResult(CGeoPoint& first, CGeoPoint& second, bool& toLaser);

  BOOL OnInitDialog() override;

  bool KnobMode() const { return m_bKnobMode; }
  double KnobStep() const { return m_dKnobStep; }
  DWORD LastKnobTime() const { return m_dwLastKnobTime; }
  CKnobEmuButtonDlg* Knob() const { return m_pKnobEmulator; }
  VU21BitmapButton* Button(UINT id) const;
  // Whether the "Set" button shows the highlighted face of the knob mode.
  bool SetHighlighted() const;
  double ShownElevation() const { return m_editElevation.m_value; }
  double ShownOffset() const { return m_editExtraOffset.m_value; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnButtonTitle();
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonSetExtra();
  afx_msg void OnChangeEditExtraOffset();
  afx_msg void OnButtonSetZero();
  afx_msg void OnButtonZeroBucket();
  afx_msg void OnButtonZeroLaser();
  afx_msg void OnButtonZeroCompass();
  afx_msg LRESULT OnRotaryKnobLeft(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnUpdate(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  // Which point a zero re-references the sensor to.
  enum class ZeroTarget { Bucket, Laser };
  void ZeroTo(ZeroTarget target);
  void Refresh();
  // The offset goes to the sensor and is shown; the dialog counts as changed.
  void GiveOffset(double offset);
  void Show(UINT id, bool show);
  void Redisplay(CQuantityEdit& edit);
  void EndControls();

  CBearingEdit m_editHeading;
  CVerticalDistanceEdit m_editElevation;
  CVerticalDistanceEdit m_editExtraOffset;
  CStatic m_labelCompass;
  double m_dSetPoint;
  CPositionSensor* m_pSensor;
  CTnrCompass* m_pCompass;
  double m_dOpeningOffset = 0.0;
  // The lock guards the four points and the laser-available and record-second-reference flags.
  CGeoPoint m_ptBucket;
  CGeoPoint m_ptLaser;
  CGeoPoint m_ptFirstReference;
  CGeoPoint m_ptSecondReference;
  bool m_bZeroedToLaser = false;
  bool m_bZeroedToBucket = false;
  bool m_bLaserAvailable = false;
  bool m_bRecordSecondReference = false;
  bool m_bKnobMode = false;
  double m_dKnobStep = 0.001;
  int m_nLastKnobPosition = kNoKnobPosition;
  DWORD m_dwLastKnobTime = 0;
  std::array<VU21BitmapButton*, 5> m_buttons{};
  CKnobEmuButtonDlg* m_pKnobEmulator = nullptr;
  HWND m_knobWindow = nullptr;
  COLORREF m_normalFace = 0;
  // True while the dialog writes an edit itself: its change notification is not typing.
  bool m_writing = false;
  mutable CCriticalSection m_lock;
  // The dialog's window while it exists, for the owner's thread to post to.
  std::atomic<HWND> m_window{nullptr};
};
