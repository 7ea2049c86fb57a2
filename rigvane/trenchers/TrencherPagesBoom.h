// CTrencherDlg: the boom page of the trencher's setup wizard. The user gives the boom length, the
// pivot height, the wheel radius and the distance from the tracks to the boom pivot and, for a
// receiver on the boom with an attachment other than the cutting wheel, the boom angle at zero
// elevation: typed, or computed from the three lengths (asin((pivot height - wheel radius) /
// boom length)) while the mode button says the angle follows the geometry.
//
// Leaving the page writes the trencher record, sets every propulsion leg's Ahead to the track-to-
// pivot distance and rewrites the dimension record: 1.25 x track length, the distance between
// the legs, 1.25 x pivot height. A cutting wheel's track-to-pivot distance is the first leg's
// Ahead; with no leg the edit starts empty, so Next asks for it.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/trenchers/TrencherPages.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

#include <optional>

class VU21BitmapButton;

// The boom angle from the three lengths; none for a boom shorter than 1e-5 or a height
// difference longer than the boom.
std::optional<double> TrencherBoomAngle(double boomLength, double pivotHeight, double wheelRadius);
// Whether a typed angle agrees with a computed one within 0.1 % (tiny computed angles: the typed
// one below 0.001).
bool AnglesAgree(double entered, double computed);

// The signed angle edit showing three decimals.
class CBoomAngleEdit : public CSignedAngleDegreesEdit {
public:
  CBoomAngleEdit() { m_precision = 3; }
};

class CTrencherDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CTrencherDlg)
public:
  static constexpr UINT IDD = 13179;
  static constexpr UINT kBoomLength = 13515, kPivotHeight = 13841, kWheelRadius = 14015, kTrackToPivot = 13994,
                        kAngle = 13026, kMode = 13134;
  static constexpr UINT kBoomLengthLabel = 14188, kPivotHeightLabel = 14522, kWheelRadiusLabel = 14731,
                        kTrackToPivotLabel = 14702, kAngleLabel = 13025;
  static constexpr UINT kBoomLengthText = 13180, kPivotHeightText = 13760, kWheelRadiusText = 14283,
                        kTrackToPivotText = 14434, kAngleText = 14426;
  static constexpr UINT kUseGeometry = 14440, kEnterValue = 14441;
  static constexpr UINT kTitle = 14215;
  static constexpr int kPicture = 14026, kCuttingWheelBitmap = 13357, kTrencherBitmap = 13304;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651, kBoomTooShort = 14432, kBadGeometry = 14433,
                        kUnsolvable = 14438, kDisagrees = 14439, kCannotCompute = 14442;

  CTrencherDlg();
  ~CTrencherDlg() override;

  // The settings the page edits, whatever the mount point.
  static void GetSettingIds(SensorMountPoint mountPoint, trencher_pages::SettingIds& ids)
  {
    trencher_pages::BoomSettingIds(mountPoint, ids);
  }

  // Set by the setup list before the page opens.
  SensorMountPoint m_mountPoint = SMP_BODY;

  bool CalcBoomSlopeFromGeometry(double& angle) const;
  void SetBoomSlopeMode(bool geometry);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // For the tests.
  CLengthEdit& Edit(UINT id);
  CBoomAngleEdit& AngleEdit() { return m_angle; }
  bool Manual() const { return m_manual; }
  bool IsCuttingWheel() const { return m_cuttingWheel; }
  int BitmapId() const { return m_picture.BitmapId(); }
  bool PictureLoaded() const { return m_picture.Loaded(); }
  VU21BitmapButton* ModeButton() const { return m_modeButton; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnGeometryChanged();
  afx_msg void OnModeClicked();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool AngleShown() const;
  void ReadImplement();
  void SetModeCaption(UINT textId);

  CLengthEdit m_boomLength, m_pivotHeight, m_wheelRadius, m_trackToPivot;
  CBoomAngleEdit m_angle;
  trencher_pages::PagePicture m_picture;
  VU21BitmapButton* m_modeButton = nullptr;
  double m_storedAngle = 0.0;
  double m_lastPivotHeight = 0.0, m_lastWheelRadius = 0.0, m_lastBoomLength = 0.0;
  bool m_cuttingWheel = false;
  bool m_manual = true;
  // Set while the page itself writes the edits, whose text changes then are not the user's.
  bool m_filling = false;
};
