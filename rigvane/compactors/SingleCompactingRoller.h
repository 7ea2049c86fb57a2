// CSingleCompactingRoller: the minimal model of a single-drum roller. One GNSS receiver named
// "Cab" positions it; it has no drum or wheel model of its own (the machine's placeholders), no
// control data, and the placeholder picture of a 10 m square whatever its file says. Not in the
// factory's type list: a client makes it through its constructors.
//
// Threads: the UI thread constructs, reads and writes the file, makes the pages and destroys; the
// event thread runs the machine's position steps as CMachine does.
#pragma once

#include "rigvane/machine/Machine.h"

#include <memory>

class CGNSSRadioDlg;
class CSwitchesDlg;

class CSingleCompactingRoller : public CMachine {
public:
  CSingleCompactingRoller(const CString& name, CXMLMachineFile& file);
  ~CSingleCompactingRoller() override;

  static CString StaticIdentifier() { return L"Single Drum Compacting Roller"; }
  static constexpr UINT kStringId = 13985; // "Single-drum roller"
  // The receiver's name in the machine file.
  static constexpr const wchar_t* kReceiverName = L"Cab";

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  // The machine's own default: no icon of its own.
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  // No sensor may be mounted on the cab, although the receiver is named so.
  bool SensorOnCabOK(const CString&) override { return false; }
  // The roller controls nothing: every pass has its (empty) control data.
  bool CalcControlData() override { return true; }

  // Empties the list, then the radio page of the receiver "Cab" and the switches page; the
  // sensor type, mount point and options page are not used.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The receiver becomes a GNSS simulator built from the machine's own file, always moving by
  // itself (also while the machine replays a log); true.
  bool StartSimulator() override;
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- Read access, for the program and the tests ----
  CPositionSensor* Receiver() const { return m_receiver; }
  // The pages GetSetupPages made last (the wizard's once handed over).
  CGNSSRadioDlg* RadioPage() const { return m_radioPage; }
  CSwitchesDlg* SwitchesPage() const { return m_switchesPage; }

protected:
  // The bare model: no receiver or pages; reads nothing.
  CSingleCompactingRoller();

private:
  CPositionSensor* m_receiver = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  CSwitchesDlg* m_switchesPage = nullptr;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
