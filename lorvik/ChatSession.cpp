/*
 * Records one session of the chat log: it gathers entries and errors and passes connection events
 * on to a Vesk log and a VPN log. CreateChatSession fills a new session with project name, start
 * time and the two connection logs; the Add and connection methods then extend it until
 * CloseSession stamps the end. Init creates the collections and the required children, which lets
 * the logging methods use them untested, while the VPN log is optional and is tested before each
 * use. For XML, the tables and AccessProperty are tied together by property index, so the numbers
 * in both must agree.
 */
#include "lorvik/ChatSession.h"

#include "lorvik/GeneratedImpl.h"

namespace Lorvik {
namespace {

using namespace detail;
using ErrorType = CEnumerations::SessionErrorType;
using Severity = CEnumerations::SessionErrorSeverity;

constexpr CParentElementInfo kChatSessionInfo = Element(L"ChatSession");
// The number after each name is the case in AccessProperty that serves it: "Chat" has 2, and case
// 2 hands over m_Chat. Elements and attributes share one numbering, which is why the elements
// start at 2 and ProjectName holds 1.
constexpr CElementInfo kChatSessionElements[] = {
    CollectionChild(L"Chat", 2),         OptionalChild(L"VPNSession", 3, ClassVPNSession),
    ClassChild(L"VeskSession", 4, ClassVeskSession), CollectionChild(L"Error", 5),
    OptionalChild(L"Stats", 6, ClassChatSessionStats), CollectionChild(L"Client", 7),
    ClassChild(L"Start", 8, ClassLogTime), ClassChild(L"End", 9, ClassLogTime), kEndOfElements};
constexpr CAttributeInfo kChatSessionAttributes[] = {StringAttribute(L"ProjectName", 1), kEndOfAttributes};

} // namespace

LORVIK_DEFINE_CLASS(CChatSession, ChatSession)

void CChatSession::Cleanup()
{
  m_Chat = nullptr;
  m_VPNSession = nullptr;
  m_VeskSession = nullptr;
  m_Error = nullptr;
  m_Stats = nullptr;
  m_Client = nullptr;
  m_Start = nullptr;
  m_End = nullptr;
}

void CChatSession::Init()
{
  // Cleanup also drops m_VPNSession and m_Stats, and nothing below creates them again. An optional
  // child therefore stays null until it is set, while a required one starts as a fresh object.
  Cleanup();
  m_ProjectName.clear();
  m_Chat = MakeCollection<CChatEntryCol>(ClassChatEntryCol, L"Chat");
  m_VeskSession = Make<CVeskSession>(ClassVeskSession, L"VeskSession");
  m_Error = MakeCollection<CSessionErrorCol>(ClassSessionErrorCol, L"Error");
  m_Client = MakeCollection<CChatClientCol>(ClassChatClientCol, L"Client");
  m_Start = Make<CLogTime>(ClassLogTime, L"Start");
  m_End = Make<CLogTime>(ClassLogTime, L"End");
}

void CChatSession::AccessProperty(int index, bool read, LtVariant& value)
{
  // Child objects are passed with their setter, so a write goes through it; the collections at 2,
  // 5 and 7 are passed without one.
  switch (index) {
  case 1:
    return PropString(read, value, m_ProjectName);
  case 2:
    return PropCollection(read, value, m_Chat);
  case 3:
    return PropChild(read, value, m_VPNSession, this, &CChatSession::SetVPNSession);
  case 4:
    return PropChild(read, value, m_VeskSession, this, &CChatSession::SetVeskSession);
  case 5:
    return PropCollection(read, value, m_Error);
  case 6:
    return PropChild(read, value, m_Stats, this, &CChatSession::SetStats);
  case 7:
    return PropCollection(read, value, m_Client);
  case 8:
    return PropChild(read, value, m_Start, this, &CChatSession::SetStart);
  case 9:
    return PropChild(read, value, m_End, this, &CChatSession::SetEnd);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CChatSession> CChatSession::CreateChatSession(const std::wstring& projectName,
                                                        const CSmartPtr<CVPNConnection>& vpn,
                                                        const CSmartPtr<CVeskConnection>& vesk)
{
  CSmartPtr<CChatSession> session = CreateInstance(L"ChatSession");
  session->SetProjectName(projectName);
  session->SetStart(CLogTime::CreateCurrentTime());
  // Neither result is tested, because a null connection does not prevent a session. Without a VPN
  // connection m_VPNSession stays null and every VPN event returns false; without a Vesk
  // connection the log made by Init stays in place with no starting state, so its Open returns
  // false too.
  CVPNSession::InitialiseSession(session, vpn);
  CVeskSession::InitialiseSession(session, vesk);
  return session;
}

bool CChatSession::AddChatEntry(const CSmartPtr<CChatEntry>& entry)
{
  m_Chat->Add(entry);
  return true;
}

// Shared end of the six public error methods, which differ only in the type they pass. The time is
// read here, so an error carries the moment it was logged and not one chosen by the caller.
bool CChatSession::AddError(const std::wstring& text, CEnumerations::SessionErrorType type,
                            CEnumerations::SessionErrorSeverity severity)
{
  CSmartPtr<CSessionError> error = CSessionError::CreateInstance(L"SessionError");
  error->SetError(text);
  error->SetTime(CLogTime::CreateCurrentTime());
  error->SetType(type);
  error->SetSeverity(severity);
  m_Error->Add(error);
  return true;
}

bool CChatSession::AddInternalError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::InternalError, severity);
}

bool CChatSession::AddVPNError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::VPNError, severity);
}

