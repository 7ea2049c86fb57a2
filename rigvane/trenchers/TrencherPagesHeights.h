// CTrencherGPSAntennaHeights: the antenna heights page of the trencher's setup wizard. The user
// chooses the GNSS antenna model and gives the main antenna's height, for an antenna on the boom
// also its distance along the boom, and for a second antenna its height. On the boom the values
// may be typed as measured along the boom (the box checked) or upright; the page turns one into
// the other with the boom angle at zero elevation the boom page stored. It writes the receiver's
// record (antenna model and names), the trencher record's antenna offsets above (and ahead on the
// boom), and the body and boom orientation sensors chosen on its two selectors.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/trenchers/TrencherPages.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

class CTrencherGPSAntennaHeights : public CRigvanePage {
  DECLARE_DYNCREATE(CTrencherGPSAntennaHeights)
public:
  static constexpr UINT IDD = 13182;
  static constexpr UINT kAntennaType = 13293, kAntennasLabel = 14138, kAlongBoom = 10142;
  static constexpr UINT kFirst = 13771, kSecond = 13772, kThird = 13773;
  static constexpr UINT kFirstLabel = 14430, kSecondLabel = 14431, kThirdLabel = 14432;
  static constexpr UINT kBodySensor = 13382, kBoomSensor = 13383, kBodyLabel = 14618, kBoomLabel = 14619;
  static constexpr UINT kBodyConfigure = 13169, kBoomConfigure = 13170;
  // The placements the two selectors record for the sensor lists of the other pages.
  static constexpr UINT kBodyPlacement = 13169, kBoomPlacement = 13176;
  static constexpr UINT kTitle = 14212;
  static constexpr int kPicture = 14026;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651, kSameSensor = 14277;
  // The antenna models offered: those with these capability bits, none excluded by them.
  static constexpr WORD kAntennaRequired = 1, kAntennaExcluded = 144;

  CTrencherGPSAntennaHeights();
  ~CTrencherGPSAntennaHeights() override;

  static void GetSettingIds(SensorMountPoint mountPoint, trencher_pages::SettingIds& ids)
  {
    trencher_pages::AntennaHeightsSettingIds(mountPoint, ids);
  }
  // The picture shown with the box checked (`alongBoom`) or clear.
  static int BitmapFor(SensorMountPoint mountPoint, bool cuttingWheel, bool alongBoom);

  // Set by the setup list before the page opens.
  bool m_hideBodySelector = false;
  bool m_hideBoomSelector = false;
  bool m_cuttingWheel = false;
  bool m_totalStation = false;
  SensorMountPoint m_mountPoint = SMP_BODY;
  CString m_sensorId = L"Body"; // the receiver record's name

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // Set once a sensor selector's choice has ended: the pages behind are rebuilt.
  bool ReloadRequired() override { return m_reload; }

  // For the tests.
  CLengthEdit& Edit(UINT id);
  VU21ComboBox& Selector(UINT id) { return id == kBoomSensor ? m_boomSensor : m_bodySensor; }
  VU21ComboBox& AntennaType() { return m_antennaType; }
  int BitmapId() const { return m_picture.BitmapId(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBodySelected();
  afx_msg void OnBoomSelected();
  afx_msg void OnConfigure();
  afx_msg void OnAlongBoom();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  bool OnBoom() const { return m_mountPoint == SMP_BOOM || m_mountPoint == SMP_BODY_AND_BOOM; }
  bool Checked() const;
  // The boom angle's sine and cosine as the file holds it now.
  void BoomAngle(double& s, double& c) const;
  // From the stored ahead and height to the edits, as the box shows them now.
  void ShowStored();
  // From the edits to the stored ahead and height.
  void TakeEdits(bool alongBoom);
  CLengthEdit* AuxEdit();
  void RebuildSensorLists();
  void Selected(VU21ComboBox& combo, UINT placement, VU21BitmapButton* button);
  void DeleteButtons();

  VU21ComboBox m_antennaType;
  VU21CheckBox m_alongBoom;
  CLengthEdit m_first, m_second, m_third;
  VU21ComboBox m_boomSensor, m_bodySensor;
  bool m_reload = false;
  trencher_pages::PagePicture m_picture;
  VU21BitmapButton* m_bodyConfigure = nullptr;
  VU21BitmapButton* m_boomConfigure = nullptr;
  double m_bodyPitch = 0.0, m_bodyRoll = 0.0, m_boomPitch = 0.0, m_boomRoll = 0.0;
  double m_ahead = 0.0, m_height = 0.0, m_auxHeight = 0.0;
};
