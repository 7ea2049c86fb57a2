// CPositionCheckDlg: checks a machine's live position at one of its points of interest against a
// reference (the design surface, the current alignment, a control point, a design point or a typed
// elevation), corrects the elevation by the primary sensor's elevation bias so that it matches
// ("Match", or a bias typed; at most 0.06 m either way) and saves the position as a design-file
// point. The position follows the sensor five times a second until "Measure..." takes a static
// observation; choosing a point of interest again resumes the live refresh.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "project/ControlPointCombo.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cstdint>
#include <vector>

class CMachine;
class CPositionSensor;
class CQJ3File;

class CPositionCheckDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13071;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kSave = 13091;
  static constexpr UINT kMeasure = 13135;
  static constexpr UINT kMatch = 13134;
  static constexpr UINT kPointPick = 234;
  static constexpr UINT kPoints = 13362;
  static constexpr UINT kFirst = 14018, kSecond = 14019, kZ = 14020, kCoordinates = 13567;
  static constexpr UINT kFirstLabel = 14738, kSecondLabel = 14739, kZLabel = 14740;
  static constexpr UINT kBias = 14021, kBiasLabel = 14741;
  static constexpr UINT kTabs = 14879;
  static constexpr UINT kCutLabel = 14275, kCut = 13582;
  static constexpr UINT kStationLabel = 14136, kStation = 13955;
  static constexpr UINT kOffsetLabel = 14135, kOffset = 13556;
  static constexpr UINT kControlLabel = 14531, kControl = 13363;
  static constexpr UINT kDesignPointLabel = 14137;
  static constexpr UINT kKnownLabel = 14387, kKnown = 13738;
  static constexpr UINT kDelta1Label = 14742, kDelta2Label = 14743, kDeltaZLabel = 14744;
  static constexpr UINT kDelta1 = 14022, kDelta2 = 14023, kDeltaZ = 14024;
  // The point-of-interest kind of the position check.
  static constexpr int kPointType = 2;
  // The largest elevation bias either way (metres).
  static constexpr double kBiasLimit = 0.06;
  // Flags and kind of a saved point.
  static constexpr std::uint32_t kSavedPointFlags = 9;
  static constexpr std::uint8_t kSavedPointKind = 6;

  enum Tab : int { kTabSurface = 0, kTabAlignment = 1, kTabControl = 2, kTabPoints = 3, kTabElevation = 4 };

  CPositionCheckDlg(CMachine* machine, CWnd* parent = nullptr, UINT templateId = IDD);
  ~CPositionCheckDlg() override;

  BOOL OnInitDialog() override;

  // Recomputes every shown value from the current point.
  void DisplayData();
  // Passes an adjustment within ±limit; an unset one or one beyond shows its message and fails.
  bool ValidateAdjustment(double adjustment, double limit);

  // The live refresh period; tests set one that never fires and send the ticks themselves.
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  bool Live() const { return m_bLive; }
  int CurrentTab() const;
  CGeoPoint CurrentPoint() const { return m_current; }
  double Cut() const { return m_cut.m_value; }
  double Bias() const { return m_bias.m_value; }
  double DeltaZ() const { return m_deltaZ.m_value; }
  double Station() const { return m_station.m_value; }
  double Offset() const { return m_offset.m_value; }
  const CString& CutLabelText() const { return m_cutLabelText; }
  // The design point chosen (layer 0xFFFF and index -1: none).
  void ChooseDesignPoint(std::uint16_t layer, int index);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSelendokComboPOIs();
  afx_msg void OnSelchangingTabReference(NMHDR* header, LRESULT* result);
  afx_msg void OnSelchangeTabReference(NMHDR* header, LRESULT* result);
  afx_msg void OnButtonMatch();
  afx_msg void OnEnChangeEditZAdjust();
  afx_msg void OnButtonPointList();
  afx_msg void OnButtonMeasure();
  afx_msg void OnButtonSave();
  DECLARE_MESSAGE_MAP()

  // Asks for the layer and description of a point about to be saved, both given as proposals:
  // the topo point details dialog the machine hands out. True when the operator confirmed.
  // Nothing is asked (false) while this system has no such dialog to show.
  virtual bool AskPointDetails(std::uint16_t& layer, CString& description);

private:
  const PointOfInterestName* Selected();
  CPositionSensor* SelectedSensor();
  void StartLive();
  void StopLive();
  void ShowTab(int tab);
  // Every shown value unset.
  void ClearValues();
  // Makes `bias` the primary sensor's elevation bias, moving the current point with it.
  void ApplyBias(double bias);
  // The reference point of the tab, false when the tab has none.
  bool Reference(int tab, CGeoPoint& reference);
  void ShowDesignPointLabel();
  void Refresh();

  CMachine* m_pMachine;
  CQJ3File* m_pProject;
  std::vector<PointOfInterestName> m_POINames;
  CGeoPoint m_current;
  bool m_bHavePosition = false;
  bool m_bLive = false;
  // While the dialog writes its own controls: the bias edit's change notices are its own.
  bool m_bUpdating = false;
  std::uint16_t m_designLayer = 0xFFFF;
  int m_designIndex = -1;
  int m_controlPoint = -1;
  CGeoRoadIterator m_road;
  bool m_bHaveRoad = false;
  CString m_cutLabelText;
  UINT m_timerPeriod;

  VU21ComboBox m_comboPOIs;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_z;
  CStatic m_firstLabel, m_secondLabel, m_zLabel;
  CCoordinateEdit m_coordinates;
  CVerticalDistanceEdit m_bias;
  CTabCtrl m_tabs;
  CVerticalDistanceEdit m_cut;
  CStationingEdit m_station;
  CHorizontalDistanceEdit m_offset;
  CControlPointCombo m_controlPoints;
  CVerticalDistanceEdit m_known;
  CHorizontalDistanceEdit m_delta1, m_delta2;
  CVerticalDistanceEdit m_deltaZ;
  VU21BitmapButton* m_pMeasureButton = nullptr;
  VU21BitmapButton* m_pMatchButton = nullptr;
  VU21BitmapButton* m_pPickButton = nullptr;
};
