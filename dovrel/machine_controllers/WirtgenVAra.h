// CWirtgenVAra: the CAN network of a Wirtgen machine (curber, paver or surface miner), the S-Net
// network extended. Besides the S-Net elevation frames it sends the working point's position
// (northing, easting, elevation), the chainage of the two steering points, the machine
// configuration and, every hundredth elevation send, one track configuration in turn; it
// receives the machine's depth-of-cut readings (left, centre, right), two elevation readings
// that feed two 2D sensors, and four slopes that feed four slope sensors.
//
// Threads: the owner's control thread sets and sends; the link's receive thread decodes. The
// depth readings and the kept received frames sit under the receive lock; the slopes and
// elevations are atomics; the sensors are called with no lock of this class held. The
// track-configuration cadence and index are this object's own.
#pragma once

#include "dovrel/can/SNet.h"
#include "dovrel/machine_controllers/CanFrameSet.h"
#include "dovrel/sensor/SlopeControlInterface.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

class CSlopeSensor;
class CWirtgen2DSensor;
class CWirtgenVAraRxDiagnosticsDlg;

// Which track a configuration belongs to (1 to 4).
enum WirtgenTrackOffset : int {};

class CWirtgenVAra : public CSNet, public CSlopeControlInterface {
public:
  static constexpr UINT IDS_WIRTGEN_CAN = 16043;
  static constexpr DWORD kAcceptance = 0xFFC4;

  // The outgoing frames of this network, beside the S-Net ones.
  enum Frame : int {
    FRAME_NORTHING = 0,
    FRAME_EASTING = 1,
    FRAME_ELEVATION = 2,
    FRAME_TRACK_CONFIG = 3,
    FRAME_CHAINAGE = 4,
    FRAME_COUNT = 5,
  };
  // The received frames, in the order of the kept copies and counts.
  enum Received : int {
    RX_DEPTH_LEFT = 0,
    RX_DEPTH_CENTRE = 1,
    RX_DEPTH_RIGHT = 2,
    RX_ELEVATION_A = 3,
    RX_ELEVATION_B = 4,
    RX_SLOPES = 5,
    RX_COUNT = 6,
  };
  static constexpr DWORD kFrameIds[FRAME_COUNT] = {0x51B, 0x51C, 0x51D, 0x51E, 0x51F};
  static constexpr DWORD kReceivedIds[RX_COUNT] = {0x028, 0x032, 0x030, 0x001, 0x002, 0x18F};
  // Elevation sends between two track-configuration frames.
  static constexpr int kConfigCadence = 100;
  // Elevation sends with a right primary side between two machine-configuration frames, less 1.
  static constexpr int kSecondaryCadence = 10;

  explicit CWirtgenVAra(CXMLMachineFile& file);
  ~CWirtgenVAra() override;

  static CString StaticIdentifier() { return L"Wirtgen"; }

  // ---- CControlInterface ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_WIRTGEN_CAN; }
  // The S-Net pages, then the receive page.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CSNet::GetDiagnosticPages;
  void EndDiagnostics() override;

  // ---- CImplementControlInterface ----
  void SetLPSSystemInUse(ImplementControlPosition position, bool on) override;
  void SetLPSTracking(ImplementControlPosition position, bool on) override;
  void SetMachineConfiguration(TSDMachineType machine, TSDSensorType sensor, TSDMounting mounting,
                               TSDTrackConfiguration tracks, TSDSensorType secondSensor) override;

  // ---- CSteeringControlInterface ----
  // Position 0 stores its chainage, position 1 stores its own and sends the chainage frame.
  void SetStationing(SteeringControlPosition position, double station) override;

  // ---- C2DElevationControlInterface ----
  C2DElevationSensor* GetElevationSensor(SensorMountPoint mount) override;
  void GetElevationSensors(std::vector<C2DElevationSensor*>& out) override;
  void ReleaseElevationSensor(C2DElevationSensor*) override {}
  bool SetElevationOffset(SensorMountPoint, double, bool) override { return true; }
  bool SetElevationOffsetDirect(SensorMountPoint, double) override { return true; }
  double ElevationOffset(SensorMountPoint) override { return 0.0; }
  double ElevationSetpoint(SensorMountPoint) override { return 0.0; }
  double SetElevationOnGrade(SensorMountPoint, double) override { return 0.0; }

