/*
 * Runs request-and-reply exchanges with the transmitter: an operation frames a command, writes it,
 * reads a reply of limited size and hands the bytes to the sorvik_tx readers. What they accept is
 * stored in the caller's station record. The exchanges share one receive buffer that is cleared
 * before each read, so a reply has to be parsed before the next one is requested. Connect creates
 * the transport, and the later operations return 0 unless its link is open.
 */
#include "dovrel/laser/SorvikTransmitter.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/laser/SorvikTransmitterReplies.h"
#include "platform/base/WinTime.h"
#include "platform/net/Serial.h"
#include "project/SorvikTransmitterParams.h"
#include "zentha/EpochTime.h"
#include "zentha/PlatformInfo.h"

#include <cstring>
#include <string>

namespace {

constexpr int kIdentityAttempts = 3;
constexpr DWORD kShortReply = 20;
// Used both as the read size and as the exact length RetrieveCalibration demands.
constexpr DWORD kCalibrationReply = 78;
// The acknowledgement text sought is ten characters long, which leaves room for two more bytes.
constexpr DWORD kAcknowledgement = 12;
// The wait passed to each read; the serial transport relies on the time-outs instead.
constexpr int kReadWaitMs = 500;
// The handheld whose port 7 is its daisy-chain link to the transmitter.
constexpr int kDaisyHandheld = 7;
constexpr int kDaisyPort = 7;
// From this operating-system code on, the short time-outs apply.
constexpr int kShortTimeOutSystem = 9;

} // namespace

CSorvikTransmitter::CSorvikTransmitter(CSorvikTransmitterParams* station, const SorvikTransmitterWaits& waits)
    : m_pStation(station), m_waits(waits)
{
}

CSorvikTransmitter::~CSorvikTransmitter()
{
  // The link is closed while the transport still exists, then the transport, which the driver
  // owns, is deleted.
  Disconnect();
  delete m_pComms;
}

bool CSorvikTransmitter::LinkOpen() const
{
  return m_pComms && m_pComms->CommsIsOpen();
}

bool CSorvikTransmitter::Write(const char* frame, DWORD length)
{
  DWORD written = 0;
  return m_pComms->WriteBytes(reinterpret_cast<const unsigned char*>(frame), length, &written) &&
         written == length;
}

DWORD CSorvikTransmitter::Read(DWORD count)
{
  // Clearing keeps bytes of an earlier, longer reply out of this one. The buffer holds 500 bytes,
  // well above the largest count requested, 78.
  std::memset(m_buffer, 0, sizeof m_buffer);
  DWORD read = 0;
  if (!m_pComms->ReadBytes(m_buffer, count, &read, kReadWaitMs))
    return 0;
  // The count is capped at the requested size, so the readers never look beyond it. A failed read
  // returns 0, the same as no bytes.
  return read > count ? count : read;
}

int CSorvikTransmitter::Connect(XMLComms& comms)
{
  // Has to come before ChangeCommsObject, which is given these settings to make the transport.
  if (_handheldVersion() == kDaisyHandheld && comms.ComPortNum == kDaisyPort) {
    comms.ConnectionType = L"Serial Daisy";
    comms.BaudRate[0] = 115200;
    comms.BaudRateIndex = 0;
    comms.DataBits = 8;
    comms.Parity = 0;
    comms.StopBits = 0;
    comms.UseRTS = true;
    comms.DaisyPort = 0;
  }
  bool reopen = false;
  CCommsAbstractionLayer::ChangeCommsObject(comms, &m_pComms, reopen);
  if (!m_pComms)
    return 0;
  if (m_waits.transportWaits)
    m_pComms->SetWaits(*m_waits.transportWaits);

  COMMTIMEOUTS timeOuts{};
  if (!m_waits.systemTimeOuts) {
    // With the usual COMMTIMEOUTS rule a read may take multiplier times bytes plus constant. For a
    // 20-byte reply the short set below allows 5 * 20 + 5 = 105 ms, the long one 20 * 20 + 50 =
    // 450 ms.
    timeOuts = {m_waits.readInterval, m_waits.readMultiplier, m_waits.readConstant, m_waits.writeMultiplier,
                m_waits.writeConstant};
  } else if (_operatingsystem() >= kShortTimeOutSystem) {
    timeOuts = {5, 5, 5, 2, 5};
  } else {
    timeOuts = {0, 20, 50, 20, 50};
  }
  m_pComms->SetCommTimeOuts(timeOuts);
  if (!m_pComms->CommsOpen())
    return 0;
  Sleep(m_waits.settleMs);

  const std::string frame = sorvik_tx::Frame(sorvik_tx::IdentityBody());
  // Only a reply without the prefix leads to another attempt. A failed write or an empty firmware
  // text leaves the loop, and the link is closed below.
  for (int attempt = 0; attempt < kIdentityAttempts; ++attempt) {
    if (!Write(frame.data(), static_cast<DWORD>(frame.size())))
      break;
    const DWORD got = Read(kShortReply);
    CString firmware;
    const sorvik_tx::IdentityReply reply = sorvik_tx::ReadIdentity(m_buffer, got, firmware);
    if (reply == sorvik_tx::IdentityReply::Read) {
      m_pStation->m_identifier = firmware;
      return 1;
    }
    if (reply == sorvik_tx::IdentityReply::Empty)
      break;
    // Discards what is left of the unrecognised bytes so that they do not run into the next reply.
    m_pComms->PurgeRX();
  }
  m_pComms->CommsClose();
  return 0;
}

