// The settings by which a machine steps between design surfaces by itself: CSurfaceTransitionsParentDlg
// shows them on two pages, "General" (automatic selection and the conditions under which the
// criteria are checked, the check distance) and "Vertical" (selection by elevation and its three
// vertical proximities), and writes them into the caller's record on OK. The record is the
// caller's; the dialogs only point at it. Only the bits named below are ever changed.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"

#include <cstdint>
#include <memory>

struct SurfaceTransitionSettings {
  // Bit 0 automatic surface selection; bits 1 and 7 selection by elevation (both: to the previous
  // or next surface only); bits 3, 4: check while travelling forwards, in reverse; bits 5, 6:
  // while blade control is automatic, manual.
  std::uint32_t flags = 0;
  double dMultipleSurfaceWindow = 0.0; // vertical, metres
  double dCheckDistance = 0.0;         // horizontal, metres
  double dNextProximity = 0.0;         // vertical, metres
  double dPreviousProximity = 0.0;     // vertical, metres
};

namespace surftrans {
constexpr std::uint32_t kAutoSelect = 0x01;
constexpr std::uint32_t kByElevation = 0x82;
constexpr std::uint32_t kForwards = 0x08;
constexpr std::uint32_t kReverse = 0x10;
constexpr std::uint32_t kBladeAuto = 0x20;
constexpr std::uint32_t kBladeManual = 0x40;
// Unset, negative (or not a number) distances are refused.
bool DistanceAccepted(double metres);
} // namespace surftrans

class CSurfaceTransitionsParentDlg;

class CSurfaceTransitionsGeneralDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13222;
  static constexpr UINT kAutoSelect = 332;
  static constexpr UINT kForwards = 327;
  static constexpr UINT kReverse = 306;
  static constexpr UINT kBladeAuto = 307;
  static constexpr UINT kBladeManual = 308;
  static constexpr UINT kCheckLabel = 14869;
  static constexpr UINT kCheckDistance = 433;

  CSurfaceTransitionsGeneralDlg(SurfaceTransitionSettings* settings, CSurfaceTransitionsParentDlg* parent);
  ~CSurfaceTransitionsGeneralDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Checks the page's values and writes them into the record; false after the message.
  bool Commit();

private:
  SurfaceTransitionSettings* m_settings;
  VU21CheckBox m_boxes[5];
  int m_states[5] = {};
  CHorizontalDistanceEdit m_checkDistance;
};

class CSurfaceTransitionsVerticalDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13220;
  static constexpr UINT kModeLabel = 14877;
  static constexpr UINT kMode = 14876;
  static constexpr UINT kWindowLabel = 14871;
  static constexpr UINT kWindow = 14874;
  static constexpr UINT kNextLabel = 14872;
  static constexpr UINT kNext = 434;
  static constexpr UINT kPreviousLabel = 14873;
  static constexpr UINT kPrevious = 435;

  CSurfaceTransitionsVerticalDlg(SurfaceTransitionSettings* settings, CSurfaceTransitionsParentDlg* parent);
  ~CSurfaceTransitionsVerticalDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Checks the page's values and writes them into the record; false after the message. With no
  // entry selected (the record's bits 1 and 7 were one without the other) those bits stay.
  bool Commit();

protected:
  afx_msg void OnSelendokMode();
  DECLARE_MESSAGE_MAP()

private:
  void ShowRows();

  SurfaceTransitionSettings* m_settings;
  VU21ComboBox m_mode;
  CVerticalDistanceEdit m_window;
  CVerticalDistanceEdit m_next;
  CVerticalDistanceEdit m_previous;
  CStatic m_windowLabel;
  CStatic m_nextLabel;
  CStatic m_previousLabel;
};

class CSurfaceTransitionsParentDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13221;
  static constexpr UINT kTabs = 14742;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT IDS_NULL_VALUE = 13713;

  CSurfaceTransitionsParentDlg(SurfaceTransitionSettings* settings, CWnd* parent = nullptr);
  ~CSurfaceTransitionsParentDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CSurfaceTransitionsGeneralDlg* GeneralPage() const { return m_general.get(); }
  CSurfaceTransitionsVerticalDlg* VerticalPage() const { return m_vertical.get(); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  SurfaceTransitionSettings* m_settings;
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CSurfaceTransitionsGeneralDlg> m_general;
  std::unique_ptr<CSurfaceTransitionsVerticalDlg> m_vertical;
};
