// The receiver-mode variants of the GNSS receiver: their identities, which the machine files
// store and the sensor factory creates them by, and the few answers the machine models and
// dialogs ask of them. Each is a thin class over the receiver base (a virtual base, built by the
// most-derived class), which the receiver subsystem extends.
//   CpzGPS                      receiver with laser-transmitter aided height (its beam side in
//                               LaserAugmentedGPS.cpp and BeamEngine.cpp)
//   CHalvexSBASGPS              receiver in SBAS mode
//   CHalvexCodeDifferentialGPS  receiver in code-differential mode
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/SorvikReceiverParams.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CpzGPSDiagnosticsDlg;
class CSorvikReceiverPage;
class CSorvikRXSetupDlg;
class CSorvikStationDlg;
class CSorvikTXSetupDlg;
class CSorvikTransmittersDlg;
class VU21MessageBox;
class CpzGPSElevationControlButton;
class CSorvikTransmitterParams;

constexpr UINT IDS_GPS_PZ = 15537;
constexpr UINT IDS_GPS_SBAS = 15054;
constexpr UINT IDS_GPS_CODE_DIFFERENTIAL = 15173;

class CpzGPS : public virtual CGPS {
public:
  static constexpr std::size_t kKeyTextSize = 64;

  CpzGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent);
  ~CpzGPS() override;

  // --- Laser-augmented behaviour (LaserAugmentedGPS.cpp) ---
  // The status button of a laser-augmented receiver.
  static CGPSElevationControlButton* CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id);
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;

  // --- Menus and set-up dialogs (LaserAugmentedMenus.cpp) ---
  // The "Transmitters..." entry, shared by every laser-augmented receiver of the machine, the
  // receiver's own station entry, then the base receiver's entries.
  int GetControlMenuIDs(int first, std::vector<MenuTree>& menus) override;
  // The transmitters dialog or the receiver's station dialog (the site localization must be
  // calibrated, else a message box).
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  // A confirmed transmitters dialog reconfigures the receiver (on its update thread for all but
  // the last receiver sharing the entry), a confirmed station dialog at once; both write the
  // design file back.
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  // The transmitters' and the beam receiver's set-up dialogs, owned by the receiver and replaced
  // on every call; the receiver's port is not offered on an antenna with everything built in.
  CSorvikTXSetupDlg* GetSetupDialog();
  CSorvikRXSetupDlg* GetRXSetupDialog();
  // The beam receiver's settings page over the receiver's own settings, for the machine's
  // configuration dialog: owned by the receiver and replaced on every call, captioned after the
  // receiver's mount ("Left", "Right", "Rear", "Front"; no caption for another mount).
  virtual CSorvikReceiverPage* GetSorvikReceiverPage(VU21GenericDlg* parent);
  // The configuration dialog holding the page ended with `result`: with OK (1) the settings go to
  // the receiver (once every transmitter upload has finished) and the design file is written back.
  // The page goes in every case.
  virtual void SorvikReceiverPageFinished(int result);
  CSorvikReceiverPage* SorvikReceiverPage() const { return m_pReceiverPage.get(); }
  int TransmittersMenuId() const { return m_nTxMenuId; }
  // How many receivers share the "Transmitters..." entry and how many a confirmation served.
  static int TxUploadTotal() { return m_sorvikTxUploadTotal.load(); }
  static int TxUploadServed() { return m_sorvikTxUploadCount.load(); }
  using CGPS::UpdateParametersFromXML;
  bool CloseComms() override;
  // With the beam-aided fix bit and a laser height B: enhanced = value + A - B and raw = value;
  // otherwise enhanced = value and raw unset.
  void EnhanceCutFill(double value, double& enhanced, double& raw) override;
  void UpdateVeskLogFlags(UINT& flags) override;
  UINT GetSetupMenuFlags() override;
  // The base's pages, then this receiver's own diagnostics page (made anew each time).
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  // Decodes one line of the beam sensor; false when its check character is wrong.
  bool ReadAndDecodeSorvik(const char* text, int length);
  virtual void UpdateSorvikActive(bool active);
  virtual void SetAllowInsideSorvik(bool) {}

  double HeightA() const;
  double HeightB() const;
  double BeamAngle() const;
  int CurrentTransmitter() const { return m_nCurrentTransmitter.load(); }
  int BeamCode() const { return m_nBeamCode.load(); }
  geo_llh TransmitterPosition() const;
  int SorvikPort() const { return m_nSorvikPort.load(); }
  void SetSorvikPort(int port);
  bool Configuring() const { return m_bConfiguring.load(); }
  bool ScramblingOn() const { return m_bScramblingOn.load(); }
  CSorvikReceiverParams* ReceiverParams() { return m_pReceiverParams.get(); }
  // The variable-gain settings of the pzGPS record; only the diagnostics page edits them.
  XMLpzGPS GainSettings() const;
  using CGPS::LastSorvikMessage;
  void SetGainSettings(const XMLpzGPS& settings);

  // Uploads in progress, shared by all laser-augmented receivers.
  static void IncrementTxUploadCount();
  static void DecrementTxUploadCount();
  static bool TxUploadCountZero();
  // Waits until no upload is in progress or the receiver's connection is given up, looking again
  // every `poll` ms at the latest.
  void WaitForUploadsToEnd(DWORD poll);
  // Ends the receiver's use: raises its closing flags and waits for the update threads. The
  // destructor calls it; a derived class calls it first in its own destructor, so that no update
  // thread runs while any part of the object goes.
  void StopUpdateThreads();

  // --- Beam engine configuration (BeamEngine.cpp) ---
  // The full configuration of the receiver's beam engine; null params: the owned ones.
  virtual bool SetSorvikRover(CSorvikReceiverParams* params, double, double, bool viaPipe, bool withoutTransmitters);
  // With onThread, starts an update thread and returns at once; otherwise configures.
  virtual bool UpdateSorvikConfiguration(bool onThread, bool viaPipe);
  virtual void EndSorvikReceiverConfiguration(bool viaPipe);
  virtual void SynchroniseClockToEventMarker(bool on);
  virtual bool GetSynchroniseClockToEventMarker();
  virtual bool GetSorvikTransmitterLocation(CSorvikReceiverParams* params, unsigned channel, bool selfSurveyed,
                                            geo_llh* position, double* hrms, double* vrms);
  virtual int GetPZGpsConservatism();
  virtual bool SetPZGpsConservatism(int gain);
  virtual float GetPZGpsTCor();
  virtual bool SetPZGpsTCor(float value);
  bool ApplySorvikBiasToRTK();
  void SetApplySorvikBiasToRTK(bool apply);
  float SorvikBiasFilterTerm();
  void SetSorvikBiasFilterTerm(float value);
  virtual bool ResetSorvikTransmitterResection(CSorvikReceiverParams* params, unsigned channel);
  virtual bool SetSorvikTransmitterPositionFixed(CSorvikReceiverParams* params, unsigned channel,
                                                 const geo_llh& position);
  virtual bool StartSorvikTransmitterResection(CSorvikReceiverParams* params, unsigned channel, int sites);
  virtual bool StopSorvikTransmitterResection(CSorvikReceiverParams* params, unsigned channel, int site, bool);
  virtual int GetSorvikResectionSiteCount(unsigned channel);
  virtual int GetSorvikResectionMeasurementCount(unsigned channel);
  virtual void SendSorvikSensorAttitudeData(double a, double b, double c);
  virtual void SendSorvikSensorRollPitchHeadingData(double roll, double pitch, double heading);
  bool SetMotionRoving() override;
  bool SetRoverMode() override;
  // The base's dual-receiver mode, then the beam configuration with the sensor's set-up.
  bool SetOstrevelMode() override;
  // The message sets with the position-with-beam message.
  jgps_CommandType BinaryMessagingCommand() override;
  bool SetMotionStatic() override;
  // After each fast position: whether the machine is inside the current transmitter's beam.
  void PositionChange10Hz() override;
  bool MakeObservation(SensorObservation& observation) override;
  // The current transmitter's grid point.
  bool StationPos(CGeoPoint& station) override;
  // A new project's stations go to the beam engine on the update thread; the wait ends once no
  // upload is in progress.
  void ProjectChanged() override;
  void WaitForProjectChangeFinish() override;
  // The base's, not connectable; the receivers stop synchronising their clocks to the event
  // marker when the auxiliary is no dual-receiver slave.
  void SetAuxiliaryGPS(CGPS* auxiliary, bool slave, bool sharesCorrections, bool forwardsFix);
  using CGPS::SetAuxiliaryGPS;
  // The valve calibrations run with the beam engine off.
  bool StartElevationValveCalibrationUpper() override;
  bool StartElevationValveCalibrationLower() override;
  bool StartElevationValveCalibration() override;
  bool StopElevationValveCalibration() override;
  bool StartSlopeValveCalibrationUpper() override;
  bool StartSlopeValveCalibrationLower() override;
  bool StartSlopeValveCalibration() override;
  bool StopSlopeValveCalibration() override;
  // The height of a station's optical centre (its height plus the instrument height).
  static double OpticalCentreHeight(const CSorvikTransmitterParams& station);

  static CString StaticIdentifier() { return L"pzGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_PZ; }
  bool IsSorvikSensor() override { return true; }
  virtual bool GetSorvikOn() { return m_bSorvikOn.load(); }
  bool PZGPSOn() { return m_bSorvikOn.load(); }
  virtual void SetSorvikOn(bool on) { m_bSorvikOn.store(on); }
  bool CornerOfSorvikTx() const { return m_bCornerOfSorvikTx.load(); }
  // The values the receiver answered, as the handlers stored them.
  int Conservatism() const { return m_nConservatism.load(); }
  float TCOR() const { return m_fTCOR.load(); }
  bool CurrentOptionsReceived() const { return m_bCurrentOptions.load(); }
  std::array<char, kKeyTextSize> KeyText() const;

protected:
  void JGPS_GetSorvikConservatismHandler(int level) override { m_nConservatism.store(level); }
  void JGPS_GetSorvikTCORHandler(float value) override { m_fTCOR.store(value); }
  virtual void JGPS_GetCurrentOptionsHandler(bool received) { m_bCurrentOptions.store(received); }
  // The first 64 characters of the text; a shorter text is padded with zero characters.
  void JGPS_GetEncryptionKeyHandler(const char* text) override;
  // With scrambling on, the text is scrambled with the key and put in square brackets.
  void EncryptPacket(char* text, std::size_t length) override;
  void JGPS_GPSTimeHandler(const geo_llh& position, const std::uint8_t* sorvik) override;
  void JGPS_WrappedDataHandler(char port, const std::uint8_t* data, std::size_t capacity, std::size_t length) override;
  void JGPS_SorvikAiding(bool on) override;
  void JGPS_CornerOfTx(bool corner) override;
  bool OpenSensorComms(bool configure) override;
  bool SerialPortInUse(int port) override;
  // Stops the messages and asks for the static set with the beam; what SetMotionStatic sends
  // under its own command time-out.
  bool SendStaticMessageSet();
  // The stations of the site's project (none without a project).
  std::vector<CSorvikTransmitterParams> ProjectStations() const;
  // The beam sensor's port path and letter.
  std::string SorvikPortPath() const;
  // Gives `point` the site localization and the WGS84 position, and works out its grid form.
  static void SetLocalized(CGeoPoint& point, const geo_llh& position);
  // The beam configuration with the sensor's set-up after a mode, up to five tries.
  bool ConfigureBeamAfterMode();
  // The beam sensor's set-up through a pair of receiver pipes: identification, calibration
  // tables of the project's stations, gain. False when the pipes do not open.
  bool UploadSorvikSensor(CSorvikReceiverParams& params, const std::vector<CSorvikTransmitterParams>& stations);
  // Tells the status button, under the button lock, when there is one.
  void TellButton(const std::function<void(CpzGPSElevationControlButton&)>& call);

  // Held from filling the shared command record to reading the answer it left, so that the
  // update threads and the UI never fill it at once.
  std::recursive_mutex m_beamCommandLock;
  mutable std::mutex m_beamLock; // guards the four doubles and the transmitter position below
  double m_dHeightA = JGPS_UnsetDouble;
  double m_dHeightB = JGPS_UnsetDouble;
  double m_dBeamAngle = JGPS_UnsetDouble;
  geo_llh m_transmitterPosition{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  CGeoPoint m_transmitterPoint; // the transmitter position in grid, under m_beamLock
  std::atomic<int> m_nCurrentTransmitter{-1};
  std::atomic<int> m_nBeamCode{0};
  std::atomic<int> m_nSorvikPort{2};
  std::atomic<bool> m_bScramblingOn{false};
  std::atomic<bool> m_bConfiguring{false};
  std::atomic<bool> m_bPreviousAiding{false};
  mutable std::mutex m_settingsLock;
  XMLpzGPS m_gainSettings; // under m_settingsLock
  std::unique_ptr<CSorvikReceiverParams> m_pReceiverParams;
  std::unique_ptr<CpzGPSDiagnosticsDlg> m_pDiagnosticsPage;
  std::vector<std::thread> m_updateThreads; // joined by the destructor
  std::mutex m_updateLock;

  static std::mutex m_txUploadLock;
  static int m_sorvikTxuploadInProgress; // under m_txUploadLock
  static std::atomic<int> m_sorvikTxUploadTotal;
  static std::atomic<int> m_sorvikTxUploadCount;
  // The menus' state and dialogs (user-interface thread).
  int m_nFirstMenuId = 0;
  int m_nTxMenuId = -1;
  std::unique_ptr<CSorvikTransmittersDlg> m_pTransmittersDlg;
  std::unique_ptr<CSorvikTXSetupDlg> m_pTxSetupDlg;
  std::unique_ptr<CSorvikRXSetupDlg> m_pRxSetupDlg;
  std::unique_ptr<CSorvikStationDlg> m_pStationDlg;
  std::unique_ptr<CSorvikReceiverPage> m_pReceiverPage;
  std::unique_ptr<VU21MessageBox> m_pNoLocalizationMsg;

  std::atomic<bool> m_bSorvikOn{false};
  std::atomic<bool> m_bCornerOfSorvikTx{false};
  std::atomic<int> m_nConservatism{0};
  std::atomic<float> m_fTCOR{0.0f};
  std::atomic<bool> m_bCurrentOptions{false};
  mutable std::mutex m_keyLock;
  char m_szKeyText[kKeyTextSize] = {}; // under m_keyLock
};

// The answers the two code-correction modes share: the receiver drives no valves of its own but
// reports slope-valve control, and uses corrections.
class CCodeCorrectedGPS : public virtual CGPS {
public:
  CCodeCorrectedGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory,
                    AdjustmentDlgFactory adjustmentFactory);
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CCodeCorrectedGPS() override { StopThreads(); }

  // The valve controller is ignored.
  void SetValveControlInterface(CValveControlInterface*) override {}
  bool HasElevationValveControl() override { return false; }
  bool HasSlopeValveControl() override { return true; }
  bool UsesDifferentialCorrections() override { return true; }

  // Positions of both modes (CodeDifferentialGPS.cpp): without a calibrated site localization
  // none is valid (string 15212); a connected receiver's position is valid with the position
  // bit, and when `differential` is asked for only with the differential bit as well ("Fix").
  bool PositionDataValid(CString& text, bool differential) override;
  using CGPS::PositionDataValid;
  // Good quality is a code-differential solution (fix bit 0x04).
  bool CheckAcceptablePositionQuality() override;
  // The basic binary message set whatever the model.
  jgps_CommandType BinaryMessagingCommand() override { return 0x00B; }
  // The receiver's dynamics stay: going static only re-enables the messages once a second with
  // the covariance message; roving sends nothing.
  bool SetMotionStatic() override;
  bool SetMotionRoving() override { return true; }
  // Back to the message set once a second.
  bool StopFastPositioning() override;

protected:
  // A command of the table with the values of its placeholders, sent through SendJCommand (so
  // that a simulator of the receiver takes it in its stead), or retried up to `tries` times.
  bool Command(jgps_CommandType number, std::initializer_list<JFill> fills = {});
  bool RetryCommand(jgps_CommandType number, int tries, std::initializer_list<JFill> fills);

private:
  // Held from filling the shared command record to the end of its exchange.
  std::recursive_mutex m_fillLock;
};

