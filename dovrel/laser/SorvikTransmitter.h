// CSorvikTransmitter: the driver of one laser transmitter on a serial link. It opens the link
// and reads the transmitter's firmware text, reads its four-block calibration table, reads the
// level adjustment in force and the factory one, and writes a new level adjustment. What it
// reads goes into the station record the caller owns; the driver keeps no data of its own.
//
// Calling order: Connect, then any number of exchanges, then Disconnect (or destruction). Every
// call blocks for the link's time-outs and returns 1 on success, 0 on failure; an exchange
// before a successful Connect or after Disconnect writes nothing and returns 0. A failed
// exchange leaves in the record what it had stored before it failed.
//
// One driver serves one exchange on its caller's stack and is never copied: the transport has
// exactly one owner.
#pragma once

#include "platform/base/WinTypes.h"

class CCommsAbstractionLayer;
class CSorvikTransmitterParams;
struct CommsWaits;
struct XMLComms;

// The waits of the link. The defaults are the system's: one second for the transmitter to
// settle after the link opens and the serial time-outs of the running system (read interval,
// read multiplier per byte, read constant, write multiplier per byte, write constant, in ms).
struct SorvikTransmitterWaits {
  DWORD settleMs = 1000;
  bool systemTimeOuts = true; // false: the five values below
  DWORD readInterval = 5;
  DWORD readMultiplier = 5;
  DWORD readConstant = 5;
  DWORD writeMultiplier = 2;
  DWORD writeConstant = 5;
  // The transport's own waits (a daisy-chain search, a Bluetooth port's pauses); null: the
  // system's. Not owned; must outlive Connect.
  const CommsWaits* transportWaits = nullptr;
};

class CSorvikTransmitter {
public:
  explicit CSorvikTransmitter(CSorvikTransmitterParams* station, const SorvikTransmitterWaits& waits = {});
  virtual ~CSorvikTransmitter();
  CSorvikTransmitter(const CSorvikTransmitter&) = delete;
  CSorvikTransmitter& operator=(const CSorvikTransmitter&) = delete;

  // Makes and opens the transport for `comms` and reads the firmware text (up to three
  // attempts). On the handheld model 7 with port 7 the settings are first rewritten in place to
  // that handheld's daisy-chain link. A failure closes the link.
  int Connect(XMLComms& comms);
  // Reads the channel number and the four calibration blocks; each block goes where the reply
  // says, and the channel is kept as soon as it has been read.
  int RetrieveCalibration();
  int RetrieveCurrentLevelAdjustment();
  int RetrieveFactoryLevelAdjustment();
  // Writes the adjustment (whole arc-seconds per axis) and stamps the record's adjustment time.
  int SendLevelAdjustment(int axis1, int axis2);
  void Disconnect();

  // The transport, null until Connect has made one (for the tests).
  CCommsAbstractionLayer* Transport() const { return m_pComms; }

private:
  bool LinkOpen() const;
  int RetrieveLevelAdjustment(char letter, double* destination);
  // Writes the whole frame; false when the write fails or is short.
  bool Write(const char* frame, DWORD length);
  // Reads up to `count` bytes into the cleared buffer; the number that arrived.
  DWORD Read(DWORD count);

  CSorvikTransmitterParams* m_pStation;
  CCommsAbstractionLayer* m_pComms = nullptr;
  SorvikTransmitterWaits m_waits;
  unsigned char m_buffer[500] = {};
};
