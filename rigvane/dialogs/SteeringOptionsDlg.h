// CSteeringOptionsDlg: how a machine's propulsion steers along the site's current alignment --
// the steering point of interest, the alignment feature followed, an additional steer offset, the
// steer offset ahead, the soft wand, the heading override and the transitions. It opens the soft
// wand, transition and steering gains dialogs. The owner adds the implement's points of interest
// before showing it and afterwards asks whether anything it cares about changed.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "tessam/controls/RoadFeatureCombo.h"

#include <array>
#include <vector>

class CImplement;
class CPropulsion;
class VU21BitmapButton;

class CSteeringOptionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13074;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kAlignment = 13470, kPointOfInterest = 13398, kFeature = 13394;
  static constexpr UINT kAdditionalOffset = 13960, kOffsetAhead = 13961, kOffsetAheadLabel = 14660;
  static constexpr UINT kOverride = 13348, kOverrideLabel = 14514;
  static constexpr UINT kSoftWand = 13186, kTransitions = 13201, kMatch = 13142, kGain = 13116;

  struct PointOfInterest {
    CString name;
    CString key;
    CString text;
    std::array<double, 3> values{};
  };

  CSteeringOptionsDlg(CImplement* implement, CPropulsion* propulsion, bool softWand, CWnd* parent = nullptr,
                      UINT centreControlId = 0);
  ~CSteeringOptionsDlg() override;

  void AddPointOfInterest(const PointOfInterest& poi, bool selected = false);
  void ClearPointsOfInterest();
  // One point after another from the first (restart: true); false when there are no more.
  bool NextPointOfInterest(PointOfInterest& poi, bool& selected, bool restart = false);
  // Whether the additional steer offset, the feature or the selected point differ from the start.
  bool Changed() const;

  BOOL OnInitDialog() override;

  double m_dFixedHeading = 0.0;
  std::array<double, 4> m_softWand{}; // straight, in radius, rear straight, rear in radius

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnOverride();
  afx_msg void OnPointOfInterest();
  afx_msg void OnSoftWandButton();
  afx_msg void OnTransitionsButton();
  afx_msg void OnGainButton();
  afx_msg void OnMatchButton();
  DECLARE_MESSAGE_MAP()

private:
  CString Entry(const PointOfInterest& poi) const;
  void Show(UINT id, bool show);
  bool FirstIsFixedHeading();

  CImplement* m_implement;
  CPropulsion* m_propulsion;
  bool m_bSoftWand;
  std::vector<PointOfInterest> m_points;
  size_t m_nextPoint = 0;
  CString m_selectedName, m_selectedKey;
  CString m_startName, m_startKey;
  double m_startOffset = 0.0, m_endOffset = 0.0;
  int m_startFeature = -1, m_endFeature = -1;
  CRoadFeatureCombo m_featureCombo;
  CComboBox m_poiCombo, m_overrideCombo;
  CHorizontalDistanceEdit m_additional, m_ahead;
  std::array<VU21BitmapButton*, 4> m_buttons{};
};
