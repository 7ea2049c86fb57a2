/*
 * Chooses and replaces the transport behind a driver, runs the scripted login on a link, and
 * supplies defaults that a transport may override. The choice is made under one static lock from
 * the ConnectionType text and, for some kinds, the COM port, the handheld model and the
 * operating-system code. Login works only through the virtual reads, writes, purge and close, so
 * one script serves any transport; m_loggingIn stays set while its steps run.
 */
#include "dovrel/comms/CommsAbstractionLayer.h"

#include "dovrel/comms/BluetoothComms.h"
#include "dovrel/comms/KorvelmMCServerComms.h"
#include "dovrel/comms/NoComms.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/comms/SerialGPSDaisyComms.h"
#include "dovrel/comms/TCPComms.h"
#include "dovrel/comms/UDPComms.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cstring>

std::mutex CCommsAbstractionLayer::m_staticlock;

namespace {

constexpr int kLoginReads = 5;
constexpr Zentha_os kWindows7 = 10;

bool BeginsWith(const CString& text, const wchar_t* prefix)
{
  return std::wcsncmp(text.GetString(), prefix, std::wcslen(prefix)) == 0;
}

bool Contains(const CString& text, const wchar_t* part)
{
  return text.Find(part) >= 0;
}

} // namespace

bool MakeCommsLoginStep(std::string_view prompt, std::string_view reply, int readTimeOut,
                        CommsLoginData& step)
{
  if (prompt.size() > CommsLoginData::kMaxText || reply.size() > CommsLoginData::kMaxText)
    return false;
  step = CommsLoginData{};
  std::copy(prompt.begin(), prompt.end(), step.Prompt);
  step.PromptLength = static_cast<DWORD>(prompt.size());
  std::copy(reply.begin(), reply.end(), step.Reply);
  step.ReplyLength = static_cast<DWORD>(reply.size());
  step.ReadTimeOut = readTimeOut;
  return true;
}

CCommsAbstractionLayer::CCommsAbstractionLayer() = default;

CCommsAbstractionLayer::CCommsAbstractionLayer(const XMLComms& comms) : m_comms(comms) {}

CCommsAbstractionLayer::~CCommsAbstractionLayer() = default;

bool CCommsAbstractionLayer::ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  // Asking for a single byte avoids waiting for a block to fill; a zero count stays zero, so no
  // byte is requested for an empty buffer.
  return ReadBytes(buffer, count == 0 ? 0 : 1, read, timeOut);
}

DWORD CCommsAbstractionLayer::GetLastError()
{
  return m_lastError.load();
}

UINT CCommsAbstractionLayer::LastErrorStringID()
{
  return m_lastErrorStringID.load();
}

XMLComms CCommsAbstractionLayer::GetParameters()
{
  return m_comms;
}

void CCommsAbstractionLayer::LoginRequired(const std::vector<CommsLoginData>& script)
{
  std::lock_guard hold(m_loginScriptLock);
  m_loginScript = script;
}

CommsType CCommsAbstractionLayer::GetCommsType()
{
  return SerialCable;
}

void CCommsAbstractionLayer::SetCommTimeOuts(const COMMTIMEOUTS&) {}

int CCommsAbstractionLayer::NumberOfConnectionAttempts()
{
  return 10;
}

bool CCommsAbstractionLayer::AllowAutoBaudRateCycling()
{
  return true;
}

bool CCommsAbstractionLayer::UserCancelled()
{
  return false;
}

// ---- login ----

// Up to five reads for the step's prompt: a read that fails does not match, a read that brings
// nothing matches (a silent device), a read matches when its last bytes are the prompt.
bool CCommsAbstractionLayer::AwaitPrompt(const CommsLoginData& step)
{
  unsigned char buffer[CommsLoginData::kMaxText];
  for (int i = 0; i < kLoginReads; ++i) {
    DWORD got = 0;
    if (!ReadBytes(buffer, sizeof buffer, &got, step.ReadTimeOut))
      continue;
    if (got == 0)
      return true;
    // The length test keeps the subtraction from reaching before the buffer's start. With a
    // six-byte prompt and 20 bytes read, bytes 14 to 19 are compared.
    if (got >= step.PromptLength &&
        std::memcmp(buffer + got - step.PromptLength, step.Prompt, step.PromptLength) == 0)
      return true;
  }
  return false;
}

