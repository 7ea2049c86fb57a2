// CTrencherDimensionsDlg: the first page of the trencher's setup wizard. The user gives the track
// length, the distance from track to track, the boom offset (how far the boom lies right of the
// left track) and the cutting width.
//
// The page writes the propulsion record's track length and its two legs ("Left Leg" with Right =
// - boom offset, "Right Leg" with Right = track to track - boom offset; any other leg entry is
// dropped), the track width 0.5 for a trencher without a model or without a track width, and the
// width of the first implement record (made, with no name and no type, when the file has none).
// The legs' Ahead values are the boom page's: they are kept as read and written back unchanged.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/trenchers/TrencherPages.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

class CTrencherDimensionsDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CTrencherDimensionsDlg)
public:
  static constexpr UINT IDD = 13181;
  static constexpr UINT kTrackLength = 13993, kTrackToTrack = 13995, kBoomOffset = 13516, kCuttingWidth = 14016;
  static constexpr UINT kTrackLengthLabel = 14701, kTrackToTrackLabel = 14703, kBoomOffsetLabel = 14190,
                        kCuttingWidthLabel = 14732;
  static constexpr UINT kTrackLengthText = 14240, kTrackToTrackText = 14242, kBoomOffsetText = 13181,
                        kCuttingWidthText = 14429;
  static constexpr UINT kTabs = 14744, kDimensionsTab = 13352, kImageTab = 13515;
  static constexpr UINT kTitle = 14214;
  static constexpr int kPicture = 14026, kCuttingWheelBitmap = 13283, kTrencherBitmap = 13301;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651;

  CTrencherDimensionsDlg();
  ~CTrencherDimensionsDlg() override;

  // The settings the page edits, whatever the mount point.
  static void GetSettingIds(SensorMountPoint mountPoint, trencher_pages::SettingIds& ids)
  {
    trencher_pages::DimensionsSettingIds(mountPoint, ids);
  }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // For the tests.
  CLengthEdit& Edit(UINT id);
  VU21TabCtrl& Tabs() { return m_tabs; }
  int BitmapId() const { return m_picture.BitmapId(); }
  bool PictureLoaded() const { return m_picture.Loaded(); }
  double LeftAhead() const { return m_leftAhead; }
  double RightAhead() const { return m_rightAhead; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void StorePropulsion();
  void StoreImplementWidth();

  VU21TabCtrl m_tabs;
  CLengthEdit m_trackLength, m_trackToTrack, m_boomOffset, m_cuttingWidth;
  trencher_pages::PagePicture m_picture;
  double m_leftAhead = 2e-308;
  double m_rightAhead = 2e-308;
};
