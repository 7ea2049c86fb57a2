// CWheelLoaderBoomDlg: the wheel loader's boom and sensors page, the boom machines' shared page
// (CBoomSensorsPage) on the wheel loader record: the body, boom and bucket tilt sensors chosen
// from the hub's inclinometers, the boom length and pivot height. Every choice refills the lists,
// activation also places the current bucket's tilt sensor ("Tilt bucket"), and leaving clears the
// second-antenna flag. The bucket length field of the template is not bound: nothing typed there
// is stored.
//
// CWheelLoaderBoomVendrakDlg: the same page listing the hub's sensors by their names, each entry's
// data the plain node; a choice only hides its configure button.
//
// The wheel loader's setup offers neither page; both are made by their run-time classes.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/smallmachines/BoomSensorsPage.h"

namespace wheelloader_boom {

// Placement ids (string ids of the placement names) of the wizard's sensor placement map.
inline constexpr UINT kBodyPlacement = 13169, kBoomPlacement = 13176, kBucketPlacement = 13183;
inline constexpr UINT kTiltBucketPlacement = 14068;

} // namespace wheelloader_boom

class CWheelLoaderBoomDlg : public CBoomSensorsPage {
  DECLARE_DYNCREATE(CWheelLoaderBoomDlg)

public:
  static constexpr UINT IDD = 13084;
  static constexpr UINT kBucketList = kToolList, kBucketConfigure = kToolConfigure;
  static constexpr UINT kPivotHeight = 13521, kBoomLength = 13515, kBucketLength = 13539;
  static constexpr UINT kTitle = 14219;
  static constexpr int kBitmap = 13222;

  CWheelLoaderBoomDlg();

  BOOL OnInitDialog() override;

  void OnBodySensorSelected() override;
  void OnBoomSensorSelected() override;
  void OnToolSensorSelected() override;
  virtual void ConfigureBucketSensor() { ConfigureToolSensor(); }
  virtual void OnBucketSensorSelected() { OnToolSensorSelected(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void ReloadRecord() override;
  XMLInclinometer& SensorRecord(Slot slot) override;
  std::vector<Measure> Measures() override;
  void WriteRecord(bool anySensor) override;
  void PlaceMore() override;

  XMLWheelLoader m_loader;

private:
  CLengthEdit m_pivotHeight, m_boomLength;
  // The template's bucket length field: kept, never bound.
  CLengthEdit m_bucketLength;
};

class CWheelLoaderBoomVendrakDlg : public CWheelLoaderBoomDlg {
  DECLARE_DYNCREATE(CWheelLoaderBoomVendrakDlg)

public:
  void OnBodySensorSelected() override;
  void OnBoomSensorSelected() override;
  void OnToolSensorSelected() override;
  void FillSensorLists(bool fromRecord) override;
  // The chosen entry's data is the node: it is stored as it is.
  void ReadSensorConfig(const CString& name, DWORD data, XMLInclinometer& record) override;
  virtual void StoreSensorNode(DWORD data, XMLInclinometer& record);
};
