// The receiver operations the radios call, bound to the receiver driver's correction links,
// pipes and tunnel. The long-range Bluetooth link's rover, stop and base-service operations are
// not in the driver: they answer "not offered".
#include "dovrel/radio/RadioReceiverCalls.h"

#include "dovrel/gnss/GPS.h"

#include <cstring>

namespace radio_receiver {

namespace {
constexpr Answer kNotOffered{};
Answer Done(bool ok, int value = 0) { return Answer{true, ok, value}; }
CString Wide(const char* text) { return CString(CA2W(text ? text : "")); }
} // namespace

Answer EnableStandardRadio(CGPS& receiver, int port, DWORD baudRate, const char* modemId)
{
  return Done(receiver.EnableStandardRadio(port, static_cast<int>(baudRate), Wide(modemId)) != 0);
}

Answer EnablePPPOverGSM(CGPS& receiver, int port, const char* number, const char* pin, const char* modemId)
{
  return Done(receiver.EnablePPPOverGSM(port, Wide(number), Wide(pin), Wide(modemId)));
}

Answer EnablePPPOverGPRS(CGPS& receiver, int port, DWORD baudRate, const char* dialNumber, const char* simPin,
                         const char* apn, const char* networkId, const char* password, const char* modemId)
{
  return Done(receiver.EnablePPPOverGPRS(port, static_cast<int>(baudRate), Wide(dialNumber), Wide(simPin), Wide(apn),
                                         Wide(networkId), Wide(password), Wide(modemId)));
}

Answer EnablePPPOverCDMA(CGPS& receiver, int port, DWORD baudRate, const char* dialNumber, const char* simPin,
                         const char* apn, const char* networkId, const char* password, const char* modemId)
{
  return Done(receiver.EnablePPPOverCDMA(port, static_cast<int>(baudRate), Wide(dialNumber), Wide(simPin), Wide(apn),
                                         Wide(networkId), Wide(password), Wide(modemId)));
}

Answer ClosePPPConnection(CGPS& receiver) { return Done(receiver.ClosePPPConnection()); }

Answer GetVirtualCorrectionsPortFromProfile(CGPS& receiver)
{
  const int port = receiver.GetVirtualCorrectionsPortFromProfile();
  return Done(port >= 0, port);
}

Answer EnableCorrectionDataTunnelling(CGPS& receiver, int port, DWORD baudRate, int correctionType)
{
  return Done(receiver.EnableCorrectionDataTunnelling(port, static_cast<int>(baudRate), correctionType));
}

Answer DisableDataTunnelling(CGPS& receiver, int port) { return Done(receiver.DisableDataTunnelling(port)); }

Answer SendCorrectionDataThroughTunnel(CGPS& receiver, const unsigned char* bytes, int count)
{
  return Done(receiver.SendCorrectionDataThroughTunnel(bytes, count));
}

Answer SetTCPIPConnection(CGPS& receiver, int portIndex, DWORD, const char* server, int serverPort, const char*)
{
  int virtualPort = portIndex;
  const bool ok = receiver.SetTCPIPConnection(virtualPort, 0, Wide(server), serverPort, 0);
  return Done(ok, virtualPort);
}

Answer SetNTRIPConnection(CGPS& receiver, const char* server, int serverPort, const char* user,
                          const char* password, const char* mountPoint, int portIndex, WORD format, bool needsGGA,
                          int networkType)
{
  int virtualPort = portIndex;
  const bool ok = receiver.SetNTRIPConnection(Wide(server), serverPort, Wide(user), Wide(password), Wide(mountPoint),
                                              virtualPort, format, needsGGA, networkType);
  return Done(ok, virtualPort);
}

Answer BTTervascSetupRover(CGPS& receiver) { return Done(receiver.BTTervascSetupRover() != 0, 0); }
Answer BTTervascStop(CGPS& receiver) { return Done(receiver.BTTervascStopConnection() != 0, 0); }
Answer BTTervascStartBaseService(CGPS& receiver, const char* text, int service)
{
  return Done(receiver.BTTervascStartBaseService(Wide(text), service) != 0, 0);
}

std::string OwnPortName(CGPS& receiver) { return receiver.Port(); }

Answer PipeOpen(CGPS& receiver, const char* from, const char* to, DWORD baudRate, int a, int b, int c)
{
  const int pipe = receiver.PipeOpen(from, to, baudRate, static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                     static_cast<unsigned char>(c));
  return Done(pipe >= 0, pipe);
}

Answer PipeSend(CGPS& receiver, int pipe, const char* text)
{
  receiver.PipeSend(pipe, reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
  return Done(true);
}

Answer PipeSendAndReceive(CGPS& receiver, int send, int receive, const char* text, int count, char* reply, int size,
                          DWORD timeoutMs)
{
  const int got = receiver.PipeSendAndReceive(send, receive, reinterpret_cast<const unsigned char*>(text), count,
                                              reinterpret_cast<unsigned char*>(reply), size, timeoutMs);
  return Done(got > 0, got);
}

Answer PipeClose(CGPS& receiver, int pipe)
{
  receiver.PipeClose(pipe);
  return Done(true);
}

} // namespace radio_receiver
