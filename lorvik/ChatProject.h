// One project of the chat log: its clients, closed sessions and errors, the open session, and
// the chat and file-transfer logging between clients.
#pragma once

#include "lorvik/ChatSession.h"

#include <map>
#include <vector>

namespace Lorvik {

// The chat and transfer logging methods name clients by integer id, while the sessions search by
// CChatClient object; m_clientIndex maps the one to the other. m_currentSession is null between
// sessions, so a caller of GetCurrentSession has to test the result before using it.
class CChatProject : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatProject)
  LORVIK_STRING(Name)
  LORVIK_OPT_STRING(Path)
  LORVIK_COLLECTION(Client, CChatClientCol)
  LORVIK_COLLECTION(Session, CChatSessionCol)
  LORVIK_COLLECTION(Error, CSessionErrorCol)
public:
  using Severity = CEnumerations::SessionErrorSeverity;
  using Entries = std::vector<CSmartPtr<CChatEntry>>;

  bool InitProject(const std::wstring& name, const std::wstring& path);
  // The two connections are of the types CChatSession::CreateChatSession takes to start a
  // session's connection logs. There a null connection is skipped and does not stop the session
  // from being created.
  bool InitConnection(const CSmartPtr<CVPNConnection>& vpn, const CSmartPtr<CVeskConnection>& vesk,
                      const CSmartPtr<CChatClient>& client);
  bool ChangeName(const std::wstring& name, const std::wstring& path);

  bool AddClient(const ClientDetails& details);
  bool UpdateClient(const ClientDetails& details);
  CSmartPtr<CChatClient> FindClient(int clientId) const;

  bool LogChat(int from, int to, const std::wstring& message, const CDateTime& time);
  bool LogFileTransfer(int from, int to, const std::wstring& attachment, const std::wstring& message);
  // These three stages carry no transfer id, so the pair of clients is the only key to the
  // transfer they belong to.
  bool LogFileTransferToClientStart(int from, int to);
  bool LogFileTransferCompleteToServer(int from, int to);
  bool LogFileTransferComplete(int from, int to);

  Entries GetChatBetween(const CSmartPtr<CChatClient>& a, const CSmartPtr<CChatClient>& b, bool openSessionOnly) const;
  Entries GetChatBetween(int a, int b, bool openSessionOnly) const;
  Entries GetChatForClient(int clientId, bool openSession) const;
  CSmartPtr<CChatEntry> FindMostRecentChatBetween(int a, int b) const;
  CSmartPtr<CChatEntry> FindMostRecentFileTransferBetween(int a, int b) const;

  // As in CChatSession, the method name and not an argument gives the kind of error; the caller
  // supplies only text and severity.
  bool AddOtherError(const std::wstring& text, Severity severity);
  bool AddExternalError(const std::wstring& text, Severity severity);
  bool AddChatError(const std::wstring& text, Severity severity);
  bool AddVeskError(const std::wstring& text, Severity severity);
  bool AddVPNError(const std::wstring& text, Severity severity);
  bool AddInternalError(const std::wstring& text, Severity severity);

  // The session methods for these events return false when there is no log for the connection or
  // the event does not fit its latest state.
  bool LogOpenVeskConnection();
  bool LogConnectVeskConnection();
  bool LogDisconnectVeskConnection(const std::wstring& reason);
  bool LogOpenVPNConnection();
  bool LogConnectVPNConnection();
  bool LogCloseVPNConnection(const std::wstring& reason);
  bool LogUnavailableVPNConnection(const std::wstring& reason);
  bool LogUserPasswordInvalidVPNConnection(const std::wstring& reason);

  bool CloseSession();
  bool CloseProject();
  bool SyncToLog();
  // The open session, null between sessions.
  CSmartPtr<CChatSession> GetCurrentSession() const { return m_currentSession; }

private:
  // Each id stands directly before the reference that receives its client, so swapping a pair
  // swaps sender and receiver.
  bool GetClients(int from, CSmartPtr<CChatClient>& sender, int to, CSmartPtr<CChatClient>& receiver) const;
  bool AddClient(const CSmartPtr<CChatClient>& client);
  bool InitClientMap();
  bool AddProjectError(const std::wstring& text, Severity severity);
  bool LogMissingClients(int from, int to, const std::wstring& text);
  // Applies `stage` to the receiver's open transfer.
  bool StageTransfer(int from, int to, bool (CChatEntry::*stage)(), bool end);

  // Holds at most one client per id. A lookup with operator[] would insert an empty pointer for an
  // unknown id, so searching needs find.
  std::map<int, CSmartPtr<CChatClient>> m_clientIndex;
  CSmartPtr<CChatSession> m_currentSession;
};

LORVIK_COLLECTION_CLASS(CChatProjectCol, CChatProject, ClassChatProject)

} // namespace Lorvik
