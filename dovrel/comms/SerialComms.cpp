#include "dovrel/comms/SerialComms.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTime.h"
#include "platform/gui/MessageBox.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr int kRates = 10;
constexpr DWORD kQueueSize = 4096;
constexpr Zentha_os kWindowsVista = 9;

struct SerialTypeName {
  const wchar_t* text;
  CommsType type;
};

constexpr SerialTypeName kSerialTypes[] = {
    {L"Serial Cable", SerialCable},       {L"Serial Modem", SerialModem},
    {L"Serial External", SerialExternal}, {L"Serial Remote", SerialRemote},
    {L"Serial Daisy", SerialDaisy},       {L"Serial Quillon Modem", SerialQuillonModem},
};

// The read and write time-outs a port starts with, by platform.
COMMTIMEOUTS DefaultTimeOuts()
{
  const Zentha_hh model = _handheldVersion();
  if (model == 21)
    return {5, 5, 5, 2, 5};
  if (_operatingsystem() >= kWindowsVista)
    return {10, 10, 10, 2, 5};
  if (model == 13)
    return {0, 20, 20, 2, 5};
  return {100, 20, 20, 2, 5};
}

// The time-outs a read of `count` bytes whose caller waits at most `timeOut` ms runs under: none
// (the port's own) when those end it by then, else the port's with the total cut to `timeOut`.
// The interval between bytes is kept, and a wait for the first byte stays one.
std::optional<COMMTIMEOUTS> CutReadTimeOuts(const COMMTIMEOUTS& port, DWORD count, int timeOut)
{
  if (timeOut <= 0 || count == 0)
    return std::nullopt;
  const DWORD limit = static_cast<DWORD>(timeOut);
  const DWORD interval = port.ReadIntervalTimeout;
  const DWORD multiplier = port.ReadTotalTimeoutMultiplier;
  const DWORD constant = port.ReadTotalTimeoutConstant;
  if (interval == MAXDWORD && multiplier == 0 && constant == 0)
    return std::nullopt; // returns what is queued at once
  COMMTIMEOUTS cut = port;
  if (interval == MAXDWORD && multiplier == MAXDWORD && constant != 0 && constant != MAXDWORD) {
    if (constant <= limit)
      return std::nullopt;
    cut.ReadTotalTimeoutConstant = limit;
    return cut;
  }
  const std::uint64_t total = std::uint64_t{multiplier} * count + constant;
  if (total != 0 && total <= limit)
    return std::nullopt;
  cut.ReadTotalTimeoutMultiplier = 0;
  cut.ReadTotalTimeoutConstant = limit;
  return cut;
}

} // namespace

CSerialComms::CSerialComms(const XMLComms& comms)
    : CCommsAbstractionLayer(comms), m_timeOuts(DefaultTimeOuts()), m_rateIndex(comms.BaudRateIndex)
{
  CommsType type;
  if (RetrieveCommsType(comms, type))
    m_type = type;
}

// A transport deleted while open lets its port go: the device stays free for the next open (the
// port is opened exclusively). Quietly: a destructor runs on any thread, under its owner's locks,
// where the close's message box would hold every thread waiting on them.
CSerialComms::~CSerialComms()
{
  std::scoped_lock lock(m_writeLock, m_ioLock);
  const HANDLE port = m_port.exchange(INVALID_HANDLE_VALUE);
  if (port != INVALID_HANDLE_VALUE)
    CloseHandle(port);
}

CString CSerialComms::StaticIdentifier()
{
  return L"Serial";
}

CString CSerialComms::Identifier() const
{
  return StaticIdentifier();
}

bool CSerialComms::RetrieveCommsType(const XMLComms& comms, CommsType& type)
{
  for (const SerialTypeName& entry : kSerialTypes)
    if (comms.ConnectionType == entry.text) {
      type = entry.type;
      return true;
    }
  return false;
}

bool CSerialComms::CheckBaudRate(DWORD rate)
{
  static constexpr DWORD kSupported[] = {CBR_110,   CBR_300,   CBR_600,    CBR_1200,   CBR_2400,
                                         CBR_4800,  CBR_9600,  CBR_14400,  CBR_19200,  CBR_38400,
                                         CBR_56000, CBR_57600, CBR_115200, CBR_128000, CBR_256000};
  return std::find(std::begin(kSupported), std::end(kSupported), rate) != std::end(kSupported);
}

bool CSerialComms::CommsError()
{
  const DWORD error = ::GetLastError();
  m_lastError = error;
  m_lastErrorStringID = error == ERROR_ACCESS_DENIED    ? IDS_COMM_PORT_IN_USE
                        : error == ERROR_FILE_NOT_FOUND ? IDS_COMM_PORT_MISSING
                                                        : IDS_COMM_PORT_ERROR;
  return false;
}

bool CSerialComms::IsBluetoothWithPause() const
{
  const Zentha_hh model = _handheldVersion();
  return (model == 13 || model == 6) && IsBluetoothComPort(m_comms);
}

