// CDrillBoomAndSensorsDlg ("Drill Frame/Sensors"): the setup page for the boom lengths and the
// tilt sensors on the body, the boom and the secondary boom. It lists the hub's inclinometers
// (for the hub's sensor input) and the nodes the record names, tells the wizard where each
// sensor is placed, and on leaving writes the lengths and the chosen sensors into the drill
// record (creating it with the typed lengths when the file has none). The secondary boom's
// length and sensor show only for a rig with one.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

class VU21BitmapButton;
namespace vendrak {
class CSensorFactory;
}

class CDrillBoomAndSensorsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13088;
  static constexpr UINT kBoomLength = 13515, kSecondaryLength = 13919, kSecondaryList = 13384,
                        kBoomList = 13383, kBodyList = 13382, kSecondaryListLabel = 14622,
                        kSecondaryLengthLabel = 14822, kBoomLengthLabel = 14188, kBoomListLabel = 14619,
                        kBodyListLabel = 14618;
  static constexpr UINT kBodyConfigure = 13169, kBoomConfigure = 13170, kSecondaryConfigure = 13172;
  static constexpr int kPicture = 14026;

  CDrillBoomAndSensorsDlg();
  ~CDrillBoomAndSensorsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillSensorLists(bool initial);
  virtual void FillTiltSensorConfig(const CString& component, DWORD node, XMLInclinometer& config);
  // The configuration of one bus sensor; true when it changed something. None here.
  virtual bool ConfigureSensor(const CString& component, DWORD node, double& pitchOffset, double& rollOffset,
                               XMLInclinometer& config);

  // The hub the lists show; the process's unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }
  VU21ComboBox& List(UINT id);

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnBodySelected();
  afx_msg void OnBoomSelected();
  afx_msg void OnSecondarySelected();
  afx_msg void OnDropDown();
  afx_msg void OnBodyConfigure();
  afx_msg void OnBoomConfigure();
  afx_msg void OnSecondaryConfigure();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  bool HasSecondaryBoom() const;
  void Selected(VU21ComboBox& list, UINT placement);
  void Configure(VU21ComboBox& list, const wchar_t* component, double& pitch, double& roll,
                 XMLInclinometer& config);
  void DeleteButtons();

  CLengthEdit m_boomLength, m_secondaryLength;
  VU21ComboBox m_secondary, m_boom, m_body;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
  std::array<VU21BitmapButton*, 3> m_configure{}; // body, boom, secondary
  XMLDrill m_drill;
  vendrak::CSensorFactory* m_factory = nullptr;
};
