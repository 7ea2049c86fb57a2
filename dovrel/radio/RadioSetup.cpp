// The radio types' receiver set-up: the rover set-up, rover shutdown and base set-up
// behaviours, and the direct network connection's callbacks.
#include "dovrel/radio/RadioTypes.h"

#include "dovrel/gnss/CMRClientSocket.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/RadioReceiverCalls.h"

#include <atomic>
#include <cstdio>
#include <cstring>

using namespace radio_types;
namespace rr = radio_receiver;

namespace {

// The receiver's corrections port of a radio on the Bluetooth COM port: "/dev/ser/b".
constexpr int kBluetoothCorrectionsPort = 1;
// The receiver's ports the direct network connection tunnels into: "/dev/mvp/a" on firmware
// newer than 3.5, "/dev/ser/c" before.
constexpr int kVirtualPortA = 11;
constexpr int kSerialPortC = 2;
constexpr double kFirmwareWithVirtualPorts = 3.5;
// The AT answer set-up's reply limit (63 characters and the terminator).
constexpr int kModemReplySize = 64;

// Stored texts in narrow form, as the receiver and the network client take them.
CStringA Narrow(const CString& text) { return CStringA(CW2A(text)); }

bool SharesPrimaryCorrections(const CGPS& receiver) { return receiver.IsSharingCorrectionsWithPrimaryGPS(); }

} // namespace

void CTabledRadio::Pause(DWORD ms) const
{
  if (m_waits.Pause)
    m_waits.Pause(ms);
  else
    Sleep(ms);
}

