// CAsphaltSteeringOptionsDlg ("Steer Indication"): which features of the current alignment the
// asphalt screed's left edge, right edge and centre follow and at which offsets, with the soft
// wand, the steering transitions, a steering wizard that works the three out from a fixed or a
// variable screed width, and "Match", which takes the offsets from where the screed stands now.
//
// It edits the asphalt table (the edges' features and offsets) and the propulsion (the centre's
// feature and additional steer offset, the soft wand, the transitions and the direction
// override) when OK is pressed; the transitions are written as soon as their own dialog's OK is
// pressed. The table's edge offsets are shown and stored negated while the machine heads
// against the alignment; the centre offset never is.
//
// The results are written on the user-interface thread while the machine's event thread reads
// them: the owner gives the lock its event processing holds (SetResultLock), and every write
// into the table or the propulsion is made under it.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "tessam/controls/RoadFeatureCombo.h"
#include "tessam/road/GeoRoadFeature.h"

#include <array>

class CAsphaltTable;
class CCriticalSection;
class CGeoRoad;
class CPropulsion;
class VU21BitmapButton;

class CAsphaltSteeringOptionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13005;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kAlignment = 13470, kAlignmentLabel = 13003;
  static constexpr UINT kCentreFeature = 13395, kLeftFeature = 13396, kRightFeature = 13397;
  static constexpr UINT kCentreFeatureLabel = 13217, kLeftFeatureLabel = 14747, kRightFeatureLabel = 14748;
  static constexpr UINT kCentreOffset = 13960, kLeftOffset = 13962, kRightOffset = 13963;
  static constexpr UINT kCentreOffsetLabel = 14661, kLeftOffsetLabel = 14663, kRightOffsetLabel = 14096;
  static constexpr UINT kSteerOffsetLabel = 14659, kAheadLabel = 14130;
  static constexpr UINT kOverride = 13348, kOverrideLabel = 14514;
  static constexpr UINT kSoftWand = 13186, kTransitions = 13201, kWizard = 13189, kMatch = 13134;

  // The asphalt paver passes 0 and no parent.
  CAsphaltSteeringOptionsDlg(CAsphaltTable* table, CPropulsion* propulsion, double unused,
                             CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CAsphaltSteeringOptionsDlg() override;

  // The lock held while the results go into the table and the propulsion (none: unlocked).
  void SetResultLock(CCriticalSection* lock) { m_resultLock = lock; }
  // The centre offset or the centre feature differs from what the dialog opened with.
  bool SettingsChanged() const;

  BOOL OnInitDialog() override;

  // The three offset edits' values (metres; the edges' as shown, so negated while the machine
  // heads against the alignment): preset by the owner, overwritten when the dialog opens, read
  // by the owner after OK.
  double m_dCentreSteerOffset = 0.0;
  double m_dLeftSteerOffset = 0.0;
  double m_dRightSteerOffset = 0.0;
  // The four soft-wand values the dialog edits: front straight, front radius, rear straight, rear
  // radius (metres); they reach the propulsion on OK.
  std::array<double, 4> m_softWand{};
  // Steering settings the dialog never changes; the owner copies them after OK.
  double m_dSteeringPointOffset = 0.0;
  double m_dExtents = 3.0;
  double m_dFirstSteeringZone = 1.0;
  double m_dSecondSteeringZone = 2.0;
  int m_nSteeringFlags = 1;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSoftWandButton();
  afx_msg void OnTransitionsButton();
  afx_msg void OnWizardButton();
  afx_msg void OnMatchButton();
  DECLARE_MESSAGE_MAP()

private:
  // Stored edge offsets are shown negated (and the shown ones stored negated) while the
  // machine heads against the alignment.
  double Sided(double offset) const;
  void SetLabels();
  void ShowOffsets();
  // The features chosen in the three combos; false where a combo has no selection.
  bool Chosen(CRoadFeatureCombo& combo, geotemp_RoadFeature& feature);
  void Select(CRoadFeatureCombo& combo, const geotemp_RoadFeature& feature);
  // The wizard's two ways; false when a page was cancelled.
  bool FixedWidthWizard(CGeoRoad* road, const geotemp_RoadFeature& centre, double l, double c, double r);
  bool VariableWidthWizard(CGeoRoad* road, const geotemp_RoadFeature& left, const geotemp_RoadFeature& centre,
                           const geotemp_RoadFeature& right, double l, double c, double r);

  CAsphaltTable* m_table;
  CPropulsion* m_propulsion;
  CCriticalSection* m_resultLock = nullptr;
  double m_startCentreOffset = 0.0, m_endCentreOffset = 0.0;
  int m_startCentreFeature = -1, m_endCentreFeature = -1;
  CRoadFeatureCombo m_centreCombo, m_leftCombo, m_rightCombo;
  CComboBox m_overrideCombo;
  CHorizontalDistanceEdit m_centreEdit, m_leftEdit, m_rightEdit;
  std::array<VU21BitmapButton*, 4> m_buttons{};
};
