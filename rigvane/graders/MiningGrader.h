// CMiningGrader: a motor grader of the mine, its receiver on the cab roof; no pzGPS, no prism and
// no sensor on the blade. Everything else is the motor grader's: the grader's position sensor,
// blade, wheels, menus, drawing and simulator, with a path calculation that keeps more positions
// and allows a wider turn, and the setup pages of a receiver on the cab plus the switches page.
#pragma once

#include "rigvane/graders/MotorGrader.h"

class CSwitchesDlg;

class CMiningGrader : public CMotorGrader {
public:
  CMiningGrader(const CString& name, CXMLMachineFile& file);
  ~CMiningGrader() override;

  static CString StaticIdentifier() { return L"Mining Grader"; }
  static constexpr UINT kStringId = 13671; // "Mine Grader"
  // The path's largest bearing change between two positions: 130 degrees.
  static constexpr double kMaxBearingDeviation = 2.2689280275926285;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The motor grader's pages with the first one measuring the receiver on the cab, then the
  // switches page.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;

  bool CanUsepzGPS() override { return false; }
  bool CanUsePrism() override { return false; }
  bool SensorMidMountOK(const CString&) override { return false; }
  bool SensorLeftMountOK(const CString&) override { return false; }
  bool SensorRightMountOK(const CString&) override { return false; }
  bool SensorLeftAndRightMountOK(const CString&) override { return false; }
  bool SensorOnCabOK(const CString&) override { return true; }

  CSwitchesDlg* SwitchesPage() const { return m_switchesPage; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CMiningGrader() = default;

  CSwitchesDlg* m_switchesPage = nullptr; // owned by the wizard that took it
};