bool CChatSession::AddVeskError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::VeskError, severity);
}

bool CChatSession::AddChatError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::ChatError, severity);
}

bool CChatSession::AddExternalError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::ExternalError, severity);
}

bool CChatSession::AddOtherError(const std::wstring& text, Severity severity)
{
  return AddError(text, ErrorType::Other, severity);
}

// A session straight from CreateChatSession counts as empty although its connection logs already
// hold one Unknown state each, since their own IsEmptySession ignores that state. After one
// accepted Open a log holds two states and the session is no longer empty. Clients, stats and
// times play no part.
bool CChatSession::IsEmptySession() const
{
  if (m_Chat && m_Chat->GetCount() > 0)
    return false;
  if (m_Error && m_Error->GetCount() > 0)
    return false;
  if (m_VPNSession && !m_VPNSession->IsEmptySession())
    return false;
  if (m_VeskSession && !m_VeskSession->IsEmptySession())
    return false;
  return true;
}

bool CChatSession::CloseSession()
{
  // The clock is read once for both end times, so the Vesk log and the session end at exactly the
  // same moment.
  const CDateTime now = CurrentUTCDateTime();
  // Close accepts a log that is already closed, so without this test a second closing state would
  // be added and the end time and reason of an earlier disconnect would be overlaid.
  if (m_VeskSession->GetCurrentState() != CEnumerations::VeskConnectionStateType::VeskClose) {
    m_VeskSession->Close(L"Ending Session");
    m_VeskSession->SetEndTime(CLogTime::CreateLogTime(now));
  }
  SetEnd(CLogTime::CreateLogTime(now));
  return true;
}

// Returns clones in the order of the log, so a caller can change the results without changing the
// logged entries. No match gives an empty vector.
std::vector<CSmartPtr<CChatEntry>> CChatSession::GetChatWith(const CSmartPtr<CChatClient>& client) const
{
  std::vector<CSmartPtr<CChatEntry>> result;
  for (int k = 0; k < m_Chat->GetCount(); ++k) {
    CSmartPtr<CChatEntry> entry = m_Chat->Item(k);
    if (entry->IsChatWith(client))
      result.push_back(entry->Clone());
  }
  return result;
}

// Works like GetChatWith, but IsChatBetween has to accept the pair of clients.
std::vector<CSmartPtr<CChatEntry>> CChatSession::GetChatBetween(const CSmartPtr<CChatClient>& a,
                                                                 const CSmartPtr<CChatClient>& b) const
{
  std::vector<CSmartPtr<CChatEntry>> result;
  for (int k = 0; k < m_Chat->GetCount(); ++k) {
    CSmartPtr<CChatEntry> entry = m_Chat->Item(k);
    if (entry->IsChatBetween(a, b))
      result.push_back(entry->Clone());
  }
  return result;
}

bool CChatSession::OpenVeskConnection()
{
  return m_VeskSession->Open();
}

bool CChatSession::ConnectVeskConnection()
{
  return m_VeskSession->Connect();
}

bool CChatSession::DisconnectVeskConnection(const std::wstring& reason)
{
  // The end time is set only if the closing state was recorded, so a log without any state gets no
  // end time from here.
  if (!m_VeskSession->Close(reason))
    return false;
  m_VeskSession->SetEndTime(CLogTime::CreateCurrentTime());
  return true;
}

bool CChatSession::OpenVPNConnection()
{
  // A missing VPN log and an event refused by the log both come back as false; the caller cannot
  // tell them apart from the result. The four VPN methods below behave the same way.
  return m_VPNSession && m_VPNSession->Open();
}

bool CChatSession::ConnectVPNConnection()
{
  return m_VPNSession && m_VPNSession->Connected();
}

bool CChatSession::CloseVPNConnection(const std::wstring& reason)
{
  return m_VPNSession && m_VPNSession->Disconnected(reason);
}

bool CChatSession::UnavailableVPNConnection(const std::wstring& reason)
{
  return m_VPNSession && m_VPNSession->Unavailable(reason);
}

bool CChatSession::UserPasswordInvalidVPNConnection(const std::wstring& reason)
{
  return m_VPNSession && m_VPNSession->InvalidUserPassword(reason);
}

} // namespace Lorvik
