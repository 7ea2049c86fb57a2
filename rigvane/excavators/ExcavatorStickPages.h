// The excavator's stick page and frame-sensors page of the setup wizard.
//
// CExcavatorStickDlg ("Excavator Stick"): the stick length and the stick inclinometer's node on
// the sensor hub. The list offers "?" and the hub's free inclinometers (with the stick's own
// node), each with the roles that use its node; a stored node the hub does not list keeps an
// entry of its own. Leaving writes the length and, for a chosen node, the inclinometer the hub
// knows under it.
// CExcavatorKomatsuDO1BodyDlg ("Excavator Frame/Sensors"): records where the stored inclinometers
// sit in the wizard's placement map and lets the body node be chosen there; it stores nothing of
// its own.
// The "CONFIGURE" buttons show for a chosen node and change nothing.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/excavators/ExcavatorPagePicture.h"
#include "rigvane/setup/RigvanePage.h"

namespace vendrak {
class CSensorFactory;
}
class VU21BitmapButton;

class CExcavatorStickDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorStickDlg)
public:
  static constexpr UINT IDD = 13125;
  static constexpr UINT kLength = 13972, kSensor = 13385, kConfigure = 13173;
  static constexpr UINT kLengthLabel = 14226, kSensorLabel = 14620;
  static constexpr UINT kTitle = 19475;
  static constexpr int kPicture = 14026, kBitmap = 13181;

  CExcavatorStickDlg();
  ~CExcavatorStickDlg() override;

  // The hub the list comes from; the process's factory unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // Refills the list: the record's node selected when `fromRecord`, else the node selected now.
  void FillSensorList(bool fromRecord);

  VU21ComboBox& SensorCombo() { return m_sensor; }
  CLengthEdit& LengthEdit() { return m_length; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSensorChosen();
  afx_msg void OnDropDown();
  afx_msg void OnConfigure();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  void ShowConfigure();

  XMLExcavator m_excavator;
  vendrak::CSensorFactory* m_factory = nullptr;
  CLengthEdit m_length;
  VU21ComboBox m_sensor;
  VU21BitmapButton* m_configure = nullptr;
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};

class CExcavatorKomatsuDO1BodyDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CExcavatorKomatsuDO1BodyDlg)
public:
  static constexpr UINT IDD = 13122;
  static constexpr UINT kSensor = 13382, kConfigure = 13169, kSensorLabel = 14618;
  static constexpr UINT kTitle = 14147;
  static constexpr int kPicture = 14026, kBitmap = 13167;

  CExcavatorKomatsuDO1BodyDlg();
  ~CExcavatorKomatsuDO1BodyDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  VU21ComboBox& SensorCombo() { return m_sensor; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSensorChosen();
  afx_msg void OnConfigure();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBox m_sensor;
  VU21BitmapButton* m_configure = nullptr;
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};
