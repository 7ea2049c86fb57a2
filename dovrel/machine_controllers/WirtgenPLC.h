// CWirtgenPLC: the serial link (19200 baud, even parity) to the own programmable controller of a
// Wirtgen machine. Each control cycle the paver model hands it the elevation values, cross-track
// errors and leg angles; they are encoded into one fixed 40-byte telegram (an SD2 frame: 0x68,
// length 34 twice, 0x68, 34 checked bytes, the checksum over them, 0x16), which a writer thread
// sends once per SendSteeringData. A reader thread takes the PLC's replies in 40-byte blocks; the
// last block is kept for the diagnostics and counted (nothing in it is interpreted).
//
// Command words are unsigned 16-bit, low byte first, an offset from 500 (neutral) held to 0..1000.
// Loss of pzGPS or of a 3D sensor is told to the PLC only through the status byte (bit 2
// elevation fault, bit 3 steering fault) after a hold in which the side's elevation words are
// neutral and the steering words are the last ones sent with both sensors good.
//
// Threads: the machine model's thread (setters and sends), the UI thread (menu, diagnostics), the
// writer and the reader. The state lock guards the working telegram and every setting; the send
// lock the finished telegram the writer sends and the received block. They are never held at once.
#pragma once

#include "dovrel/machine_controllers/LinkThreads.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/FrontRearValveGains.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CCommsAbstractionLayer;
class CNumericKeypad;
class CSensorClock;
class CWinThread;
class CWirtgenPLCDiagnosticsDlg;
class CXMLMachineFile;
struct XMLWirtgenPLC;

// Collects the PLC's byte stream and cuts it into 40-byte blocks. At most kCapacity bytes are held.
class CWirtgenPLCReplyReader {
public:
  static constexpr std::size_t kCapacity = 100;
  static constexpr std::size_t kBlock = 40;

  // Where the next read goes and how much it may bring.
  BYTE* Space() { return m_buffer + m_count; }
  std::size_t Room() const { return kCapacity - m_count; }
  // `count` bytes were read into Space(); no more than Room() are taken.
  void Added(std::size_t count);
  // Copies what fits of `data`; how many bytes were taken.
  std::size_t Append(const BYTE* data, std::size_t size);
  void Clear() { m_count = 0; }
  std::size_t Count() const { return m_count; }
  bool Complete() const { return m_count >= kBlock; }
  // With a complete block held: copies it to `block`, removes it and returns true.
  bool Take(BYTE (&block)[kBlock]);

private:
  BYTE m_buffer[kCapacity]{};
  std::size_t m_count = 0;
};