bool CTabledRadio::SetupRTKRover(CGPS* receiver, bool& link, int& portIndex)
{
  const CStringA modemId = GRIL_ID();
  const int port = GNSSPort();

  // The standard radio: a receiver port prepared for the radio, or the Bluetooth relay.
  auto standard = [&]() {
    if (port == kRadioBluetoothComPort) {
      portIndex = kBluetoothCorrectionsPort;
    } else if (!rr::EnableStandardRadio(*receiver, port, GNSSBaudRate(), modemId).offered) {
      return false; // the receiver cannot prepare a port for a radio yet
    }
    if (port == kRadioBluetoothComPort)
      OpenBTRedirection(kRadioBluetoothComPort, receiver);
    return true;
  };

  switch (m_type.rover) {
  case Rover::Base:
    return CGNSSRadio::SetupRTKRover(receiver, link, portIndex);
  case Rover::Standard:
    return receiver && standard();
  case Rover::StandardSharing:
    if (!receiver)
      return false;
    if (SharesPrimaryCorrections(*receiver))
      return true;
    return standard();
  case Rover::StandardCMR:
    if (!receiver)
      return false;
    receiver->SetMaxSvsInCMR(m_type.cmrSatellites);
    receiver->SetGlonassOffset(m_type.cmrGlonassOffset);
    return standard();
  case Rover::AlincoInternal:
    if (!receiver)
      return false;
    receiver->SetHP2Switch(1);
    Pause(m_waits.AlincoSwitch);
    receiver->SetMaxSvsInCMR(m_type.cmrSatellites);
    receiver->SetGlonassOffset(m_type.cmrGlonassOffset);
    return standard();
  case Rover::SatelInternal:
    if (!receiver)
      return false;
    if (SharesPrimaryCorrections(*receiver))
      return true;
    return rr::EnableStandardRadio(*receiver, port, GNSSBaudRate(), modemId).offered;
  case Rover::Presence:
    return receiver != nullptr;
  case Rover::GSMDialup:
  case Rover::GSMDialupProfile: {
    if (!receiver)
      return false;
    if (SharesPrimaryCorrections(*receiver))
      return true;
    if (!rr::EnablePPPOverGSM(*receiver, port, Narrow(GSMModemNumber()), Narrow(GSMModemPIN()), modemId)
             .Succeeded())
      return false;
    link = true;
    if (m_type.rover == Rover::GSMDialupProfile) {
      const rr::Answer profile = rr::GetVirtualCorrectionsPortFromProfile(*receiver);
      if (!profile.offered)
        return false;
      portIndex = profile.value;
    }
    return true;
  }
  case Rover::NetworkGPRS:
  case Rover::NetworkCDMA: {
    if (!receiver)
      return false;
    if (SharesPrimaryCorrections(*receiver))
      return true;
    const IPModemSettings& ip = IPModemData();
    const CStringA password = Narrow(ip.NetworkPassword), id = Narrow(ip.NetworkID), apn = Narrow(ip.NetworkAPN),
                   pin = Narrow(ip.SimPin), dial = Narrow(ip.DialupNumber);
    const bool gprs = m_type.rover == Rover::NetworkGPRS;
    const rr::Answer up = gprs ? rr::EnablePPPOverGPRS(*receiver, port, GNSSBaudRate(), dial, pin, apn, id, password,
                                                       modemId)
                               : rr::EnablePPPOverCDMA(*receiver, port, GNSSBaudRate(), dial, pin, apn, id, password,
                                                       modemId);
    if (!up.Succeeded())
      return false;
    link = true;
    // The receiver names the port it takes for the caster's corrections: the caller reads them there.
    if (!ip.NTRIPLogin) {
      const rr::Answer tcp = rr::SetTCPIPConnection(*receiver, portIndex, GNSSBaudRate(),
                                                    Narrow(ip.ServerName), ip.ServerPort, modemId);
      if (tcp.offered)
        portIndex = tcp.value;
      return tcp.offered;
    }
    bool needsGGA = false;
    int format = gprs ? static_cast<int>(CorrectionType()) : radio_correction::kCMRPlus;
    for (const CGPSNTRIPMountPoint& point : ip.MountPoints) {
      if (CString(CA2W(point.Name)) != ip.CurrentMountPoint)
        continue;
      link = point.NetworkSolution != 0;
      needsGGA = point.NMEARequired != 0;
      if (gprs) {
        AddCorrectionType(radio_correction::kNone, point.Format);
        format = static_cast<int>(CorrectionType());
      } else {
        format = point.Format;
      }
      break;
    }
    const rr::Answer ntrip = rr::SetNTRIPConnection(
        *receiver, Narrow(ip.ServerName), ip.ServerPort, Narrow(ip.NTRIPUsername), Narrow(ip.NTRIPPassword),
        Narrow(ip.CurrentMountPoint), portIndex, static_cast<WORD>(format), needsGGA, ip.NetworkType);
    if (ntrip.offered)
      portIndex = ntrip.value;
    return ntrip.offered;
  }
  case Rover::TarvelloSerial: {
    link = CorrectionType() == GPS_CORRECTION_RTCM_VRS;
    portIndex = -1;
    // The receiver port names cover ports 0 to 4 only; any other port fails rather than
    // reading past the name table.
    const char* name = ReceiverPortName(port);
    if (!receiver || !name)
      return false;
    char text[96];
    std::snprintf(text, sizeof(text), "em,%s,/msg/nmea/GGA:%0.1f\r\n", name, 1.0);
    const bool gga = receiver->SendString(text);
    std::snprintf(text, sizeof(text), "em,%s,/msg/nmea/ZDA:%0.1f\r\n", name, 10.0);
    const bool zda = receiver->SendString(text);
    return gga && zda;
  }
  case Rover::TarvelloDirect:
    return receiver && rr::EnableCorrectionDataTunnelling(*receiver, port, GNSSBaudRate(), CorrectionType())
                           .Succeeded();
  case Rover::DirectNetwork: {
    if (!receiver)
      return false;
    link = true;
    portIndex = receiver->FirmwareVersionNumber() > kFirmwareWithVirtualPorts ? kVirtualPortA : kSerialPortC;
    SetGNSSPort(portIndex);
    if (SharesPrimaryCorrections(*receiver))
      return rr::EnableCorrectionDataTunnelling(*receiver, GNSSPort(), GNSSBaudRate(), CorrectionType()).Succeeded();
    CNetworkCorrectionsClient* client = NetworkCorrectionsClient();
    if (!client)
      return false;
    const IPModemSettings& ip = IPModemData();
    bool open = false;
    if (!ip.NTRIPUsername.IsEmpty() && !ip.NTRIPPassword.IsEmpty())
      open = client->OpenNTRIPConnection(Narrow(ip.ServerName), ip.ServerPort, Narrow(ip.NTRIPUsername),
                                         Narrow(ip.NTRIPPassword), Narrow(ip.CurrentMountPoint),
                                         radio_network::PositionCallback, radio_network::DataCallback,
                                         radio_network::StateCallback, receiver);
    else
      open = client->OpenTCPIPConnection(Narrow(ip.ServerName), ip.ServerPort, radio_network::PositionCallback,
                                         radio_network::DataCallback, radio_network::StateCallback, receiver);
    if (!open)
      return false;
    if (rr::EnableCorrectionDataTunnelling(*receiver, GNSSPort(), GNSSBaudRate(), CorrectionType()).Succeeded())
      return true;
    // No tunnel to carry the corrections: the connection would only run idle.
    client->CloseConnection();
    return false;
  }
  case Rover::Tervasc:
    return receiver && rr::BTTervascSetupRover(*receiver).offered;
  case Rover::UDPRelay:
    return receiver && UDPSocket().Open(static_cast<std::uint16_t>(IPPort()), receiver, port) == cmrsock_OK;
  }
  return false;
}

