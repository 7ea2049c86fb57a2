// CSteeringWizardDlg: one step of the guided sequence that ties a steered implement (a paver's
// screed, say) to a road alignment. The step asks one question, offers up to three choices, and
// depending on the choice a road feature of the alignment, an offset and a width. The caller
// sets the texts and which controls show, runs the step, and reads the answers after OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "tessam/controls/RoadFeatureCombo.h"
#include "tessam/road/GeoRoadFeature.h"

#include <cstdint>

class CGeoRoad;

class CSteeringWizardDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13076;
  static constexpr UINT kTitle = 13199, kForward = 13143, kCancel = 13091;
  static constexpr UINT kHeading = 14680, kChoice1 = 14083, kChoice2 = 14082, kChoice3 = 14081;
  static constexpr UINT kFeature = 13292, kOffsetLabel = 14488, kOffset = 13960, kWidthLabel = 14681,
                        kWidth = 13978;

  CSteeringWizardDlg(CGeoRoad* road, geotemp_RoadFeature feature, double offset, CWnd* parent = nullptr,
                     UINT centreControlId = 0);

  BOOL OnInitDialog() override;
  afx_msg void OnRadio1();
  afx_msg void OnRadio2();
  afx_msg void OnRadio3();
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();

  CString m_heading;
  CString m_choice1Text;
  CString m_choice2Text;
  CString m_choice3Text = L"Follows Alignment Feature";
  bool m_bShowChoice1 = true;
  bool m_bShowChoice2 = true;
  bool m_bShowChoice3 = true;
  bool m_bShowFeature = true;
  bool m_bShowOffset = true;
  bool m_bShowWidth = false;
  bool m_bLastStep = false;
  // Choice 1 offers the width instead of the offset; choices 2 and 3 the offset.
  bool m_bChoiceSwitchesFields = false;
  std::uint32_t m_nChoice = 1;
  double m_dOffset;
  double m_dWidth = 2e-308;
  geotemp_RoadFeature m_feature;
  CGeoRoad* m_road;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  void Choose(std::uint32_t choice);
  void Show(UINT id, bool show);
  bool Visible(UINT id);

  CRoadFeatureCombo m_featureCombo;
  CHorizontalDistanceEdit m_offset, m_width;
};
