// The modem-key exchanges shared by the internal spread-spectrum and UHF set-up links.
#include "dovrel/radio/ModemKeyLink.h"

#include <cstdio>
#include <cstring>

// Builds the modem's set and print commands, sends them and judges the kept reply. SetParam and
// QueryParam put the full text into m_keyCommand and also pass it as two pieces; direct mode
// writes the pieces with pauses, while pass-through sends the whole buffer, so the buffer must be
// filled before an exchange. The command and reply buffers are reused by the next exchange. The
// path is held as a pointer, so its string must outlive the link.
CModemKeyLink::CModemKeyLink(const char* path, CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : CRadioSetupLink(notify, receiver, radio), m_path(path)
{
}

CModemKeyLink::CModemKeyLink(const char* path, const CString& portName, CGNSSRadio* radio, CWnd* notify)
    : CRadioSetupLink(portName, radio, notify), m_path(path)
{
}

CModemKeyLink::~CModemKeyLink() = default;

int CModemKeyLink::KeepReply(const char* bytes, int count)
{
  // A negative count becomes 0 first, since the cast to size_t would turn it into a huge length.
  return modem_keys::StoreReply(bytes, count > 0 ? static_cast<std::size_t>(count) : 0, m_keyReply,
                                sizeof(m_keyReply))
             ? 1
             : 0;
}

void CModemKeyLink::ForgetCommand() { std::memset(m_keyCommand, 0, sizeof(m_keyCommand)); }

int CModemKeyLink::SendCommand(const char* text)
{
  std::snprintf(m_keyCommand, sizeof(m_keyCommand), "%s", text);
  // One byte shorter than the kept reply, which leaves room there for the terminating NUL.
  char bytes[kReplySize - 1];
  const int got = SendReceiveRaw(m_keyCommand, bytes, sizeof(bytes));
  return KeepReply(bytes, got) && ReplyAccepts(m_keyReply) ? 1 : 0;
}

int CModemKeyLink::EnterCommandMode()
{
  for (int attempt = 0; attempt < kCommandModeTries; ++attempt) {
    if (SendCommand("++++\n"))
      return 1;
    // The pause follows the last failure too, so five failed tries at the default 500 ms wait 2500
    // ms besides the exchanges themselves.
    Wait(m_modemWaits.CommandModeRetry);
  }
  return 0;
}

void CModemKeyLink::LeaveCommandMode() { SendCommand("\nato\n"); }

int CModemKeyLink::DirectPieces(const char* head, const char* rest)
{
  char bytes[kReplySize - 1];
  if (!WriteRaw(head, static_cast<int>(std::strlen(head))))
    return 0;
  Wait(m_modemWaits.Piece);
  WriteRaw(rest, static_cast<int>(std::strlen(rest)));
  Wait(m_modemWaits.Piece);
  return KeepReply(bytes, ReadRaw(bytes, sizeof(bytes), 0));
}

int CModemKeyLink::SetExchange(const char* head, const char* rest)
{
  if (Direct())
    return DirectPieces(head, rest);
  // A failed write ends the exchange before the pause, and m_keyReply then still holds the
  // previous reply.
  if (!WriteRaw(m_keyCommand, static_cast<int>(std::strlen(m_keyCommand))))
    return 0;
  Wait(m_modemWaits.Piece);
  char bytes[kReplySize - 1];
  return KeepReply(bytes, ReadRaw(bytes, sizeof(bytes), Waits().PipeReply));
}

int CModemKeyLink::PrintExchange(const char* head, const char* rest)
{
  if (Direct())
    return DirectPieces(head, rest);
  char bytes[kReplySize - 1];
  return KeepReply(bytes, SendReceiveRaw(m_keyCommand, bytes, sizeof(bytes)));
}

int CModemKeyLink::SetParam(const char* key, int value)
{
  char head[32];
  char rest[kReplySize];
  // Each "%%" prints one percent sign, so four give the two the modem expects: path "modem/uhf/",
  // key "brport" and value 3 make "%%set,modem/uhf/brport,3\n".
  std::snprintf(head, sizeof(head), "%%%%set,%s", m_path);
  std::snprintf(rest, sizeof(rest), "%s,%d\n", key, value);
  std::snprintf(m_keyCommand, sizeof(m_keyCommand), "%s%s", head, rest);
  return SetExchange(head, rest) && ReplyAccepts(m_keyReply) ? 1 : 0;
}

int CModemKeyLink::QueryParam(const char* key, char* value, bool afterFirst)
{
  // Emptied first, so a failed exchange leaves an empty text and not an old value.
  value[0] = 0;
  char head[32];
  char rest[kReplySize];
  std::snprintf(head, sizeof(head), "%%%%print,%s", m_path);
  std::snprintf(rest, sizeof(rest), "%s\n", key);
  std::snprintf(m_keyCommand, sizeof(m_keyCommand), "%s%s", head, rest);
  if (!PrintExchange(head, rest))
    return 0;
  return modem_keys::PrintValue(m_keyReply, key, value, afterFirst) ? 1 : 0;
}

int CModemKeyLink::ReadIndex(const modem_keys::Key& key)
{
  char value[kReplySize];
  if (!QueryParam(key.name, value, key.afterFirstEquals))
    return -1;
  return modem_keys::Match(key, value);
}

int CModemKeyLink::Read(const modem_keys::Key& key, int& index)
{
  const int found = ReadIndex(key);
  if (found < 0)
    return 0;
  index = found;
  return 1;
}

int CModemKeyLink::MovePortRate(DWORD target)
{
  if (target == CurrentBaudRate())
    return 1;
  const int code = modem_keys::PortRateCode(target);
  if (code == 0 || !SetParam("brport", code))
    return 0;
  // The line follows only after the modem accepted the new rate; moved earlier, the command would
  // go out at a rate the modem's port is not yet using.
  MoveLineRate(target);
  return 1;
}
