// CDrillTopoPointDetailsDlg ("Position Details"): the drill-hole form of the position details
// dialog. For a point measured at a hole it shows the pattern, the hole and the surface the
// machine navigates to (read-only; empty and typed in without a navigation target), asks whether
// the point is at the top or the bottom of the hole and, for the bottom, its depth. Unlike the
// base dialog its OK neither requires a layer nor collects a description.
//
// The library offers it with its constructor; the drill itself keeps the machine's shared
// position details dialog. UI thread only.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "rigvane/views/TopoPointDetailsDlg.h"

class CDrillTopoPointDetailsDlg : public CTopoPointDetailsDlg {
public:
  static constexpr UINT IDD = 13053;
  static constexpr UINT kLocation = 13336, kPattern = 13829, kHole = 13708, kSurface = 13975, kDepth = 13588,
                        kDepthLabel = 14280, kLocationLabel = 14438, kPatternLabel = 14517,
                        kHoleLabel = 14366, kSurfaceLabel = 14675;
  enum Location : int { kTopOfHole, kBottomOfHole };

  CDrillTopoPointDetailsDlg(CMachine* machine, CWnd* parent, unsigned flags);
  ~CDrillTopoPointDetailsDlg() override;

  // After OK: the location chosen, the depth (GEO_UNSET when empty) and the three texts.
  int m_location = kTopOfHole;
  double m_depth = 2e-308;
  CString m_pattern, m_hole, m_surface;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  virtual void OnSelendokComboLocation();

protected:
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_locationCombo;
  CDescriptionEdit m_patternEdit, m_holeEdit, m_surfaceEdit;
  CVerticalDistanceEdit m_depthEdit;
  CStatic m_depthLabel;
};
