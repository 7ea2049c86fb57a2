// CWorkingWindowsDlg: the working windows of a machine controller -- the implement control's
// elevation window and the steering control's window, each with a time-out and an enable
// switch, and the screed's Elev0Vel0 switch. Every edit reaches the controller at once; Cancel
// offers to undo the window and time-out changes (the switches stay as they were set). Either
// interface and the screed may be missing; without a screed the dialog is reduced: no enable
// buttons and no time-outs.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"

class CImplementControlInterface;
class CSteeringControlInterface;
class CScreed;

class CWorkingWindowsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13207;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kElevationEnable = 13144, kSteeringEnable = 13145, kElev0Vel0 = 13146;
  static constexpr UINT kElevationWindow = 13626, kSteeringWindow = 14850;
  static constexpr UINT kElevationTimeout = 14853, kSteeringTimeout = 14852;
  static constexpr UINT kElevationLabel = 14320, kElevationTimeoutLabel = 14848, kElevationUnitLabel = 14854;
  static constexpr UINT kSteeringLabel = 14849, kSteeringTimeoutLabel = 14851, kSteeringUnitLabel = 14856;
  static constexpr UINT kElev0Vel0Label = 14855;

  // Full mode, with the screed (may be null).
  CWorkingWindowsDlg(CImplementControlInterface* implement, CSteeringControlInterface* steering,
                     CScreed* screed, CWnd* parent = nullptr, UINT centreControlId = 0);
  // Reduced mode: no screed.
  CWorkingWindowsDlg(CImplementControlInterface* implement, CSteeringControlInterface* steering,
                     CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CWorkingWindowsDlg() override;

  BOOL OnInitDialog() override;
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonElevationEnable();
  afx_msg void OnButtonSteeringEnable();
  afx_msg void OnButtonElev0Vel0();
  afx_msg void OnChangeEditElevation();
  afx_msg void OnChangeEditElevationTimeout();
  afx_msg void OnChangeEditSteering();
  afx_msg void OnChangeEditSteeringTimeout();
  afx_msg void OnDestroy();

  bool Reduced() const { return m_reduced; }
  // The state buttons, null when not created.
  VU21BitmapButton* ElevationEnableButton() const { return m_elevationEnable; }
  VU21BitmapButton* SteeringEnableButton() const { return m_steeringEnable; }
  VU21BitmapButton* Elev0Vel0Button() const { return m_elev0Vel0; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  VU21BitmapButton* MakeStateButton(UINT id, bool on);
  static void ShowState(VU21BitmapButton* button, bool on);
  void Hide(std::initializer_list<UINT> ids);
  // Asks "Save Changes ?" and restores the saved values on any answer but Yes.
  bool KeepChanges();

  CImplementControlInterface* m_implement;
  CSteeringControlInterface* m_steering;
  CScreed* m_screed;
  bool m_reduced;
  // Set while the dialog writes its own edits, so the writes do not echo to the controller.
  bool m_filling = false;

  double m_savedElevationWindow = 0.1;
  int m_savedElevationTimeout = 0;
  double m_savedSteeringWindow = 0.1;
  int m_savedSteeringTimeout = 0;

  // The values the controllers last had from this dialog.
  double m_shownElevationWindow = 0.1;
  int m_shownElevationTimeout = 0;
  double m_shownSteeringWindow = 0.1;
  int m_shownSteeringTimeout = 0;

  CVerticalDistanceEdit m_elevationWindow, m_steeringWindow;
  CIntegerEdit m_elevationTimeout, m_steeringTimeout;
  VU21BitmapButton* m_elevationEnable = nullptr;
  VU21BitmapButton* m_steeringEnable = nullptr;
  VU21BitmapButton* m_elev0Vel0 = nullptr;
};