bool CCommsAbstractionLayer::Login()
{
  std::unique_lock lock(m_loginLock);
  std::vector<CommsLoginData> script;
  {
    // The steps run on a copy, so LoginRequired can replace the script during a slow login without
    // waiting for it; the new script counts from the next login.
    std::lock_guard hold(m_loginScriptLock);
    script = m_loginScript;
  }
  m_loggingIn = true;
  bool passed = true;
  for (const CommsLoginData& step : script) {
    // A step without a reply is passed over whole: its prompt is not waited for either.
    if (step.ReplyLength == 0)
      continue;
    // A step whose lengths exceed its texts is refused rather than read past them.
    if (step.PromptLength > CommsLoginData::kMaxText || step.ReplyLength > CommsLoginData::kMaxText) {
      passed = false;
      break;
    }
    if (step.PromptLength > 0 && !AwaitPrompt(step)) {
      passed = false;
      break;
    }
    DWORD written = 0;
    if (!WriteBytes(step.Reply, step.ReplyLength, &written) || written != step.ReplyLength) {
      passed = false;
      break;
    }
  }
  if (passed) {
    // After a success the flag is cleared and the lock released before the purge. After a failure
    // the link is closed while both are still held, so a CommsClose override must not take
    // m_loginLock.
    m_loggingIn = false;
    lock.unlock();
    PurgeTXRX();
    return true;
  }
  CommsClose();
  m_loggingIn = false;
  return false;
}

// ---- link kinds ----

bool CCommsAbstractionLayer::IsBluetoothComPort(const XMLComms& comms)
{
  const int port = comms.ComPortNum;
  const Zentha_hh model = _handheldVersion();
  if (model == 6)
    return port == 8 || port == 9;
  if (model == 13)
    return port == 4 || port == 6;
  // From Windows 7 on only port 0 would count, and it names no port.
  return _operatingsystem() < kWindows7 && port == 8;
}

bool CCommsAbstractionLayer::IsRadioComPort(const XMLComms&)
{
  return false;
}

// The transport choice. A kind whose transport is not part of the library yet gives null, the
// answer for a transport that cannot be made; its branch binds when the transport lands.
CCommsAbstractionLayer* CCommsAbstractionLayer::MakeTransport(const XMLComms& comms)
{
  const CString& type = comms.ConnectionType;

  // The first match wins. TCP, UDP and Bluetooth match as prefixes, so more text may follow them,
  // while the server name must match whole.
  if (BeginsWith(type, L"TCP"))
    return new CTCPComms(comms);

  if (BeginsWith(type, L"UDP"))
    return new CUDPComms(comms);

  if (type == L"Zodivo Server")
    return new CKorvelmMCServerComms(comms);

  if (BeginsWith(type, L"Bluetooth"))
    return MakeBluetoothTransport(comms, _operatingsystem());

  // Within the serial kinds the order decides: Remote and Radio in the text outrank the port
  // number, and a Bluetooth port outranks the daisy chain. On model 6, "Serial Daisy" with port 8
  // gives a Bluetooth transport, with port 3 the daisy one.
  if (BeginsWith(type, L"Serial")) {
    if (Contains(type, L"Remote"))
      return new CSerialRemoteComms(comms);
    if (Contains(type, L"Radio") || IsRadioComPort(comms))
      return new CSerialRadioComms(comms);
    if (IsBluetoothComPort(comms))
      return MakeBluetoothTransport(comms, _operatingsystem());
    if (type == L"Serial Daisy")
      return new CSerialGPSDaisyComms(comms);
    return new CSerialComms(comms);
  }

  return new CNoComms(comms);
}

void CCommsAbstractionLayer::CreateCommsObject(const XMLComms& comms, CCommsAbstractionLayer** transport)
{
  std::lock_guard lock(m_staticlock);
  *transport = MakeTransport(comms);
}

void CCommsAbstractionLayer::ChangeCommsObject(const XMLComms& comms, CCommsAbstractionLayer** transport,
                                               bool& reopenNeeded)
{
  if (*transport != nullptr) {
    std::unique_lock lock(m_staticlock);
    CCommsAbstractionLayer* current = *transport;
    const CString identifier = current->Identifier();
    // The new text only has to begin with the current transport's identifier, so a variant of the
    // same kind is updated in place; "Undefined" keeps whatever transport exists.
    const bool sameKind =
        BeginsWith(comms.ConnectionType, identifier.GetString()) || comms.ConnectionType == L"Undefined";
    if (sameKind) {
      current->ChangeCommsParameters(comms, reopenNeeded);
      return;
    }
    reopenNeeded = true;
    // Closed first because the base destructor does not close the link. The lock ends with this
    // block, as CreateCommsObject takes the same non-recursive mutex.
    current->CommsClose();
    delete current;
    *transport = nullptr;
  }
  CreateCommsObject(comms, transport);
}
