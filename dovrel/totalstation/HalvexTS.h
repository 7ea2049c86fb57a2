// CHalvexTS: the maker's conventional (non-robotic) total station, and the base of the maker's
// robotic station. It keeps everything of CTotalStation and fills the model operations with the
// maker's serial commands: station set-up ("LS1", "LS2", "LS4", "LR1"), measurement modes and
// reads ("Z34", "Z10", "C"), the prism constant ("PMS", "PMR"), reflectorless mode ("ZB0"/"ZB1")
// and the stake-out direction ("J").
//
// Measurements run on the caller's thread through the request engine; ExtractAngleMeasurement
// runs on the read thread and writes the tracking measurement under the measurement lock. On the
// read thread nothing waits for a reply (the read thread is the one that would deliver it): the
// switch to single measurement it asks for is sent without waiting for its acknowledgement.
#pragma once

#include "dovrel/totalstation/TotalStation.h"

class CHalvexTS : public CTotalStation {
public:
  CHalvexTS(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CHalvexTS() override;
  CHalvexTS& operator=(const CHalvexTS& other);

  static CString StaticIdentifier() { return L"Halvex Generic TotalStation"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return tsstrings::kHalvexManual; }

  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool apply) override;
  bool IsAngleResponse(const char* reply) override { return reply && reply[0] == '<'; }
  bool StopAnglesContinuously() override;
  bool SetReflectorlessMode(bool on) override;
  bool SetEDMLevel(TS_EDMLevel) override { return true; }
  using CTotalStation::SetEDMLevel;
  bool SetInstrumentHeight(double height, double second) override;
  bool ExtractAngleMeasurement(const char* message, bool tracking) override;
  bool GetStationSetupData(double& n, double& e, double& z, double& angle, double& fifth, double& h1,
                           double& h2) override;
  bool GetPrismConstant(double* out) override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  bool PingConnection() override;
  bool ReadAngles(TS_Measurement& m) override;
  // "Z34" and the settling wait.
  virtual bool ChangeToSingleMeasurement();

protected:
  bool OpenSensorComms(bool flag) override;
  // From the read thread: "Z34" sent without waiting for it to be acknowledged.
  void AskForSingleMeasurement();
  // Fills `m` from a measurement reply, learning the face from it.
  void TakeMeasurement(const tsformat::ParsedMeasurement& p, TS_Measurement& m);
  // Reduces a measurement with distance and angles to grid, keeps its HVD as the target and
  // feeds the motion path with `tolerance`; false without distance or angles.
  bool ReduceAndFeed(const TS_Measurement& m, double tolerance);

  // Never set by these classes: what should set it is not settled.
  bool m_bContinuousAngles = false;
};
