// CMireloTS: the sister brand's conventional total station, and the base of its robotic station.
// It speaks the sister brand's ASCII command set: commands end in CR, those that need one carry a
// comma and the two-digit byte sum, and a reply ends at CR or at a lone ACK or NAK byte. It sets
// and reads the instrument's units ("/B", "B"), the station ("/Da", "Da") and heights ("/De",
// "De"), the EDM level ("Xa" .. "Xe"), the reflector ("*/PG", "*PG") and prism constant ("/B"),
// reflectorless mode ("/C"), measures with "Ea" and reads angles with "*ST1".
//
// Threads: operations run on the caller's thread through the base's request engine, which lets
// one exchange at a time use the command and reply buffers whatever thread asks (the base's
// request lock); ExtractAngleMeasurement runs on the read thread and fills the tracking record
// under the measurement lock. Every value more than one thread reads is an atomic.
#pragma once

#include "dovrel/totalstation/TotalStation.h"

#include <atomic>
#include <string>

// The EDM levels of the sister brand beyond the base's four: 5 is tracking.
constexpr TS_EDMLevel TS_EDM_LEVEL_TRACKING = static_cast<TS_EDMLevel>(5);

namespace mirelostrings {
constexpr UINT kMireloManual = 15326;  // "Mirelo Manual TS"
constexpr UINT kMireloRobotic = 15840; // "Mirelo Robotic TS"
constexpr UINT kNostrabel = 15839;     // "Mirelo Nostrabel"
constexpr UINT kObelvan = 15841;       // "Mirelo Obelvan"
constexpr UINT kFenrick = 16174;       // "Fenrick/Pelloran"
constexpr UINT kWendrast = 15679;      // "Wendrast"
constexpr UINT kJastrel = 15279;       // "Holvard / Jastrel"
} // namespace mirelostrings

// The waits of the sister brand's stations that are not the base's, defaulting to the system's.
struct MireloWaits {
  // The pause after a failed stop of continuous output.
  DWORD StopFailurePause = 1000;
  // The limit of reading a non-robotic model's continuous output for one measurement.
  DWORD RepeatReadLimit = 5000;
};

class CMireloTS : public CTotalStation {
public:
  CMireloTS(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CMireloTS() override;

  static CString StaticIdentifier() { return L"Mirelo Generic TotalStation"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kMireloManual; }

  void SetMireloWaits(const MireloWaits& waits) { m_mireloWaits = waits; }
  const MireloWaits& GetMireloWaits() const { return m_mireloWaits; }

  // --- Overrides ---
  bool CloseComms() override;
  UINT GetSurveyMenuFlags() override;
  bool MakeObservation(SensorObservation& observation) override;
  bool CanChangePrismConstant() override { return true; }
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool remember) override;
  bool CanReflectorless() override { return true; }
  bool IsMireloTS() override { return true; }
  bool ChangeUnits() override;
  bool SerialRemoteOK() override { return false; }
  bool CanChangeReflectorType() override { return true; }
  bool SetReflectorType(int type, double constant, bool remember) override;
  bool GetReflectorType() override;
  bool SetStation(double north, double east, double elevation) override;
  bool SetStation(geo_nee& station, double instrumentHeight) override;
  bool GetUnits() override;
  bool SetStakeoutData(double, double, geo_nee) override { return false; }
  bool SetHorizontalCircle(double angle) override;
  bool StopAnglesContinuously() override;
  bool IsEDMModeFine() override;
  bool IsEDMModeCoarse() override;
  bool IsSingleMeasurementMode() override;
  bool SetReflectorlessMode(bool on) override;
  bool ChangeEDMMode(int mode) override;
  bool ChangeSingleRepeatMode() override;
  bool SetEDMLevel(TS_EDMLevel level) override;
  bool SetEDMLevel(int level) override;
  bool SetInstrumentHeight(double instrument, double target) override;
  char* CheckForDelim(char* text) override;
  double ParseAngle(char* text, TS_AngleUnits units) override;
  bool SendCommandStringWithChecksum(const char* text) override;
  bool SendCommandAndCheck() override;
  bool ExtractAngleMeasurement(const char* message, bool tracking) override;
  bool IsSettingChangedNotification(const char*) override { return false; }
  bool SettingChangedNotification(const char*) override { return false; }
  bool GetStationSetupData(double& n, double& e, double& z, double& angle, double& fifth, double& h1,
                           double& h2) override;
  bool GetPrismConstant(double*) override { return false; }
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;
  bool PingConnection() override;
  bool ReadAngles(TS_Measurement& m) override;
  void SendAckResponse() override {}
  unsigned long GetSendCommandTimeout() override;
  unsigned long GetSendCommandRetryTimeout() override;

  // --- Operations this class adds ---
  virtual bool IsConnected() { return GetCommsState() == COMMS_CONNECTED; }
  virtual bool StopAutoLock();
  // The angle in the command's digits of the stored angle code (see mirelo::FormatAngle).
  virtual std::string FormatAngle(double angle, int kind);
  using CTotalStation::FormatAngle;
  virtual bool StopRepeatMeas();
  virtual bool SetOutputFormat();
  virtual bool SetUnits(int distance, int angle, int zeroVertical);
  virtual bool GetEDMMode(int*) { return false; }
  virtual bool ChangeToSingleMeasurement();
  virtual bool SetHorizontalCircleRight();

  // --- State, for the dialogs and tests ---
  int DistanceUnits() const { return m_nDistUnits.load(); }
  int AngleUnits() const { return m_nCommandAngleUnit.load(); }
  int InstrumentAngleUnits() const { return m_nInstrumentAngleUnit.load(); }
  bool InstrumentFeet() const { return m_bInstrumentFeet.load(); }
  bool InstrumentEastFirst() const { return m_bInstrumentEastFirst.load(); }
  int StoredReflectorType() const { return m_nReflectorType.load(); }
  double StoredPrismConstant() const { return m_prism.Constant(); }
  void SetBatteryForTest(int level) { m_nBatteryStatus.store(level); }

protected:
  bool OpenSensorComms(bool flag) override;
  // The conventional connection sequence after the base's (units, station, EDM level, circle,
  // reflector, reflectorless mode, prism constant).
  bool ConventionalConnection(bool flag);
  // The prism-constant exchange without the robotic wrapper.
  SENSOR_SETPRISMCONSTANT_Error SendPrismConstant(double constant, bool remember);
  // Empties the reply buffer (its first character).
  void EmptyReply() { ClearReply(); }
  // Distances of the unit system are feet / coordinates are written east first.
  static bool SystemFeet();
  static bool SystemEastFirst();
  // A new battery level: when it crosses 10 either way, `pulse` pulses the low-battery event,
  // and 0x8020 is posted; the level is stored.
  void ApplyBattery(int level, bool pulse);
  // The log lines of a measurement and its reduction, the estimator fed with `tolerance`;
  // "Obs is not 3D" without distance and both angles.
  void LogReduceAndFeed(const TS_Measurement& m, double tolerance);
  // Logs "H=", "V=" and "D=" with the measurement, then `newlines` new lines.
  void LogHVD(const geo_hvd& hvd, WORD newlines);
  // Logs a text line to the position log when one is open.
  void LogText(const wchar_t* text);
  // The exchange of one command text: reply expected or not; the reply when one came.
  bool Exchange(const std::string& text, bool reply, std::string* out = nullptr)
  {
    return Request(text, reply, out);
  }

  std::atomic<int> m_nDistUnits{0};
  std::atomic<bool> m_bInstrumentEastFirst{false};
  MireloWaits m_mireloWaits;
};