class CWirtgenPLC : public CImplementControlInterface,
                    public CSteeringControlInterface,
                    public CFrontRearValveGains {
public:
  static constexpr UINT IDS_WIRTGEN_PLC = 16079;
  static constexpr int kTelegramLength = 40;
  static constexpr int kPacketContentsLength = 2 * kTelegramLength;
  static constexpr DWORD kBaudRate = 19200;
  // A 3D sensor reported bad is held this long before the fault bits are raised.
  static constexpr DWORD k3DSensorHoldMs = 2000;
  static constexpr WORD kNeutral = 500;
  static constexpr WORD kWordMax = 1000;
  static constexpr BYTE kElevationFault = 0x04;
  static constexpr BYTE kSteeringFault = 0x08;
  static constexpr int kStatusByte = 36;
  static constexpr int kChecksumByte = 38;
  // What a diagnostic double reads before anything was handed in.
  static constexpr double kNotYet = 2e-308;
  static constexpr std::size_t kTraceLines = CBoundedTraces::kLines;

  // The waits of the link, each defaulting to the controller's value; a test sets them to
  // milliseconds.
  struct Timing {
    DWORD readPauseMs = 1;    // after an empty or failed read
    int readTimeOutMs = 1000; // the argument of every read (the port's time-outs bound it)
    DWORD joinLimitMs = 3000; // CloseComms waits this long for each thread before closing the port
  };

  // Builds the serial link and the events; reads nothing (the owner calls UpdateParametersFromXML).
  explicit CWirtgenPLC(CXMLMachineFile& file);
  // Closes the link when the owner has not, so no thread outlives the object.
  ~CWirtgenPLC() override;
  CWirtgenPLC(const CWirtgenPLC&) = delete;
  CWirtgenPLC& operator=(const CWirtgenPLC&) = delete;

  static CString StaticIdentifier() { return L"WirtgenPLC"; }
  // The clock of the pzGPS and 3D-sensor holds; the system's by default.
  void SetClock(const CSensorClock& clock) { m_clock.store(&clock); }
  // Set before OpenComms.
  void SetTiming(const Timing& timing) { m_timing = timing; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_WIRTGEN_PLC; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // "OK pz Loss Time" at the first id while pzGPS is used on a side; the first id + 1 either way.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  // Positions 3 and 4 (front multiplier and gain) and 0 and 1 (rear); others are ignored.
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override;
  void SetNopzTimeout(DWORD timeoutMs) override;
  DWORD NopzTimeout() override;
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  void SetLPSTracking(ImplementControlPosition, bool) override {}
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double) override {}
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return 0.0; }
  bool FrontAndRearControl() override { return true; }
  void SetStopped(bool stopped) override;
  void SetUseElevationControl(bool) override {}
  // Neutralises the words of a side in its hold and raises the elevation fault after it; sends
  // nothing.
  void SendElevationData() override;
  void SendElevationStopPacket() override {}
  // The working telegram, then the received block (80 bytes).
  virtual void GetPacketContents(std::vector<unsigned char>& bytes);
  virtual void GetPacketContents(unsigned char* out);
  virtual void GetPacketCounts(int& sent, int& received);
  virtual void GetDiagnosticData(double& frontInput, double& frontCrossTrack, double& rearInput,
                                 double& rearCrossTrack, double& velocity, bool& stopped, bool& reversing);

  // ---- CSteeringControlInterface ----
  // Position 4 (front) and 5 (rear): the error is kept negated.
  void SetCrossTrackError(SteeringControlPosition position, double error) override;
  // Position 4 (front) and 5 (rear): encodes that end's steering word.
  void SetLegAngle(SteeringControlPosition position, double angle) override;
  void SetLeftAndRightRadii(double, double) override {}
  void SetSteerRadius(SteeringControlPosition, double) override {}
  void SetStationing(SteeringControlPosition, double) override {}
  void SetRadiusForwardPosition(double) override {}
  double RadiusForwardPosition() override { return 0.0; }
  void SetUseSteeringControl(bool) override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  void SetVelocity(double velocity) override;
  void SetSteeringStopped(bool stopped) override;
  void SetReversing(bool reversing) override;
  // Holds or refreshes the steering words, sets the steering fault bit, and hands the telegram
  // to the writer.
  void SendSteeringData() override;
  void SendSteeringStopPacket() override {}
  bool CanDoSteerinGain() override { return true; }
  double SteeringGainFront() override;
  double SteeringGainRear() override;
  double CrossTrackGainFront() override;
  double CrossTrackGainRear() override;
  void SetSteeringGainFront(double gain) override;
  void SetSteeringGainRear(double gain) override;
  void SetCrossTrackGainFront(double gain) override;
  void SetCrossTrackGainRear(double gain) override;

  // ---- settings (multipliers are kept as reals and read back truncated) ----
  void SetElevationMultiplierFront(int multiplier);
  int ElevationMultiplierFront();
  void SetElevationMultiplierRear(int multiplier);
  int ElevationMultiplierRear();
  void SetCrossTrackMultiplierFront(int multiplier);
  int CrossTrackMultiplierFront();
  void SetCrossTrackMultiplierRear(int multiplier);
  int CrossTrackMultiplierRear();
  void SetSteeringMultiplierFront(int multiplier);
  int SteeringMultiplierFront();
  void SetSteeringMultiplierRear(int multiplier);
  int SteeringMultiplierRear();
  // The whole track length; half of it is kept.
  void SetTrackLength(double length);
  double TrackLength();

  // The command word of a real command: truncated toward zero, offset by 500, held to 0..1000
  // before it is narrowed (not a number gives neutral).
  static WORD CommandWord(double command);
  // The sum of bytes 4 to 37, modulo 256.
  static BYTE Checksum(const unsigned char* telegram);

  // The newest lines of the link's debugger output.
  std::vector<std::string> Traces() const;

