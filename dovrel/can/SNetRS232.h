// CSNetRS232: the S-Net network over an RS-232 line. The left elevation, right elevation and
// steering packets go out together as one 28-byte serial frame (see SNetSerialFrame.h), written
// by a writer thread of this object's own: the control thread fills the frame and hands it
// over, the writer writes the latest frame handed over. Every setter, status rule, menu and
// diagnostics operation is the CAN network's; the serial sends skip the CAN sends' zeroing
// rules, copies and counts, and stationing is not carried by this link.
//
// The serial transport is made from the default serial record at 9600 baud; the owner names the
// port (SetSerialParameters) before OpenComms.
#pragma once

#include "dovrel/can/SNet.h"
#include "dovrel/can/SNetSerialFrame.h"

#include <mutex>

class CCommsAbstractionLayer;
class CWinThread;
struct XMLComms;

class CSNetRS232 : public CSNet {
public:
  static constexpr UINT IDS_GENERIC_RS232 = 15325;

  explicit CSNetRS232(CXMLMachineFile& file);
  // Closes the interface first when the owner has not.
  ~CSNetRS232() override;

  CString Identifier() const override { return L"VAra RS232"; }
  UINT StringID() const override { return IDS_GENERIC_RS232; }
  // Opens the serial transport and starts the writer thread; false when the port does not open.
  bool OpenComms() override;
  // Stops and joins the writer thread and closes the port; true.
  bool CloseComms() override;
  void SendSteeringData() override;

  // Replaces the serial transport's settings (a closed transport only).
  void SetSerialParameters(const XMLComms& comms);
  // The frame handed over last.
  snet_serial::Frame SerialFrame() const;

protected:
  bool SendLeftElevationPacket() override;
  bool SendRightElevationPacket() override;
  void GetXMLParameters(XMLSNet& record) override;
  // Hands the frame to the writer thread.
  void SendCyclicTxPacket();
  // The frame handed over last, when `size` holds it; `length` 28, else 0.
  void GetCyclicTxPacket(BYTE* buffer, size_t size, size_t& length);

private:
  static UINT WriterThread(LPVOID self);
  void WriterLoop();
  // Copies a packet's data bytes into the frame, marking an elevation packet's status byte.
  void CopyIntoFrame(Packet packet, size_t offset);

  CCommsAbstractionLayer* m_serial = nullptr;
  snet_serial::Frame m_frame{}; // the control thread's
  snet_serial::Frame m_handOver{};
  mutable std::mutex m_handOverLock;
  HANDLE m_sendEvent = nullptr;
  HANDLE m_stopEvent = nullptr;
  CWinThread* m_writer = nullptr;
  std::mutex m_openLock;
};