  // ---- CSlopeControlInterface ----
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;

  // ---- own ----
  // 48 bytes: the last received frames 0x028, 0x032, 0x030, 0x001, 0x002, 0x18F.
  virtual void GetRxPacketContents(std::vector<BYTE>& bytes);
  virtual void GetRxPacketContents(BYTE* bytes);
  virtual void GetRxPacketCounts(int& depthLeft, int& depthCentre, int& depthRight, int& elevationA,
                                 int& elevationB, int& slopes);
  // Depths in metres, the raw elevations and the four slopes (radians).
  virtual void GetRxDiagnosticData(double& depthLeft, double& depthCentre, double& depthRight,
                                   double& elevationA, double& elevationB, double& slopeA, double& slopeB,
                                   double& slopeC, double& slopeD);
  // Stores (or replaces) the configuration of one track.
  virtual void SetTrackConfiguration(WirtgenTrackOffset index, double first, double second);
  // Sends the configuration of the present track and moves on to the next; false when it has
  // none (the index then stays) or the frame was refused.
  virtual bool SendConfigPacket();
  virtual void SetSlopeControlInUse(bool left, bool right);

  // The last depth of a side with its bytes 2 and 5; true once per received frame.
  bool DepthOfCutLeft(unsigned short& depth, BYTE& byte2, BYTE& byte5);
  bool DepthOfCutRight(unsigned short& depth, BYTE& byte2, BYTE& byte5);
  bool DepthOfCutCentre(unsigned short& depth, BYTE& byte2, BYTE& byte5);
  void GetSlope(double& a, double& b, double& c, double& d) const;
  // Sends the three position frames in order, stopping at the first refused one; true when all
  // three went out.
  bool SetNEZ(double northing, double easting, double elevation);

  // The sent frames as they stand and their counts (for pages and tests).
  tagCAN_PACKET FrameCopy(Frame frame) const { return m_frames.Copy(frame); }
  int FrameSentCount(Frame frame) const { return m_frames.SentCount(frame); }
  int ConfigIndex() const { return m_configIndex.load(); }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  bool SendLeftElevationPacket() override;
  bool SendRightElevationPacket() override;
  void GetXMLParameters(XMLSNet& record) override;

private:
  enum Side : int { DEPTH_LEFT = 0, DEPTH_CENTRE = 1, DEPTH_RIGHT = 2 };
  struct Depth {
    unsigned short depth = 0;
    BYTE byte2 = 0xFF;
    BYTE byte5 = 0;
    bool fresh = false;
  };
  struct Track {
    CString name;
    double first = 0.0;
    double second = 0.0;
  };

  bool ReadDepth(Side side, unsigned short& depth, BYTE& byte2, BYTE& byte5);
  bool WriteFrame(Frame frame);
  void SetByte7Bit(ImplementControlPosition position, BYTE bit, bool on);

  can_frames::CanFrameSet m_frames{FRAME_COUNT};
  std::array<CSlopeSensor*, 4> m_slopeSensors{};
  std::array<std::atomic<double>, 4> m_slopes{};
  std::atomic<double> m_elevationA{0.0};
  std::atomic<double> m_elevationB{0.0};
  std::atomic<bool> m_slopeInUseLeft{false};
  std::atomic<bool> m_slopeInUseRight{false};
  std::array<CWirtgen2DSensor*, 2> m_elevationSensors{};
  mutable std::mutex m_sensorLock;
  CWirtgenVAraRxDiagnosticsDlg* m_rxPage = nullptr; // UI thread

  // ---- under m_receiveLock ----
  mutable std::mutex m_receiveLock;
  std::array<Depth, 3> m_depths{};
  std::array<std::array<BYTE, 8>, RX_COUNT> m_received{};
  std::array<int, RX_COUNT> m_receivedCounts{};

  // ---- owner's thread ----
  std::mutex m_trackLock;
  std::map<int, Track> m_tracks;
  std::atomic<int> m_configCadence{kConfigCadence};
  std::atomic<int> m_configIndex{1};
  std::atomic<int> m_secondaryCadence{0};
};
