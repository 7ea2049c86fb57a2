// CMiningDozer: a bulldozer of the mine whose position comes from two GNSS receivers on the body,
// front and rear, and whose blade does not turn and is not controlled. It uses plain GNSS alone,
// has no 3D view and no slope button. Everything else is the bulldozer's; the mining dozer keeps
// the offset from the receivers to the body's centre of rotation ("body COR") in the machine
// file, and its own options page, cab menu, sensor buttons and setup pages.
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/dozers/BullDozer.h"

class CMiningDozer : public CBullDozer {
public:
  CMiningDozer(const CString& name, CXMLMachineFile& file);
  ~CMiningDozer() override;

  static CString StaticIdentifier() { return L"Mining Dozer"; }
  static constexpr UINT kStringId = 13670; // "Mine Dozer"
  // The name of the centre-of-rotation record.
  static constexpr const wchar_t* kBodyCORName = L"body COR";
  // The one sensor-button combination: "3D Elevation only".
  static constexpr unsigned kComboElevation3DOnly = 13010;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  void PopulateSensorButtonList() override;
  void SetupSlopeSensor(const CString&) override {}
  void PostloadProject() override;

  bool CanUseAugmentedGPS() override { return false; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool CanUseCodeDifferentialGPS() override { return false; }
  bool CanUsePrism() override { return false; }
  bool CanUsepzGPS() override { return false; }
  bool Allow3DView() override { return false; }
  bool SensorMachineBodyOK(const CString&) override { return false; }
  bool SensorMidMountOK(const CString&) override { return false; }
  bool SensorLeftAndRightMountOK(const CString&) override { return false; }
  bool SensorBodyFrontAndRearMountOK(const CString&) override { return true; }
  // The receivers sit at the front and rear of the body only: no single one on the body.
  bool SensorBodyMastlessMountOK(const CString&) override { return false; }
  bool AllowSlopeButton() override { return false; }

  const XMLOffset3D& BodyCOR() const { return m_bodyCOR; }
  void SetBodyCOR(const XMLOffset3D& record) { m_bodyCOR = record; }

protected:
  // The machine base's body transform, not the bulldozer's.
  void UpdateBodyTrans(CGeoPoint& position) override;

  // The factory makes the prototypes and virtual machines it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: no name on the record, zeros.
  CMiningDozer() = default;

  XMLOffset3D m_bodyCOR;
};