void CTabledRadio::ShutdownRTKRover(CGPS* receiver)
{
  switch (m_type.shutdown) {
  case Shutdown::Base:
    return;
  case Shutdown::CloseRedirection:
    if (GNSSPort() == kRadioBluetoothComPort)
      CloseBTRedirection();
    return;
  case Shutdown::ClosePPP:
    if (receiver)
      rr::ClosePPPConnection(*receiver);
    return;
  case Shutdown::CloseNetwork:
    if (!receiver)
      return;
    if (!SharesPrimaryCorrections(*receiver))
      if (CNetworkCorrectionsClient* client = NetworkCorrectionsClient())
        client->CloseConnection();
    rr::DisableDataTunnelling(*receiver, GNSSPort());
    return;
  case Shutdown::DisableTunnel:
    if (receiver)
      rr::DisableDataTunnelling(*receiver, GNSSPort());
    return;
  case Shutdown::StopTervasc:
    if (receiver)
      rr::BTTervascStop(*receiver);
    return;
  }
}

bool CTabledRadio::SetupRTKBase(CGPS* receiver)
{
  switch (m_type.base) {
  case BaseSetup::Base:
    return CGNSSRadio::SetupRTKBase(receiver);
  case BaseSetup::CMRLimits:
    if (!receiver)
      return false;
    receiver->SetMaxSvsInCMR(m_type.cmrSatellites);
    receiver->SetGlonassOffset(m_type.cmrGlonassOffset);
    return true;
  case BaseSetup::TervascService: {
    if (!receiver)
      return false;
    return rr::BTTervascStartBaseService(*receiver, "test", 0).Succeeded();
  }
  case BaseSetup::ATAnswer: {
    const char* name = ReceiverPortName(GNSSPort());
    if (!receiver || !name)
      return false;
    // From the modem on the radio's port to the port the controller is on, then back: once the
    // controller's port echoes to the modem, the receiver takes no further command.
    const std::string ownPort = rr::OwnPortName(*receiver);
    if (ownPort.empty())
      return false;
    const char* own = ownPort.c_str();
    const rr::Answer fromModem = rr::PipeOpen(*receiver, name, own, GNSSBaudRate(), 0, 8, 1);
    if (!fromModem.offered || fromModem.value == -1)
      return false;
    const rr::Answer toModem = rr::PipeOpen(*receiver, own, name, GNSSBaudRate(), 0, 8, 1);
    if (!toModem.offered || toModem.value == -1) {
      rr::PipeClose(*receiver, fromModem.value);
      return false;
    }
    Pause(m_waits.ModemGuard);
    rr::PipeSend(*receiver, toModem.value, "+++");
    Pause(m_waits.ModemGuard);
    char reply[kModemReplySize];
    for (const char* command : {"ATE0\r", "ATS211=1\r", "ATS0=1\r"})
      rr::PipeSendAndReceive(*receiver, toModem.value, fromModem.value, command,
                             static_cast<int>(std::strlen(command)), reply, kModemReplySize - 1, m_waits.ModemReply);
    rr::PipeClose(*receiver, toModem.value);
    rr::PipeClose(*receiver, fromModem.value);
    return true;
  }
  }
  return false;
}

