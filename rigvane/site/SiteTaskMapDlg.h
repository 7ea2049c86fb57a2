// CSiteTaskMapDlg: the map page of the site task dialog: a plan view of the project with the
// picked task's areas drawn over it, centred on the areas (on the project without any) and scaled
// to fit them, with zoom buttons. The view is applied on the page's timer while it is active.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "project/QJ3File.h"
#include "project/planwnd/PlanWndRegion.h"
#include "project/planwnd/QJ3WndB.h"
#include "rigvane/site/TaskRegion.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSiteTaskMainDlg;

class CSiteTaskMapDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13080;
  static constexpr UINT kPlan = 13412;
  static constexpr UINT kZoomIn = 13211;
  static constexpr UINT kZoomOut = 13212;
  static constexpr UINT_PTR kViewTimer = 70;
  static constexpr UINT kViewPeriodMs = 100;
  static constexpr int kRegionLineWidth = 5;
  // The scale of an empty extent, before the margin.
  static constexpr double kEmptyExtentScale = 100.0;
  static constexpr double kMargin = 0.9;
  static constexpr double kZoomStep = 1.5;
  static constexpr double kRotation = 0; // the map is drawn north up
  static constexpr std::uint64_t kDrawFlags = 0x00008000'20020010ull;

  explicit CSiteTaskMapDlg(CSiteTaskMainDlg& dialog);
  ~CSiteTaskMapDlg() override;

  BOOL OnInitDialog() override;
  int OnSetActive() override;
  int OnKillActive() override;

  // ---- Views for tests ----
  double CentreEast() const { return m_centreEast; }
  double CentreNorth() const { return m_centreNorth; }
  double Scale() const { return m_scale; }
  std::uint64_t DrawFlags() const { return kDrawFlags; }
  const std::vector<CPlanWndRegion>& Regions() const { return m_planRegions; }
  CQJ3WndB& Plan() { return m_plan; }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  DECLARE_MESSAGE_MAP()

private:
  void ApplyView();
  // The scale that fits the extents into the plan window with the margin.
  double FittingScale(const SPlaneExtents& extents) const;

  CSiteTaskMainDlg& m_dialog;
  CQJ3WndB m_plan;
  CQJ3File m_project;
  std::vector<CPlanWndRegion> m_planRegions;
  std::vector<CSiteTaskRegion> m_regions;
  double m_centreEast = 0;
  double m_centreNorth = 0;
  double m_scale = 1;
  std::unique_ptr<VU21BitmapButton> m_zoomIn;
  std::unique_ptr<VU21BitmapButton> m_zoomOut;
};
