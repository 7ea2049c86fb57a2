// CZuzizoru: the controller of a Zuzizoru machine on the CAN bus (250 kbit/s, 29-bit
// identifiers). It is the S-Net network's variant: the left and right elevation packets of
// CSNet go out under identifiers 0x18FF4008 and 0x18FF4108, and the machine's controller answers
// with a heartbeat of parameter group 0xFF45 (from any source address) that carries the screed
// and driving directions. Every elevation send supervises that heartbeat: more than 1000 ms
// without one closes the CAN adapter. Every other operation is CSNet's.
//
// Threads: HandlePacket runs on the link's receive thread, the sends and setters on the
// machine's control thread, the diagnostics page on the UI thread. The heartbeat's time, flag,
// directions and bytes sit under the heartbeat lock, the counts and override flags are atomics.
#pragma once

#include "dovrel/can/SNet.h"

#include <array>
#include <atomic>
#include <mutex>

class CZuzizoruDiagnosticsDlg;

// Two-bit codes of the heartbeat; their meaning is the machine's.
enum ZuzizoruScreedDirection : int {};
enum ZuzizoruDrivingDirection : int {};

class CZuzizoru : public CSNet {
public:
  static constexpr UINT IDS_ZUZIZORU = 15474;
  // The record's "Type" "Zuzizoru".
  static constexpr int kRecordKind = 3;
  static constexpr DWORD kLeftElevationId = 0x18FF4008;
  static constexpr DWORD kRightElevationId = 0x18FF4108;
  // The parameter group of the heartbeat: bits 8-23 of the identifier.
  static constexpr DWORD kHeartbeatGroup = 0xFF45;
  // The longest time without a heartbeat that keeps the link.
  static constexpr DWORD kHeartbeatTimeoutMs = 1000;

  explicit CZuzizoru(CXMLMachineFile& file);
  // Closes the link: no HandlePacket runs once this object's members go.
  ~CZuzizoru() override;

  static CString StaticIdentifier() { return L"Zuzizoru"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_ZUZIZORU; }

  // Sends the left elevation packet, then supervises the heartbeat (see the class comment);
  // with the override active, the heartbeat flag takes the overridden value instead.
  void SendElevationData() override;
  // Status bit 0 of byte 6 follows the flag at once: no loss time-out on this machine.
  void SetpzGPSOn(ImplementControlPosition position, bool on) override;

  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CSNet::GetDiagnosticPages;
  void EndDiagnostics() override;

  // 48 bytes: the 40 CSNet keeps of its last sent packets, then the last heartbeat's 8.
  void GetPacketContents(std::vector<BYTE>& bytes) override;
  using CSNet::GetPacketContents;
  // Left and right elevation packets sent, other frames received, heartbeats received.
  void GetPacketCounts(int& left, int& right, int& other, int& heartbeats) override;

  virtual bool HeartbeatOK();
  ZuzizoruScreedDirection ScreedDirection() const;
  ZuzizoruDrivingDirection DrivingDirection() const;
  // Activates the override for good and toggles its value (the first call makes it true).
  void OverrideMachineControlConnected();

  // A heartbeat frame's identifier: parameter group 0xFF45 whatever the source and priority.
  static bool IsHeartbeat(DWORD id) { return ((id >> 8) & 0xFFFF) == kHeartbeatGroup; }

protected:
  void HandlePacket(tagCAN_PACKET& packet) override;
  void GetXMLParameters(XMLSNet& record) override;
  void SetXMLParameters(const XMLSNet& record) override;

private:
  CZuzizoruDiagnosticsDlg* m_page = nullptr;

  // ---- under m_heartbeatLock ----
  mutable std::mutex m_heartbeatLock;
  DWORD m_heartbeatTime = 0; // 0: none since the last loss
  bool m_heartbeatOK = false;
  int m_screedDirection = 0;
  int m_drivingDirection = 0;
  std::array<BYTE, 8> m_heartbeatBytes{};

  std::atomic<bool> m_overrideActive{false};
  std::atomic<bool> m_overrideValue{false};
  std::atomic<int> m_heartbeats{0};
  std::atomic<int> m_otherFrames{0};
};