// The rate index an open uses: the current one while it names a supported rate, else the
// configured one, else the first (a configured index past the list would read beyond it).
int CSerialComms::RateIndexFor(int index) const
{
  if (index < kRates && CheckBaudRate(m_comms.BaudRate[static_cast<size_t>(index)]))
    return index;
  return m_comms.BaudRateIndex < kRates ? m_comms.BaudRateIndex : 0;
}

bool CSerialComms::CommsOpen()
{
  CommsClose();
  CString name;
  name.Format(L"\\\\.\\COM%d", static_cast<int>(m_comms.ComPortNum));
  m_openedPort = m_comms.ComPortNum;
  if (IsBluetoothWithPause())
    Sleep(m_waits.BluetoothOpenPause);

  HANDLE port = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE)
    return CommsError();

  SetupComm(port, QueueSize(), QueueSize());
  PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  const int index = RateIndexFor(m_rateIndex.load());
  m_rateIndex = static_cast<BYTE>(index);
  dcb.BaudRate = m_comms.BaudRate[static_cast<size_t>(index)];
  dcb.ByteSize = m_comms.DataBits;
  dcb.Parity = m_comms.Parity;
  dcb.StopBits = m_comms.StopBits;
  dcb.fBinary = 1;
  dcb.fParity = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDsrSensitivity = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fAbortOnError = 0;
  dcb.fRtsControl = m_comms.UseRTS ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  SetCommState(port, &dcb);
  {
    std::lock_guard lock(m_ioLock);
    SetCommTimeouts(port, &m_timeOuts);
    m_port = port;
  }
  if (m_comms.ComPortNum != 1)
    ClearCommBreak(port);
  m_open = true;
  return true;
}

// The handle is closed under the I/O lock, so no read or write still holds it; the message of
// a failed close comes after the lock is released.
bool CSerialComms::CommsClose()
{
  bool closed = true;
  {
    std::scoped_lock lock(m_writeLock, m_ioLock);
    HANDLE port = m_port.exchange(INVALID_HANDLE_VALUE);
    m_keptRate = 0;
    if (port == INVALID_HANDLE_VALUE)
      return true;
    if (IsBluetoothComPort(m_comms))
      Sleep(m_waits.BluetoothClosePause);
    closed = CloseHandle(port) != FALSE;
  }
  if (!closed)
    MessageBoxW(nullptr, L"closing com port failed", nullptr, MB_OK);
  m_open = false;
  return true;
}

bool CSerialComms::CycleComms(bool& wrapped, bool restart)
{
  m_cycling = true;
  wrapped = false;
  int index = restart ? 0 : m_rateIndex.load() + 1;
  if (index >= kRates || !CheckBaudRate(m_comms.BaudRate[static_cast<size_t>(index)])) {
    if (!restart)
      wrapped = true;
    index = 0;
  }
  m_rateIndex = static_cast<BYTE>(index);
  const bool opened = CommsOpen();
  m_cycling = false;
  return opened;
}

// A write runs under the write lock; a purge and the close take it too, before the I/O lock. A
// read takes neither while it waits for its bytes (only the I/O lock, briefly, for its time-outs):
// it waits up to the port's time-outs, and a read thread that reads without pause would otherwise
// take a lock back at once each time and keep the writes, purges and closes of the other threads
// from the port. Nor does a write keep a read waiting: the far end may need the read to go on.
// The platform's port serialises the transfers itself, and a close wakes a read in progress,
// which then fails as a read of a closed port does, recording no error.
template <class Call> bool CSerialComms::Transfer(DWORD* done, bool writing, Call call)
{
  *done = 0;
  for (;;) {
    if (m_cycling)
      return true;
    const HANDLE port = m_port.load();
    if (port == INVALID_HANDLE_VALUE)
      return false;
    if (call(port))
      return true;
    if (!writing && m_port.load() != port && !m_cycling)
      return false;
    if (!m_cycling)
      return CommsError();
    Sleep(m_waits.CycleRetryPause);
  }
}

// The port holds one set of time-outs, which a read takes as it begins: a read its caller bounds
// more tightly applies its cut set for the read and puts the port's own back after it, under the
// I/O lock each time (a close or a re-open in between leaves the new port as its open set it).
// Cut reads run one at a time, so none begins under another's cut (every driver reads a port from
// one thread; a second thread's cut read would wait for the first's to end); a read of the port's own
// time-outs that begins during a cut read may end sooner than they say, as any read may.
bool CSerialComms::ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  std::optional<COMMTIMEOUTS> cut;
  {
    std::lock_guard lock(m_ioLock);
    cut = CutReadTimeOuts(m_timeOuts, count, timeOut);
  }
  if (!cut)
    return Transfer(read, false,
                    [&](HANDLE port) { return ReadFile(port, buffer, count, read, nullptr) != FALSE; });
  std::lock_guard reading(m_cutReadLock);
  return Transfer(read, false, [&](HANDLE port) { return ReadCut(port, buffer, count, read, *cut); });
}