class CHalvexSBASGPS : public CCodeCorrectedGPS {
public:
  CHalvexSBASGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {},
                 AdjustmentDlgFactory adjustmentFactory = {});
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CHalvexSBASGPS() override { StopThreads(); }

  static CString StaticIdentifier() { return L"HalvexAugmentedGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_SBAS; }
  // The status button of a receiver with code corrections.
  static CGPSElevationControlButton* CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id);
  bool UsesSatelliteBasedDifferentialCorrections() override { return true; }
  bool NeedAPreciseFixForHeadingCalcs() override { return false; }

  // Positioning with satellite-based augmentation (SBASGPS.cpp): its own output commands.
  bool StartFastPositioning() override;
  bool SetPositionOutput(bool output) override;
  UINT GetSetupMenuFlags() override;
  int GetControlMenuIDs(int first, std::vector<MenuTree>&) override { return first; }
  int GetToolMenuIDs(int first, std::vector<MenuTree>&) override { return first; }

protected:
  bool SetRoverMode() override;
};

// The receiver in code-differential mode (DGPS corrections from a radio or a network instead of
// carrier-phase RTK): its position engine in code-differential mode on the corrections port,
// the plain message set at 1, 5 or 10 Hz as its code-differential options allow
// (CodeDifferentialGPS.cpp).
class CHalvexCodeDifferentialGPS : public CCodeCorrectedGPS {
public:
  CHalvexCodeDifferentialGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                             ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {});
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CHalvexCodeDifferentialGPS() override { StopThreads(); }

  static CString StaticIdentifier() { return L"HalvexCodeDifferentialGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_CODE_DIFFERENTIAL; }
  // The status button for the site's localization, its display manual; the caller owns it.
  static CGPSElevationControlButton* CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id);
  bool UsesSatelliteBasedDifferentialCorrections() override { return false; }

  bool StartFastPositioning() override;
  // Sets the raw and position intervals to the fast period; with `output` the message set
  // follows (5 x 5 tries).
  bool SetPositionOutput(bool output) override;

  // The fast output period: 1000 ms, 200 ms with the 5 Hz option (0x800), 100 ms with the 10 Hz
  // option (0x1000).
  DWORD FastOutputPeriod();

protected:
  // Input mode "cmd" on every port but the command port, the radio's own preparation, the
  // corrections port's rate and input mode by correction type, the code-differential engine
  // on it and, with network corrections, the receiver's GGA to the caster every 10 s.
  bool SetRoverMode() override;
};
