// CpzGPSSimulator: a laser-augmented receiver without hardware. Positions come from the GNSS
// simulator; the beam side behaves as if the receiver were connected, aided by a transmitter and
// inside its beam, so the receiver's pages, menus and button work; keys toggle the beam states:
// 'L' the aiding, ';' the first companion's beam feature, '.' the process-wide inside-beam flag.
// Every beam command succeeds at once without being sent.
#pragma once

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"

class CpzGPSSimulator : public CGPSSimulator, public CpzGPS {
public:
  CpzGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                  std::vector<CPositionSensorSimulator*> simulators, bool machinePlayback,
                  const GPSSimulatorSeams& seams = {});
  ~CpzGPSSimulator() override;

  static CString StaticIdentifier() { return CpzGPS::StaticIdentifier(); }
  CString Identifier() const override { return CpzGPS::StaticIdentifier(); }
  UINT StringID() const override { return CpzGPS::StringID(); }
  // The process-wide inside-beam flag that '.' toggles (true at start).
  static bool InsideBeam();

  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  bool KeyPressed(unsigned char key) override;
  bool IsSorvikSensor() override { return true; }
  bool SerialPortInUse(int) override { return false; }
  bool SendJCommand(jgps_CommandType, bool = false) override { return true; }
  bool GetSorvikOn() override { return CpzGPS::GetSorvikOn(); }
  void SetSorvikOn(bool on) override { CpzGPS::SetSorvikOn(on); }
  void UpdateSorvikActive(bool on) override { CpzGPS::UpdateSorvikActive(on); }

  // The laser-augmented receiver's answers.
  bool CloseComms() override { return CpzGPS::CloseComms(); }
  void EnhanceCutFill(double value, double& enhanced, double& raw) override
  {
    CpzGPS::EnhanceCutFill(value, enhanced, raw);
  }
  void BuildXML(CXMLMachineFile& file) override { CpzGPS::BuildXML(file); }
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override
  {
    CpzGPS::UpdateParametersFromXML(file, changed);
  }
  using CpzGPS::UpdateParametersFromXML;
  void UpdateVeskLogFlags(UINT& flags) override { CpzGPS::UpdateVeskLogFlags(flags); }
  UINT GetSetupMenuFlags() override { return CpzGPS::GetSetupMenuFlags(); }
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override
  {
    CpzGPS::GetDiagnosticPages(pages, sheet);
  }
  void EndDiagnostics() override { CpzGPS::EndDiagnostics(); }
  bool SetMotionRoving() override { return CpzGPS::SetMotionRoving(); }

  // The simulator's own beam answers.
  int GetPZGpsConservatism() override { return m_nConservatism.load(); }
  bool SetPZGpsConservatism(int gain) override;
  float GetPZGpsTCor() override { return m_fTCOR.load(); }
  bool SetPZGpsTCor(float value) override;
  int GetSorvikResectionSiteCount(unsigned) override { return -1; }
  int GetSorvikResectionMeasurementCount(unsigned) override { return -1; }
  bool ResetSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel) override;
  bool SetSorvikTransmitterPositionFixed(CSorvikReceiverParams*, unsigned channel, const geo_llh&) override;
  bool StartSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int) override;
  bool StopSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int, bool) override;
  bool SetSorvikRover(CSorvikReceiverParams*, double, double, bool) override { return true; }
  bool SetSorvikRover(CSorvikReceiverParams* params, double a, double b, bool viaPipe, bool without) override
  {
    return CpzGPS::SetSorvikRover(params, a, b, viaPipe, without);
  }
  // The transmitter position with RMS values of 0.01, whatever the channel.
  bool GetSorvikTransmitterLocation(CSorvikReceiverParams*, unsigned, bool, geo_llh* position, double* hrms,
                                    double* vrms) override;
  void SendSorvikSensorAttitudeData(double, double, double) override {}

protected:
  bool OpenSensorComms(bool first) override;
  bool SetRoverMode() override { return CGPSSimulator::SetRoverMode(); }
  bool SetOstrevelMode() override { return CGPSSimulator::SetOstrevelMode(); }
  bool StationPos(CGeoPoint& station) override { return CpzGPS::StationPos(station); }
  bool StartElevationValveCalibrationUpper() override { return CpzGPS::StartElevationValveCalibrationUpper(); }
  bool StartElevationValveCalibrationLower() override { return CpzGPS::StartElevationValveCalibrationLower(); }
  bool StartElevationValveCalibration() override { return CpzGPS::StartElevationValveCalibration(); }
  bool StopElevationValveCalibration() override { return CpzGPS::StopElevationValveCalibration(); }
  bool StartSlopeValveCalibrationUpper() override { return CpzGPS::StartSlopeValveCalibrationUpper(); }
  bool StartSlopeValveCalibrationLower() override { return CpzGPS::StartSlopeValveCalibrationLower(); }
  bool StartSlopeValveCalibration() override { return CpzGPS::StartSlopeValveCalibration(); }
  bool StopSlopeValveCalibration() override { return CpzGPS::StopSlopeValveCalibration(); }
  void JGPS_GPSTimeHandler(const geo_llh& position, const std::uint8_t* sorvik) override
  {
    CpzGPS::JGPS_GPSTimeHandler(position, sorvik);
  }
  void JGPS_WrappedDataHandler(char port, const std::uint8_t* data, std::size_t capacity, std::size_t length) override
  {
    CpzGPS::JGPS_WrappedDataHandler(port, data, capacity, length);
  }

private:
  // Brings the status button up to date as a connected, aided receiver inside the beam.
  void ShowConnected();
};