bool CSerialComms::ReadCut(HANDLE port, unsigned char* buffer, DWORD count, DWORD* read, COMMTIMEOUTS cut)
{
  {
    std::lock_guard lock(m_ioLock);
    if (m_port.load() != port)
      return false;
    SetCommTimeouts(port, &cut);
  }
  const bool ok = ReadFile(port, buffer, count, read, nullptr) != FALSE;
  const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  {
    std::lock_guard lock(m_ioLock);
    if (m_port.load() == port)
      SetCommTimeouts(port, &m_timeOuts);
  }
  if (!ok)
    ::SetLastError(error);
  return ok;
}

DWORD CSerialComms::BytesWaiting()
{
  HANDLE port = m_port.load();
  COMSTAT stat{};
  DWORD errors = 0;
  if (port == INVALID_HANDLE_VALUE || !ClearCommError(port, &errors, &stat))
    return 0;
  return stat.cbInQue;
}

bool CSerialComms::ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  *read = 0;
  if (count == 0 || buffer == nullptr)
    return ReadBytes(buffer, 0, read, timeOut);
  DWORD got = 0;
  DWORD waiting = BytesWaiting();
  if (waiting == 0) {
    if (!ReadBytes(buffer, 1, &got, timeOut))
      return false;
    *read = got;
    if (got == 0)
      return true;
    waiting = BytesWaiting();
  }
  const DWORD more = std::min(waiting, count - got);
  if (more == 0)
    return true;
  DWORD extra = 0;
  const bool ok = ReadBytes(buffer + got, more, &extra, timeOut);
  *read = got + extra;
  return ok || *read > 0;
}

bool CSerialComms::WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written)
{
  // Under the write lock, not the I/O lock that reads take too: a write the far end holds up (a
  // full line, flow control) would otherwise keep the reader from the port, and the reader's
  // reading may be what lets the far end go on. Purges and the close still wait for the write.
  std::lock_guard writing(m_writeLock);
  return Transfer(written, true,
                  [&](HANDLE port) { return WriteFile(port, buffer, count, written, nullptr) != FALSE; });
}

void CSerialComms::Purge(DWORD flags)
{
  std::scoped_lock lock(m_writeLock, m_ioLock);
  HANDLE port = m_port.load();
  if (port != INVALID_HANDLE_VALUE)
    PurgeComm(port, flags);
}

void CSerialComms::PurgeTXRX()
{
  Purge(PURGE_TXCLEAR | PURGE_RXCLEAR);
}

void CSerialComms::PurgeTX()
{
  Purge(PURGE_TXCLEAR);
}

void CSerialComms::PurgeRX()
{
  Purge(PURGE_RXCLEAR);
}

void CSerialComms::SetCommTimeOuts(const COMMTIMEOUTS& timeOuts)
{
  std::lock_guard lock(m_ioLock);
  m_timeOuts = timeOuts;
  HANDLE port = m_port.load();
  if (port != INVALID_HANDLE_VALUE)
    SetCommTimeouts(port, &m_timeOuts);
}

DWORD CSerialComms::CurrentSpeed()
{
  if (const DWORD kept = m_keptRate.load())
    return kept;
  const int index = m_rateIndex.load();
  return index < kRates ? m_comms.BaudRate[static_cast<size_t>(index)] : 0;
}

CommsType CSerialComms::GetCommsType()
{
  return m_type.load();
}

bool CSerialComms::AllowAutoBaudRateCycling()
{
  return true;
}

BYTE CSerialComms::CurrentComPortNum()
{
  return m_comms.ComPortNum;
}

DWORD CSerialComms::QueueSize()
{
  return kQueueSize;
}

void CSerialComms::ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded)
{
  CommsType type;
  if (!RetrieveCommsType(comms, type))
    return;
  const DWORD configured = m_comms.BaudRateIndex < kRates ? m_comms.BaudRate[m_comms.BaudRateIndex] : 0;
  const bool listed =
      std::find(comms.BaudRate.begin(), comms.BaudRate.end(), configured) != comms.BaudRate.end();
  const bool sameLine = comms.ComPortNum == m_comms.ComPortNum && comms.DataBits == m_comms.DataBits &&
                        comms.Parity == m_comms.Parity && comms.StopBits == m_comms.StopBits &&
                        comms.UseRTS == m_comms.UseRTS;
  const DWORD running = CurrentSpeed();
  m_comms = comms;
  m_rateIndex = comms.BaudRateIndex;
  reopenNeeded = !(sameLine && type == m_type.load() && !m_cycling && listed);
  if (reopenNeeded)
    m_type = type;
  // A port left open runs on at its rate: that is its speed until it is opened again, at the
  // rate the new settings prefer.
  m_keptRate = !reopenNeeded && m_port.load() != INVALID_HANDLE_VALUE ? running : 0;
}

CSerialRemoteComms::CSerialRemoteComms(const XMLComms& comms) : CSerialComms(comms) {}

CString CSerialRemoteComms::StaticIdentifier()
{
  return L"Serial Radio";
}

CString CSerialRemoteComms::Identifier() const
{
  return StaticIdentifier();
}

CSerialRadioComms::CSerialRadioComms(const XMLComms& comms) : CSerialComms(comms) {}

CString CSerialRadioComms::StaticIdentifier()
{
  return L"Serial Radio";
}

CString CSerialRadioComms::Identifier() const
{
  return StaticIdentifier();
}
