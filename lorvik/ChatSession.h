// One stretch of work inside a chat-log project: its chat entries, errors and the VPN and
// site-service connection logs that carried it.
#pragma once

#include "lorvik/ChatEntry.h"
#include "lorvik/ConnectionState.h"
#include "lorvik/SessionError.h"

#include <vector>

namespace Lorvik {

// The LORVIK_ macros declare the stored members. The two optional children, VPNSession and Stats,
// are null until set; the others are created by Init. End therefore exists from the beginning, and
// finding it non-null does not show that CloseSession has run.
class CChatSession : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatSession)
  LORVIK_STRING(ProjectName)
  LORVIK_COLLECTION(Chat, CChatEntryCol)
  LORVIK_OPT_CHILD(VPNSession, CVPNSession)
  LORVIK_CHILD(VeskSession, CVeskSession)
  LORVIK_COLLECTION(Error, CSessionErrorCol)
  LORVIK_OPT_CHILD(Stats, CChatSessionStats)
  LORVIK_COLLECTION(Client, CChatClientCol)
  LORVIK_CHILD(Start, CLogTime)
  LORVIK_CHILD(End, CLogTime)
public:
  // Accepts a null connection of either kind; events for that connection then return false.
  static CSmartPtr<CChatSession> CreateChatSession(const std::wstring& projectName,
                                                   const CSmartPtr<CVPNConnection>& vpn,
                                                   const CSmartPtr<CVeskConnection>& vesk);
  bool AddChatEntry(const CSmartPtr<CChatEntry>& entry);
  bool AddInternalError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  bool AddVPNError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  bool AddVeskError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  bool AddChatError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  bool AddExternalError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  bool AddOtherError(const std::wstring& text, CEnumerations::SessionErrorSeverity severity);
  // Looks at chat, errors and the two connection logs, and does not count the Unknown state each
  // log starts with.
  bool IsEmptySession() const;
  bool CloseSession();
  // Both searches return clones, not the entries held by the session.
  std::vector<CSmartPtr<CChatEntry>> GetChatWith(const CSmartPtr<CChatClient>& client) const;
  std::vector<CSmartPtr<CChatEntry>> GetChatBetween(const CSmartPtr<CChatClient>& a,
                                                    const CSmartPtr<CChatClient>& b) const;
  // The connection methods return false, and record nothing, when the event does not fit the
  // latest state.
  bool OpenVeskConnection();
  bool ConnectVeskConnection();
  bool DisconnectVeskConnection(const std::wstring& reason);
  bool OpenVPNConnection();
  bool ConnectVPNConnection();
  bool CloseVPNConnection(const std::wstring& reason);
  bool UnavailableVPNConnection(const std::wstring& reason);
  bool UserPasswordInvalidVPNConnection(const std::wstring& reason);
  // Does no work and reports success; the Add and connection methods change the session's objects
  // directly.
  bool SyncToLog() { return true; }

private:
  // Private, so code outside picks the error type only through the named methods above.
  bool AddError(const std::wstring& text, CEnumerations::SessionErrorType type,
                CEnumerations::SessionErrorSeverity severity);
};

LORVIK_COLLECTION_CLASS(CChatSessionCol, CChatSession, ClassChatSession)

} // namespace Lorvik
