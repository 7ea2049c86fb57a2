// The receiver operations the radios call to prepare a receiver for their link, in one place.
//
// Each call answers whether the receiver offers the operation at all (`offered`) and, when it
// does, its result (`ok`). Operations the receiver driver does not offer (its long-range
// Bluetooth link) answer `offered` false and do nothing, so a set-up that needs one fails
// instead of claiming a link that was never made; binding one is a change to this file only.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CGPS;

namespace radio_receiver {

struct Answer {
  bool offered = false;
  bool ok = false;
  int value = 0; // the operation's number, where it gives one
  bool Succeeded() const { return offered && ok; }
};

// Prepares a receiver port for a radio with its modem id.
Answer EnableStandardRadio(CGPS& receiver, int port, DWORD baudRate, const char* modemId);
// Dial-up and cellular data links.
Answer EnablePPPOverGSM(CGPS& receiver, int port, const char* number, const char* pin, const char* modemId);
Answer EnablePPPOverGPRS(CGPS& receiver, int port, DWORD baudRate, const char* dialNumber, const char* simPin,
                         const char* apn, const char* networkId, const char* password, const char* modemId);
Answer EnablePPPOverCDMA(CGPS& receiver, int port, DWORD baudRate, const char* dialNumber, const char* simPin,
                         const char* apn, const char* networkId, const char* password, const char* modemId);
Answer ClosePPPConnection(CGPS& receiver);
// The receiver port the modem profile sends corrections to (`value`).
Answer GetVirtualCorrectionsPortFromProfile(CGPS& receiver);
// The correction tunnel from the controller into a receiver port.
Answer EnableCorrectionDataTunnelling(CGPS& receiver, int port, DWORD baudRate, int correctionType);
Answer DisableDataTunnelling(CGPS& receiver, int port);
Answer SendCorrectionDataThroughTunnel(CGPS& receiver, const unsigned char* bytes, int count);
// The receiver's own network links.
Answer SetTCPIPConnection(CGPS& receiver, int portIndex, DWORD baudRate, const char* server, int serverPort,
                          const char* modemId);
Answer SetNTRIPConnection(CGPS& receiver, const char* server, int serverPort, const char* user,
                          const char* password, const char* mountPoint, int portIndex, WORD format, bool needsGGA,
                          int networkType);
// The long-range Bluetooth link.
Answer BTTervascSetupRover(CGPS& receiver);
Answer BTTervascStop(CGPS& receiver);
Answer BTTervascStartBaseService(CGPS& receiver, const char* name, int value);
// The receiver's name of the port this system talks to it through (empty: unknown).
std::string OwnPortName(CGPS& receiver);
// Pass-through pipes between two receiver ports: `value` is the pipe (-1: none).
Answer PipeOpen(CGPS& receiver, const char* from, const char* to, DWORD baudRate, int a, int b, int c);
Answer PipeSend(CGPS& receiver, int pipe, const char* text);
// Sends `count` bytes through `send` and reads through `receive` a reply of at most `size`
// bytes within `timeoutMs` (`value`: the bytes read).
Answer PipeSendAndReceive(CGPS& receiver, int send, int receive, const char* text, int count, char* reply, int size,
                          DWORD timeoutMs);
Answer PipeClose(CGPS& receiver, int pipe);

} // namespace radio_receiver
