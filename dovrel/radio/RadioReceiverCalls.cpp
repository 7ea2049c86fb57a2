// The receiver operations the radios call. The receiver driver offers its NTRIP link call
// (which it refuses while its correction links are missing); the port preparation, PPP links,
// tunnel, pipes, long-range Bluetooth link and UDP socket are not in the driver yet and answer
// "not offered".
#include "dovrel/radio/RadioReceiverCalls.h"

#include "dovrel/gnss/GPS.h"

namespace radio_receiver {

namespace {
constexpr Answer kNotOffered{};
} // namespace

Answer EnableStandardRadio(CGPS&, int, DWORD, const char*) { return kNotOffered; }
Answer EnablePPPOverGSM(CGPS&, int, const char*, const char*, const char*) { return kNotOffered; }
Answer EnablePPPOverGPRS(CGPS&, int, DWORD, const char*, const char*, const char*, const char*, const char*,
                         const char*)
{
  return kNotOffered;
}
Answer EnablePPPOverCDMA(CGPS&, int, DWORD, const char*, const char*, const char*, const char*, const char*,
                         const char*)
{
  return kNotOffered;
}
Answer ClosePPPConnection(CGPS&) { return kNotOffered; }
Answer GetVirtualCorrectionsPortFromProfile(CGPS&) { return kNotOffered; }
Answer EnableCorrectionDataTunnelling(CGPS&, int, DWORD, int) { return kNotOffered; }
Answer DisableDataTunnelling(CGPS&, int) { return kNotOffered; }
Answer SendCorrectionDataThroughTunnel(CGPS&, const unsigned char*, int) { return kNotOffered; }
Answer SetTCPIPConnection(CGPS&, int, DWORD, const char*, int, const char*) { return kNotOffered; }

Answer SetNTRIPConnection(CGPS& receiver, const char* server, int serverPort, const char* user,
                          const char* password, const char* mountPoint, int portIndex, WORD format, bool needsGGA,
                          int networkType)
{
  Answer answer;
  answer.offered = true;
  int virtualPort = portIndex;
  answer.ok = receiver.SetNTRIPConnection(CString(CA2W(server)), serverPort, CString(CA2W(user)),
                                          CString(CA2W(password)), CString(CA2W(mountPoint)), virtualPort, format,
                                          needsGGA, networkType);
  answer.value = virtualPort;
  return answer;
}

Answer BTTervascSetupRover(CGPS&) { return kNotOffered; }
Answer BTTervascStop(CGPS&) { return kNotOffered; }
Answer BTTervascStartBaseService(CGPS&, const char*, int) { return kNotOffered; }
Answer OwnPort(CGPS&) { return kNotOffered; }
Answer PipeOpen(CGPS&, const char*, const char*, DWORD, int, int, int) { return kNotOffered; }
Answer PipeSend(CGPS&, int, const char*) { return kNotOffered; }
Answer PipeSendAndReceive(CGPS&, int, int, const char*, int, char*, int, DWORD) { return kNotOffered; }
Answer PipeClose(CGPS&, int) { return kNotOffered; }
Answer OpenUDPCorrectionSocket(CGPS&, int, int) { return kNotOffered; }

} // namespace radio_receiver
