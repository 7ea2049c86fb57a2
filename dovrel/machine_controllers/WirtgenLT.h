// CWirtgenLT: the slope and elevation interface of a Wirtgen machine controller over CAN
// (125 kbit/s, 11-bit identifiers). Each control cycle it sends each side (left 0x2D0, right
// 0x2D1) an elevation frame (elevation deviation and cross slope) and an error frame that carries
// the stop condition; it receives the machine's own slope reading (0x096), which it passes to its
// one slope sensor.
//
// The stop condition: the machine stopped, a 3D sensor lost on either side (after 2 s of zeroed
// elevation words), or a side marked not good at its last send (pzGPS lost for longer than the
// loss time-out). It holds until both 3D sensors are good and both sides were good again.
//
// Threads: the setters and sends run on the owner's control thread; the slope and status frames
// arrive on the link's receive thread; the page reads copies on the UI thread. The frames sit in
// a frame set (a lock per frame), the received slope and its error flag are atomics, and the
// copies for the page are kept whole under one lock.
#pragma once

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <mutex>

class CSensorClock;
class CSlopeSensor;
class CWirtgenLTDiagnosticsDlg;

class CWirtgenLT : public CSlopeControlInterface, public CImplementControlInterface, public CHalvexCAN {
public:
  static constexpr UINT IDS_WIRTGEN_LT = 16129;
  static constexpr DWORD kLeftId = 0x2D0;
  static constexpr DWORD kRightId = 0x2D1;
  static constexpr DWORD kSlopeId = 0x096;
  static constexpr WORD kElevationLength = 7;
  static constexpr WORD kErrorLength = 3;
  // A lost 3D sensor zeroes the elevation word this long before the side stops.
  static constexpr DWORD k3DSensorGraceMs = 2000;

  // The outgoing frames, in the order of the display copies and counts.
  enum Frame : int {
    FRAME_LEFT_ELEVATION = 0,
    FRAME_RIGHT_ELEVATION = 1,
    FRAME_LEFT_ERROR = 2,
    FRAME_RIGHT_ERROR = 3,
    FRAME_COUNT = 4,
  };
  // The display copies: the four frames as last sent, the last slope and status frames.
  static constexpr int kSlopeCopy = 4;
  static constexpr int kStatusCopy = 5;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CWirtgenLT(CXMLMachineFile& file);
  ~CWirtgenLT() override;
  CWirtgenLT(const CWirtgenLT&) = delete;
  CWirtgenLT& operator=(const CWirtgenLT&) = delete;

  static CString StaticIdentifier() { return L"WirtgenR"; }
  // The clock of the pzGPS and 3D-sensor supervision; the system's by default.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  bool OpenComms() override;
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_WIRTGEN_LT; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CSlopeControlInterface: the one sensor whatever is asked ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override { return m_slopeSensor; }
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override { out.push_back(m_slopeSensor); }
  // The 48 bytes of the display copies.
  virtual void GetPacketContents(BYTE* bytes);
  // Left and right elevation sent, left and right error sent, slope and status frames received.
  virtual void GetPacketCounts(int& leftElevation, int& rightElevation, int& leftError, int& rightError,
                               int& slopes, int& statuses);

  // ---- CImplementControlInterface ----
  void SetImplementCrossSlope(ImplementControlPosition position, double angle, bool flag) override;
  void SetImplementMainSlope(ImplementControlPosition, double, bool) override {}
  void SetImplementElevation(ImplementControlPosition position, double value, bool flag) override;
  void SetNopzTimeout(DWORD timeout) override { m_nopzTimeout = timeout; }
  DWORD NopzTimeout() override { return m_nopzTimeout.load(); }
  void SetDualpzGPS(bool) override {}
  void Set3DSensorOK(ImplementControlPosition position, bool ok) override;
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;
  void SetGPSOn(ImplementControlPosition, bool, bool) override {}
  void Set5OrMoreSatellites(ImplementControlPosition, bool) override {}
  // Stored, not used.
  void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) override;
  void SetLPSSystemInUse(ImplementControlPosition, bool) override {}
  // The same as SetpzGPSOn.
  void SetLPSTracking(ImplementControlPosition position, bool on) override;
  void SetOutOfDesign(ImplementControlPosition, bool) override {}
  void SetWorkingWindow(double window) override { m_workingWindow = window; }
  void SetWorkingWindowTimeout(int) override {}
  double WorkingWindow() override { return m_workingWindow.load(); }
  bool FrontAndRearControl() override { return false; }
  void SetStopped(bool stopped) override { m_stopped = stopped; }
  void SetUseElevationControl(bool) override {}
  // Left elevation, left error, right elevation, right error.
  void SendElevationData() override;
  void SendSecondaryElevationData() override {}
  void SendElevationStopPacket() override {}

  // The last slope received and whether the machine reported a slope error since.
  void GetSlope(double& slope, bool& error) const;
  bool CornerOfSorvikTx(int side) const { return m_corner[side & 1].load(); }
  tagCAN_PACKET FrameCopy(Frame frame) const { return m_frames.Copy(frame); }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  virtual bool SendLeftElevationPacket() { return SendElevationPacket(0); }
  virtual bool SendRightElevationPacket() { return SendElevationPacket(1); }
  virtual bool SendLeftElevationErrorPacket() { return SendErrorPacket(0); }
  virtual bool SendRightElevationErrorPacket() { return SendErrorPacket(1); }
  // The machine stopped, either 3D sensor not good or either side not good at its last send.
  virtual bool StopTest();

private:
  bool SendElevationPacket(int side);
  bool SendErrorPacket(int side);
  // Keeps the frame's bytes as the page shows them and writes it with its own length.
  bool Write(Frame frame, WORD length);
  static int Side(ImplementControlPosition position);

  const CSensorClock* m_clock;
  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  can_frames::KeptBlocks<6> m_copies;
  CSlopeSensor* m_slopeSensor = nullptr;
  controller_menus::PzLossTimeMenu m_menu;
  CWirtgenLTDiagnosticsDlg* m_page = nullptr;
  std::atomic<DWORD> m_nopzTimeout{2000};
  std::atomic<double> m_workingWindow;
  std::atomic<bool> m_stopped{false};

  // ---- owner's thread (atomics: the page and tests read them) ----
  std::array<std::atomic<DWORD>, 2> m_last3DGood{};
  std::array<std::atomic<DWORD>, 2> m_lastPzOn{};
  std::array<std::atomic<bool>, 2> m_3DGood{};
  std::array<std::atomic<bool>, 2> m_pzOn{};
  std::array<std::atomic<bool>, 2> m_corner{};
  std::array<std::atomic<bool>, 2> m_sideGood{};

  // ---- receive thread ----
  std::mutex m_receiveLock;
  std::atomic<bool> m_slopeError{true};
  std::atomic<double> m_slope{0.0};
  std::atomic<int> m_slopeFrames{0};
  std::atomic<int> m_statusFrames{0};
};
