// CGenericNMEAGPSSimulator: the simulated form of the generic NMEA receiver, which the machines
// with that receiver make in its place when the user starts the simulator. It is the GNSS
// simulator under the NMEA receiver's identity: motion, heading, satellites, keyboard, playback
// and the simulated radio are the GNSS simulator's; identity, status button, closing and the
// quality answers the NMEA receiver's; it is connected from the moment it exists, with fix 3 and
// precisions of 2 m and 5 m. It writes nothing to any port.
//
// Both bases share one receiver object and one control interface. Where both override an
// operation, this class says which answers.
#pragma once

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"

class CGenericNMEAGPSSimulator : public CGPSSimulator, public CGenericNMEAGPS {
public:
  CGenericNMEAGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                           std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                           ButtonFactory buttonFactory = {}, const GPSSimulatorSeams& seams = {});
  ~CGenericNMEAGPSSimulator() override;

  static CString StaticIdentifier() { return CGenericNMEAGPS::StaticIdentifier(); }
  CString Identifier() const override { return CGenericNMEAGPS::StaticIdentifier(); }

  // This class's own answers.
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  bool KeyPressed(unsigned char key) override;
  double PosHorzRMS() override { return 2.0; }
  double PosVertRMS() override { return 5.0; }
  bool UsesDifferentialCorrections() override { return true; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return true; }
  bool NeedAPreciseFixForHeadingCalcs() override { return false; }

  // The NMEA receiver's.
  bool CloseComms() override { return CGenericNMEAGPS::CloseComms(); }

  // The GNSS simulator's.
  double PosDistanceToBase() override { return CGPSSimulator::PosDistanceToBase(); }
  void SetPosElevationMask(int mask) override { CGPSSimulator::SetPosElevationMask(mask); }
  bool GetBroadcastBasePosition(geo_llh& position) override
  {
    return CGPSSimulator::GetBroadcastBasePosition(position);
  }

  // The receiver base's.
  bool StartFastPositioning() override { return CGPS::StartFastPositioning(); }
  bool StopFastPositioning() override { return CGPS::StopFastPositioning(); }
  bool GetUTCTime(SYSTEMTIME& out) override { return CGPS::GetUTCTime(out); }

protected:
  // The GNSS simulator's opening, then connected with fix 3 under the open/configure lock.
  bool OpenSensorComms(bool first) override;

private:
  void ShowConnected(CGPSElevationControlButton& button, WORD fix, bool acceptable);
};
