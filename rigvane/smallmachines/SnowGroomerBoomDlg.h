// CSnowGroomerBoomDlg: the setup page of the snow groomer's three tilt sensors (body, boom,
// blade), chosen from the inclinometers the control box's sensor hub reports, and of the boom's
// length, pivot height and pivot ahead. The lists start with "?" (no sensor); a hub sensor's
// entry carries its node with the hub mark, a stored node the hub does not report keeps an entry
// of its own so the stored choice survives. Each choice is also recorded in the wizard's sensor
// placement map, so every list shows which placement holds a node ("Multiple" for two or more).
// The page reads the groomer record whenever it refills and writes it when left.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/Controls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

namespace vendrak {
class CSensorFactory;
}
class VU21BitmapButton;

namespace snowgroomer_boom {

// Placement ids (string ids of the placement names) of the wizard's sensor placement map.
inline constexpr UINT kBodyPlacement = 13169, kBoomPlacement = 13176, kBladePlacement = 13140;
// Marks of a list entry's data: a sensor the hub reports, a stored node the hub does not.
inline constexpr DWORD kOnHub = 0x20000000;
inline constexpr DWORD kNotOnHub = 0x40000000;
// The node an entry's data names, its marks cleared.
inline constexpr DWORD PlainNode(DWORD data) { return data & ~(kOnHub | kNotOnHub); }

} // namespace snowgroomer_boom

class CSnowGroomerBoomDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13210;
  static constexpr UINT kBodyList = 13305, kBoomList = 13306, kBladeList = 13308;
  static constexpr UINT kBoomLength = 13515, kPivotHeight = 13521, kPivotAhead = 14824;
  static constexpr UINT kBodyConfigure = 13169, kBoomConfigure = 13170, kBladeConfigure = 13171;
  static constexpr UINT kTitle = 14208, kCaption = 13616, kIncomplete = 13651;
  static constexpr int kPicture = 13007, kBitmap = 14826;

  CSnowGroomerBoomDlg();
  ~CSnowGroomerBoomDlg() override;

  // The hub the sensor lists come from; the process's factory unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void ConfigureBodySensor();
  virtual void ConfigureBoomSensor();
  virtual void ConfigureBladeSensor();
  virtual void OnBodySensorSelected();
  virtual void OnBoomSensorSelected();
  virtual void OnBladeSensorSelected();
  // Refills the three lists: `fromRecord` selects the stored nodes, else the selections are kept.
  virtual void FillSensorLists(bool fromRecord);
  // Writes the sensor of list data `data` into `record`; `name` names the placement.
  virtual void ReadSensorConfig(const CString& name, DWORD data, XMLInclinometer& record);

  // For the tests.
  VU21ComboBox& List(UINT id);
  const RECT& PictureRect() const { return m_pictureRect; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDropDown();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  void ReloadRecord();
  void Selected(VU21ComboBox& list, UINT placement, UINT button);
  void Configure(VU21ComboBox& list);
  void DeleteButtons();

  XMLSnowGroomer m_groomer;
  vendrak::CSensorFactory* m_factory = nullptr;
  CLengthEdit m_boomLength, m_pivotHeight, m_pivotAhead;
  VU21ComboBox m_body, m_boom, m_blade;
  std::array<VU21BitmapButton*, 3> m_configure{};
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
