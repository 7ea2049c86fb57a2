// Two setup pages of the excavator body, complete pages that the excavator's page list does not
// show (the antenna heights page edits the boom pivot height as well):
//
// CExcavatorBodyPlanDlg: the boom pivot's place in plan, ahead of and right of the centre of
// rotation, and the body's compass (none, or the sensor hub's, which a machine on the second
// control box does not offer). Leaving the page writes the excavator record, keeps the
// laser-receiver record in 2D and 3D use, and writes the compass record only when the choice
// changed: picking "None" with no compass record writes none, and a port change of a compass
// not in use rewrites nothing.
//
// CExcavatorBodyProfileDlg: the boom pivot's height above the tracks.
//
// Both draw their picture as the picture pages do, pure blue transparent, and keep Next while a
// value is empty. The plan page's Configure button has nothing to configure yet: it is shown for
// a chosen compass and stays disabled.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "rigvane/setup/RigvanePage.h"

class VU21BitmapButton;

class CExcavatorBodyPlanDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorBodyPlanDlg)
public:
  static constexpr UINT IDD = 13106;
  static constexpr UINT kTabs = 14744, kDimensionsTab = 13352, kImageTab = 13515;
  static constexpr UINT kAhead = 13463, kRight = 13886;
  static constexpr UINT kCompass = 13312, kPort = 13391, kCompassLabel = 14247, kCompassText = 13262;
  static constexpr UINT kConfigure = 13087;
  static constexpr UINT kTitle = 14142;
  static constexpr int kPicture = 14022, kBitmap = 13174;
  static constexpr UINT kPortFormat = 13258;
  static constexpr int kPorts = 40;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651;
  // The compass entries: string id, the record's Type.
  enum CompassChoice : DWORD { kNone = 0, kHub = 1, kSerial = 2 };
  static constexpr UINT kNoneText = 13707, kHubText = 13991, kSerialText = 13934;

  CExcavatorBodyPlanDlg();
  ~CExcavatorBodyPlanDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // For the tests.
  VU21ComboBox& CompassCombo() { return m_compass; }
  VU21ComboBox& PortCombo() { return m_port; }
  VU21BitmapButton* ConfigureButton() const { return m_configureButton; }
  bool ThreeD() const { return m_3D; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCompassChanged();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillCompassCombo(const CString& storedType, bool storedInUse);
  CompassChoice SelectedCompass();
  void ShowForChoice(CompassChoice choice);
  void StoreCompass();

  bool m_3D = true;
  CLengthEdit m_ahead, m_right;
  VU21ComboBox m_compass, m_port;
  VU21TabCtrl m_tabs;
  VU21BitmapButton* m_configureButton = nullptr;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

class CExcavatorBodyProfileDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorBodyProfileDlg)
public:
  static constexpr UINT IDD = 13107;
  static constexpr UINT kTabs = 14744;
  static constexpr UINT kPivotHeight = 13706;
  static constexpr UINT kTitle = 14143;
  static constexpr int kPicture = 14022, kBitmap = 13173;

  CExcavatorBodyProfileDlg();
  ~CExcavatorBodyProfileDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CLengthEdit m_height;
  VU21TabCtrl m_tabs;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
