// CPaverOptionsAdvancedDlg: the small modal dialog the paver options page opens for what has no
// room on the page: steering on cross-track only, and the two CAN settings of an outside paver
// controller that needs them (CAN speed 125 or 250 kbps; 11-bit or 29-bit identifiers). The
// dialog holds no link to the machine file: its caller sets the members before showing it and
// takes them back after OK. Cancel leaves every member as it was set.
#pragma once

#include "pemrin/GenericDlg.h"

class CPaverOptionsAdvancedDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13156;
  static constexpr UINT kCrossTrackOnly = 13285;
  static constexpr UINT kSpeedCaption = 14240;
  static constexpr UINT k125k = 14076;
  static constexpr UINT k250k = 14077;
  static constexpr UINT kIdentifierCaption = 14241;
  static constexpr UINT k11Bit = 14078;
  static constexpr UINT k29Bit = 14079;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  explicit CPaverOptionsAdvancedDlg(CWnd* parent = nullptr);
  ~CPaverOptionsAdvancedDlg() override;

  // ---- Set by the caller before the dialog is shown; after OK the choices made ----
  bool m_crossTrackOnly = false;
  bool m_showCrossTrackCheck = true;
  // Shows the two radio pairs and their captions; hidden, OK answers both settings false.
  bool m_showCANSettings = false;
  bool m_use125k = false;
  bool m_use11bit = false;
  // The wizard sheet's title while the dialog is up (a string id).
  UINT m_titleId = 13265;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

protected:
  DECLARE_MESSAGE_MAP()

private:
  bool Checked(UINT id) const;
};
