// Chat entries (text messages and file transfers), their attachments, the clients of a chat
// and a session's statistics.
#pragma once

#include "lorvik/LogTime.h"

#include <string>

// How the office program hands a site client to the log.
struct ClientDetails {
  std::wstring name;
  int clientId = 0;
  std::wstring ipAddress;
};

namespace Lorvik {

class CChatClient;

class CChatAttachment : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatAttachment)
  LORVIK_STRING(Attachment)
  LORVIK_CHILD(ToServerStartTime, CLogTime)
  LORVIK_OPT_CHILD(ToServerEndTime, CLogTime)
  LORVIK_OPT_CHILD(ToClientStartTime, CLogTime)
  LORVIK_OPT_CHILD(ToClientEndTime, CLogTime)
public:
  // No to-client completion stamped yet.
  bool IsOpenTransfer() const { return !m_ToClientEndTime; }
};

class CChatEntry : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatEntry)
  LORVIK_STRING(Id)
  LORVIK_INTEGER(ClientFromId)
  LORVIK_INTEGER(ClientToId)
  LORVIK_OPT_STRING(Operator)
  LORVIK_OPT_STRING(Delay)
  LORVIK_OPT_CHILD(Attachment, CChatAttachment)
  LORVIK_CHILD(Time, CLogTime)
public:
  std::wstring GetMessageW() const { return m_Message; }
  void SetMessageW(const std::wstring& value) { m_Message = CWhitespaceUtils::Preserve(value); }

  static CSmartPtr<CChatEntry> CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                               const std::wstring& message, const CDateTime& time);
  static CSmartPtr<CChatEntry> CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                               const std::wstring& message);
  static CSmartPtr<CChatEntry> CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                               const std::wstring& fileName, const std::wstring& message);
  CSmartPtr<CChatEntry> Clone() const;
  bool IsChatWith(const CSmartPtr<CChatClient>& client) const;
  bool IsChatBetween(const CSmartPtr<CChatClient>& a, const CSmartPtr<CChatClient>& b) const;
  bool IsFileTransfer() const { return static_cast<bool>(m_Attachment); }
  bool IsOpenFileTransfer() const { return m_Attachment && m_Attachment->IsOpenTransfer(); }
  bool SetFileTransferToClientStart();
  bool SetFileTransferToClientComplete();
  bool SetFileTransferToServerComplete();
  SYSTEMTIME GetEntryTimeLocal() const;

protected:
  std::wstring m_Message;
};

// Newest first: a goes before b when a's time is later.
bool ChatEntryNewerFirst(const CSmartPtr<CChatEntry>& a, const CSmartPtr<CChatEntry>& b);

class CChatClient : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatClient)
  LORVIK_STRING(Name)
  LORVIK_INTEGER(ClientId)
  LORVIK_OPT_STRING(IP)
public:
  // Null unless the id is above 0.
  static CSmartPtr<CChatClient> CreateChatClient(const ClientDetails& details);
  bool Update(const ClientDetails& details);
  bool HasOpenFileTransfer() const { return m_currentFileTransfer && m_currentFileTransfer->IsOpenFileTransfer(); }
  CSmartPtr<CChatEntry>& GetCurrentFileTransfer() { return m_currentFileTransfer; }
  void SetCurrentFileTransfer(const CSmartPtr<CChatEntry>& entry) { m_currentFileTransfer = entry; }
  void EndCurrentFileTransfer() { m_currentFileTransfer = nullptr; }

private:
  // The transfer on its way to this client; not part of the document.
  CSmartPtr<CChatEntry> m_currentFileTransfer;
};

class CChatSessionStats : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatSessionStats)
  LORVIK_INTEGER(Updates)
  LORVIK_INTEGER(Errors)
};

LORVIK_COLLECTION_CLASS(CChatEntryCol, CChatEntry, ClassChatEntry)
LORVIK_COLLECTION_CLASS(CChatClientCol, CChatClient, ClassChatClient)

} // namespace Lorvik
