// CLPSHandoverTSRuleDlg: the "Rules" tab of the long-range Bluetooth hand-over dialog. It edits
// the hand-over rules: the horizontal and elevation tolerances the side pages judge the two
// instruments' differences by, the hand-over elevation mode ("Transition" or "Hold and Apply")
// and the prism separation tolerance (edited and handed back, judged by no page here).
//
// The owner writes the four values right after construction, reads the current ones on every
// tick of its poll timer (a typed value counts at once, without OK) and reads them back on OK.
//
// UI thread only.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/GdiObject.h"

#include <array>

class CLPSHandoverTSRuleDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13206;
  static constexpr UINT kHorizontal = 13709;
  static constexpr UINT kElevation = 13626;
  static constexpr UINT kMode = 14840;
  static constexpr UINT kPrismSeparation = 13710;
  static constexpr UINT kElevationLabel = 14320;
  static constexpr UINT kHorizontalLabel = 14367;
  static constexpr UINT kModeLabel = 14368;
  static constexpr UINT kPrismSeparationLabel = 14369;
  static constexpr double kDefaultTolerance = 0.01;

  explicit CLPSHandoverTSRuleDlg(VU21GenericDlg* parent);
  ~CLPSHandoverTSRuleDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Metres; the mode is true for "Transition", false for "Hold and Apply".
  double m_elevationTolerance = kDefaultTolerance;
  double m_horizontalTolerance = kDefaultTolerance;
  bool m_transitionMode = true;
  double m_prismSeparationTolerance = kDefaultTolerance;

  CHorizontalDistanceEdit& HorizontalEdit() { return m_horizontal; }
  CVerticalDistanceEdit& ElevationEdit() { return m_elevation; }
  CHorizontalDistanceEdit& PrismSeparationEdit() { return m_prismSeparation; }
  VU21ComboBox& Mode() { return m_mode; }

protected:
  afx_msg void OnHorizontalChange();
  afx_msg void OnElevationChange();
  afx_msg void OnPrismSeparationChange();
  afx_msg void OnModeChange();
  DECLARE_MESSAGE_MAP()

private:
  // The value the field's text reads as now (the empty value for an empty text); `tolerance`
  // while the text is what the field shows for it.
  static double Typed(CHorizontalDistanceEdit& edit, double tolerance);
  static double Typed(CVerticalDistanceEdit& edit, double tolerance);
  void ShowValues();

  CHorizontalDistanceEdit m_horizontal;
  CVerticalDistanceEdit m_elevation;
  VU21ComboBox m_mode;
  CHorizontalDistanceEdit m_prismSeparation;
  std::array<CStatic, 4> m_labels;
  // Set while the page writes the fields itself, so that their change notices are not read back.
  bool m_showing = false;
};
