// CElevationCheckDlg ("Blade Wear Check"): finds a blade's wear by elevation. The operator puts a
// point of interest of the machine on a mark of known elevation and types that elevation; the
// dialog shows the elevation the machine computes for the point without the implement's present
// wear adjustment, and the difference. OK makes the difference the implement's wear adjustment
// (refused above 0.1 m, 0.3 US survey feet in that unit). The computed elevation follows the live
// position five times a second until "Measure..." takes a static observation of the point's
// sensor; choosing a point again resumes the live refresh.
//
// Also here: the measuring steps this dialog shares with the position check dialog (connect the
// point's sensor, observe it statically, carry the observation to the point of interest).
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CMachine;
class CPositionSensor;

namespace poi_measure {

// The live refresh timer of the point-of-interest dialogs and its period.
inline constexpr UINT_PTR kLiveTimer = 69;
inline constexpr UINT kLivePeriodMs = 200;

// Connects a disconnected sensor through its connection dialog (caption "Halvex Orvan", string
// 13027). False when the operator cancelled it without choosing simulated mode; communications
// are closed after any cancel.
bool ConnectSensor(CPositionSensor* sensor, CWnd* parent);
// A static observation at the sensor's required count and static precisions; false when the
// sensor made none.
bool ObserveStatic(CPositionSensor* sensor, CGeoPoint& observed);
// The observed sensor position carried to the point of interest `point` of the machine, in grid
// coordinates: the machine's own position check when it has one, else the point's place in the
// machine frame rotated as the point's frame and shifted to the observation. False when the
// machine cannot place the point.
bool PlaceObservation(CMachine* machine, CGeoPoint& observed, const PointOfInterestName& point, CGeoPoint& out);
// The combo text of a point: the translated group, ": " and the translated name, or the
// translated name alone for a point of the machine body.
CString PointText(const PointOfInterestName& point);

} // namespace poi_measure

class CElevationCheckDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13057;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kMeasure = 13135;
  static constexpr UINT kPoints = 13362;
  static constexpr UINT kKnownElevation = 13738;
  static constexpr UINT kCurrentElevation = 13790;
  static constexpr UINT kAdjustment = 13805;
  static constexpr UINT kPointLabel = 14530;
  static constexpr UINT kKnownLabel = 14387;
  static constexpr UINT kCurrentLabel = 14465;
  static constexpr UINT kCurrentLabel2 = 14737;
  static constexpr UINT kAdjustmentLabel = 14480;
  // The point-of-interest kind the machine's position check uses.
  static constexpr int kPointType = 2;

  CElevationCheckDlg(CMachine* machine, CWnd* parent = nullptr, int option = 0);
  ~CElevationCheckDlg() override;

  BOOL OnInitDialog() override;

  // The live refresh period; tests set one that never fires and send the ticks themselves.
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  // Whether the live refresh runs (false after a measurement).
  bool Live() const { return m_bLive; }
  const std::vector<PointOfInterestName>& Points() const { return m_POINames; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnButtonMeasure();
  afx_msg void OnSelendokComboPOIs();
  DECLARE_MESSAGE_MAP()

  // Shows the point's elevation without the wear adjustment and the difference to the known one.
  void DisplayData();
  void RefreshLiveValues();

  VU21ComboBox m_comboPOIs;
  CVerticalDistanceEdit m_editKnownElevation;
  CVerticalDistanceEdit m_editCurrentElevation;
  CVerticalDistanceEdit m_editAdjustment;
  CMachine* m_pMachine;
  VU21BitmapButton* m_pMeasureButton = nullptr;
  CGeoPoint m_CurrentPosition;
  bool m_bHavePosition = false;
  std::vector<PointOfInterestName> m_POINames;

private:
  // The selected point, or null without a valid selection.
  const PointOfInterestName* Selected();
  void StartLive();
  void StopLive();

  UINT m_timerPeriod = poi_measure::kLivePeriodMs;
  bool m_bLive = false;
};
