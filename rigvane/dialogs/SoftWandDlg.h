// CSoftWandDlg: the soft wand of a steered machine, the virtual wand ahead of (and, on machines
// steering from the rear, behind) the steering point of interest. The caller hands in the four
// distances and reads them back after OK. The rear distances are stored negative (they point
// backwards) and shown positive; with no rear, the rear rows are hidden and come back unchanged.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"

class CSoftWandDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13073;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kPoiLabel = 14530, kPoi = 13847;
  static constexpr UINT kStraightLabel = 14678, kRadiusLabel = 14676;
  static constexpr UINT kRearStraightLabel = 14679, kRearRadiusLabel = 14677;
  static constexpr UINT kStraight = 13942, kRadius = 13941, kRearStraight = 13875, kRearRadius = 13874;

  CSoftWandDlg(CString pointOfInterest, double straight, double radius, double rearStraight,
               double rearRadius, bool noRear, CWnd* parent = nullptr, UINT centreControlId = 0);

  BOOL OnInitDialog() override;

  CString m_pointOfInterest;
  double m_dStraight;
  double m_dRadius;
  double m_dRearStraight; // negative: behind the point
  double m_dRearRadius;   // negative
  bool m_bNoRear;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CHorizontalDistanceEdit m_straight, m_radius, m_rearStraight, m_rearRadius;
};