// --- The direct network connection's callbacks ---

namespace radio_network {
namespace {

// The process-wide stamp of the last trouble or source-table message, shared by every radio
// and read and renewed by the network clients' threads.
std::atomic<DWORD> g_lastStateMessage{0};
std::atomic<DWORD (*)()> g_stateClock{nullptr};

DWORD StateTicks()
{
  DWORD (*clock)() = g_stateClock.load();
  return clock ? clock() : GetTickCount();
}

// GGA fix qualities of the receiver's fix flags, first match wins.
int FixQuality(WORD flags)
{
  if (flags & 0x10)
    return 4;
  if (flags & 0x08)
    return 5;
  if (flags & 0x04)
    return 2;
  if (flags & 0x02)
    return 1;
  return 0;
}

constexpr double kUndefined = 2e-308;

} // namespace

void SetStateClock(DWORD (*clock)()) { g_stateClock.store(clock); }
void ResetStateStamp() { g_lastStateMessage.store(0); }

bool PositionCallback(geo_llh& position, SYSTEMTIME& utc, float& dop, int& satellites, int& fix, void* context)
{
  auto* receiver = static_cast<CGPS*>(context);
  if (!receiver || !receiver->CommsConnected())
    return false;
  // Flag 0x02: the receiver has a valid position.
  const WORD flags = receiver->PosFix();
  if (!(flags & 0x02))
    return false;
  if (!receiver->GetUTCTime(utc))
    GetSystemTime(&utc);
  receiver->GetWGS84(position);
  satellites = receiver->PosNumberOfSVs();
  dop = static_cast<float>(receiver->PosPDOP());
  fix = FixQuality(flags);
  return position.lat != kUndefined && position.lon != kUndefined && position.height != kUndefined;
}

bool DataCallback(const unsigned char* bytes, int count, void* context)
{
  auto* receiver = static_cast<CGPS*>(context);
  if (!receiver)
    return true;
  // The receiver's tunnel passes the bytes on to an auxiliary receiver that shares its
  // corrections, so they are sent once, to the primary.
  rr::SendCorrectionDataThroughTunnel(*receiver, bytes, count);
  return true;
}

bool StateCallback(netrtk_State state, void* context)
{
  auto* receiver = static_cast<CGPS*>(context);
  UINT message = 0;
  bool limited = true;
  switch (static_cast<int>(state)) {
  case 1:
  case netrtk_NoSocket:
  case netrtk_NoAnswer:
    message = 0x840D;
    break;
  case netrtk_MountPointRefused:
    message = 0x840F;
    break;
  case netrtk_Connected:
    message = 0x840E;
    limited = false;
    break;
  default:
    return true;
  }
  if (limited) {
    const DWORD now = StateTicks();
    DWORD last = g_lastStateMessage.load();
    // Only the thread that renews the stamp posts.
    do {
      if (now - last <= kStateMessageInterval)
        return true;
    } while (!g_lastStateMessage.compare_exchange_weak(last, now));
  }
  if (receiver)
    receiver->NotifyAll(message, 0, 0);
  return true;
}

} // namespace radio_network