int CSorvikTransmitter::RetrieveCalibration()
{
  if (!LinkOpen())
    return 0;
  m_pComms->PurgeTXRX();
  for (int block = 1; block <= 4; ++block) {
    const std::string frame = sorvik_tx::Frame(sorvik_tx::CalibrationBody(block));
    Write(frame.data(), static_cast<DWORD>(frame.size()));
    const DWORD got = Read(kCalibrationReply);
    // A short reply ends the retrieval, and blocks stored in earlier rounds stay in the record.
    if (got != kCalibrationReply)
      return 0;
    sorvik_tx::CalibrationReply reply;
    const bool read = sorvik_tx::ReadCalibration(m_buffer, got, reply);
    if (reply.fields >= 1)
      m_pStation->m_channel = reply.channel;
    if (!read || reply.block < 1 || reply.block > 4)
      return 0;
    // Blocks count from 1 and table rows from 0, so block 3 fills row 2. The range check above
    // keeps the index within the four rows.
    std::memcpy(m_pStation->m_calibrationTable[reply.block - 1], reply.values, sizeof reply.values);
  }
  return 1;
}

// The letter selects the command and is also sought in the reply, so an answer to the other query
// is not accepted. The destination needs two elements and is written after both axes have been
// read.
int CSorvikTransmitter::RetrieveLevelAdjustment(char letter, double* destination)
{
  if (!LinkOpen())
    return 0;
  m_pComms->PurgeTXRX();
  const std::string frame = sorvik_tx::Frame(letter == 'M' ? sorvik_tx::CurrentAdjustmentBody()
                                                           : sorvik_tx::FactoryAdjustmentBody());
  Write(frame.data(), static_cast<DWORD>(frame.size()));
  const DWORD got = Read(kShortReply);
  std::int16_t axis1 = 0, axis2 = 0;
  if (!sorvik_tx::ReadAdjustment(letter, m_buffer, got, axis1, axis2))
    return 0;
  destination[0] = sorvik_tx::ArcSecondsToRadians(axis1);
  destination[1] = sorvik_tx::ArcSecondsToRadians(axis2);
  return 1;
}

int CSorvikTransmitter::RetrieveCurrentLevelAdjustment()
{
  return RetrieveLevelAdjustment('M', m_pStation->m_currentLevelAdjustment);
}

int CSorvikTransmitter::RetrieveFactoryLevelAdjustment()
{
  return RetrieveLevelAdjustment('K', m_pStation->m_factoryLevelAdjustment);
}

int CSorvikTransmitter::SendLevelAdjustment(int axis1, int axis2)
{
  if (!LinkOpen())
    return 0;
  m_pComms->PurgeTXRX();
  const std::string frame = sorvik_tx::Frame(sorvik_tx::SetAdjustmentBody(axis1, axis2));
  if (!Write(frame.data(), static_cast<DWORD>(frame.size())))
    return 0;
  const DWORD got = Read(kAcknowledgement);
  if (!sorvik_tx::ReadAcknowledgement(m_buffer, got))
    return 0;
  // Stamped after the acknowledgement, so a refused or unanswered command leaves the old time. The
  // adjustment values in the record are not touched here.
  m_pStation->m_calibrationTime = _currentjavatime();
  return 1;
}

void CSorvikTransmitter::Disconnect()
{
  // The transport object is kept for a later Connect, and a second call finds the link closed and
  // does nothing.
  if (LinkOpen())
    m_pComms->CommsClose();
}
