// CPowerCurberPage: what both curber controllers' diagnostics pages share -- the eight settings
// loaded when the page opens and handed to the controller as the user types them, and the
// refresh ten times a second (timer 69, killed when the page goes).
#pragma once

#include "dovrel/machine_controllers/PowerCurberPageEdits.h"
#include "pemrin/TabbedDialogs.h"

class CPowerCurberPage : public VU21TabDialog {
public:
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  // Edits (see power_curber_page).
  static constexpr UINT kElevationFront = power_curber_page::kElevationFront;
  static constexpr UINT kTrackLength = power_curber_page::kTrackLength;
  static constexpr UINT kNopzTimeout = power_curber_page::kNopzTimeout;

  CPowerCurberPage(UINT templateId, VU21GenericDlg* owner);
  ~CPowerCurberPage() override;

  BOOL OnInitDialog() override;
  // One refresh, as the timer runs it.
  virtual void Refresh() = 0;

protected:
  // The settings into the edits, and one edit's value to the controller.
  virtual void LoadSettings() = 0;
  virtual void ApplySetting(UINT id) = 0;

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnEditChange(UINT id);
  DECLARE_MESSAGE_MAP()

private:
  bool m_filling = false;
};
