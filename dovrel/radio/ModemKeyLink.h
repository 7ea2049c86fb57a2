// CModemKeyLink: the set-up link part that the internal spread-spectrum and UHF radios share.
// Their command language sets and prints keys under one parameter path ("modem/fh/",
// "modem/uhf/"): "%%set,<path><key>,<value>\n" and "%%print,<path><key>\n", the two percent
// signs on the line as they stand; command mode is entered with "++++\n" (up to five tries, a
// pause after each failure) and left with "\nato\n". Every reply is kept as text in a 100-byte
// buffer (NUL bytes as blanks); a set or plain command succeeds when its reply holds "OK", a
// print when its reply names the key and holds a "=", the value being the text after the last
// "=".
#pragma once

#include "dovrel/radio/ModemKeys.h"
#include "dovrel/radio/RadioSetupLink.h"

// The modem's own pauses, in ms (tests shorten them through the link waits' Pause).
struct ModemKeyWaits {
  DWORD Piece = 100;           // between the pieces of a text and before a reply is read
  DWORD CommandModeRetry = 500; // after a failed "++++"
  DWORD Identity = 2000;        // before the identity reply is read
};

class CModemKeyLink : public CRadioSetupLink {
public:
  static constexpr int kReplySize = static_cast<int>(modem_keys::kReplySize);

  // Pass-through.
  CModemKeyLink(const char* path, CWnd* notify, CGPS* receiver, CGNSSRadio* radio);
  // Direct, on the named port.
  CModemKeyLink(const char* path, const CString& portName, CGNSSRadio* radio, CWnd* notify);
  ~CModemKeyLink() override;
  CModemKeyLink(const CModemKeyLink&) = default;
  CModemKeyLink& operator=(const CModemKeyLink&) = default;

  // A plain exchange of `text` as it stands; 1 when the reply holds "OK".
  int SendCommand(const char* text);
  int EnterCommandMode();
  void LeaveCommandMode() override;
  int SetParam(const char* key, int value);
  // The value text of `key` into `value` (kReplySize bytes): the text after the reply's last
  // "=" (`afterFirst`: its first).
  int QueryParam(const char* key, char* value, bool afterFirst = false);
  // The index that `key`'s read rules give the value of a print; -1 when it fails.
  int ReadIndex(const modem_keys::Key& key);
  // The same into `index`, left unchanged when the read fails; 1 on success.
  int Read(const modem_keys::Key& key, int& index);

  const char* KeyReply() const { return m_keyReply; }
  const char* KeyCommand() const { return m_keyCommand; }
  void SetModemWaits(const ModemKeyWaits& waits) { m_modemWaits = waits; }
  const ModemKeyWaits& ModemWaits() const { return m_modemWaits; }

protected:
  int Probe() override { return EnterCommandMode(); }
  // Keeps received bytes as the reply text; 1 when a byte came.
  int KeepReply(const char* bytes, int count);
  // The set and print forms: `head` and `rest` of the text. Direct mode writes them apart.
  virtual int SetExchange(const char* head, const char* rest);
  virtual int PrintExchange(const char* head, const char* rest);
  // Direct mode: `head`, the pause, `rest`, the pause, and one reply.
  int DirectPieces(const char* head, const char* rest);
  const char* Path() const { return m_path; }
  // Clears the kept command text (one that held a secret).
  void ForgetCommand();
  // Moves the modem's port to `target` with "brport": success with nothing sent when the line
  // runs at it already; fails unsent for a rate without a code, and when the set fails.
  int MovePortRate(DWORD target);

private:
  const char* m_path;
  char m_keyCommand[kReplySize] = {};
  char m_keyReply[kReplySize] = {};
  ModemKeyWaits m_modemWaits;
};