protected:
  // The finished telegram for the writer; `length` 0 when `size` cannot hold it.
  void GetCyclicTxPacket(unsigned char* out, int size, int& length);
  // One 40-byte block from the PLC: kept for the diagnostics and counted; other lengths are not.
  void NewCyclicRxPacket(const unsigned char* bytes, int length);
  // Writes the checksum, copies the telegram for the writer and wakes it.
  void SendCyclicTxPacket();
  // The valve interface's raise (front) and lower (rear) gains.
  void SetElevationGain(bool front, double gain) override;
  double ElevationGain(bool front) override;

private:
  enum End : int { FRONT = 0, REAR = 1 };

  static UINT ReadThreadProc(LPVOID self);
  static UINT WriteThreadProc(LPVOID self);
  void ReadLoop();
  void WriteLoop();
  DWORD Now() const;
  void Pause();
  void Trace(const std::string& line) const;
  // Waits for a worker thread within the join limit; one that did not end is logged, and waited
  // for again once the port is closed (which ends its transfer).
  // Under m_lock.
  void PutWordLocked(int at, double command);
  void NeutralSideLocked(int side);
  void ToRecord(XMLWirtgenPLC& record);
  void FromRecord(const XMLWirtgenPLC& record);

  std::atomic<const CSensorClock*> m_clock;
  Timing m_timing;
  CCommsAbstractionLayer* m_comms = nullptr;
  HANDLE m_sendEvent = nullptr;
  std::mutex m_openLock; // OpenComms and CloseComms
  CLinkThreads m_threads; // the reader and the writer, their stop flag and event
  std::atomic<int> m_sent{0};
  std::atomic<int> m_received{0};
  std::atomic<int> m_menuId{0};
  // UI thread only.
  CNumericKeypad* m_keypad = nullptr;
  CWirtgenPLCDiagnosticsDlg* m_page = nullptr;

  // ---- under m_lock ----
  mutable std::mutex m_lock;
  std::array<BYTE, kTelegramLength> m_telegram{};
  double m_crossTrack[2] = {0.0, 0.0};
  double m_steeringInput[2] = {0.0, 0.0};
  double m_velocity = kNotYet;
  bool m_stopped = false;
  bool m_steeringStopped = false;
  bool m_reversing = false;
  DWORD m_last3DGood[2] = {0, 0};
  DWORD m_lastPzOn[2] = {0, 0};
  std::array<BYTE, 4> m_heldSteering{0xF4, 0x01, 0xF4, 0x01};
  bool m_3DOK[2] = {false, false};
  bool m_pzGPSOn[2] = {false, false};
  bool m_cornerOfSorvikTx[2] = {false, false};
  double m_elevationMultiplier[2] = {3000.0, 3000.0};
  double m_crossTrackMultiplier[2] = {1350.0, 1350.0};
  double m_steeringMultiplier[2] = {900.0, 900.0};
  double m_halfTrackLength = 0.953;
  DWORD m_nopzTimeoutMs = 2000;
  double m_steeringGain[2] = {1.0, 1.0};
  double m_crossTrackGain[2] = {1.0, 1.0};
  double m_elevationGain[2] = {1.0, 1.0};

  // ---- under m_sendLock ----
  mutable std::mutex m_sendLock;
  std::array<BYTE, kTelegramLength> m_sendCopy{};
  std::array<BYTE, kTelegramLength> m_receiveArea{};

  mutable CBoundedTraces m_traces;
};
