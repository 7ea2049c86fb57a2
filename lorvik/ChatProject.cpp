#include "lorvik/ChatProject.h"

#include "lorvik/GeneratedImpl.h"

#include <algorithm>

namespace Lorvik {
namespace {

using namespace detail;

constexpr CParentElementInfo kChatProjectInfo = Element(L"ChatProject");
constexpr CElementInfo kChatProjectElements[] = {CollectionChild(L"Client", 3), CollectionChild(L"Session", 4),
                                                 CollectionChild(L"Error", 5), kEndOfElements};
constexpr CAttributeInfo kChatProjectAttributes[] = {StringAttribute(L"Name", 1), StringAttribute(L"Path", 2, true),
                                                     kEndOfAttributes};

} // namespace

LORVIK_DEFINE_CLASS(CChatProject, ChatProject)

void CChatProject::Cleanup()
{
  m_Client = nullptr;
  m_Session = nullptr;
  m_Error = nullptr;
}

void CChatProject::Init()
{
  Cleanup();
  m_Name.clear();
  m_Path.clear();
  m_PathValid = false;
  m_Client = MakeCollection<CChatClientCol>(ClassChatClientCol, L"Client");
  m_Session = MakeCollection<CChatSessionCol>(ClassChatSessionCol, L"Session");
  m_Error = MakeCollection<CSessionErrorCol>(ClassSessionErrorCol, L"Error");
}

void CChatProject::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropString(read, value, m_Name);
  case 2:
    return PropOptString(read, value, m_Path, m_PathValid);
  case 3:
    return PropCollection(read, value, m_Client);
  case 4:
    return PropCollection(read, value, m_Session);
  case 5:
    return PropCollection(read, value, m_Error);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// ---- sessions ----

bool CChatProject::InitProject(const std::wstring& name, const std::wstring& path)
{
  CloseSession();
  m_currentSession = CChatSession::CreateChatSession(m_Name, CVPNConnection::CreateNoConnectionVPNConnection(),
                                                     CVeskConnection::CreateNoConnectionVeskConnection());
  return ChangeName(name, path);
}

bool CChatProject::InitConnection(const CSmartPtr<CVPNConnection>& vpn, const CSmartPtr<CVeskConnection>& vesk,
                                  const CSmartPtr<CChatClient>& client)
{
  CloseSession();
  m_currentSession = CChatSession::CreateChatSession(
      m_Name, vpn ? vpn : CVPNConnection::CreateNoConnectionVPNConnection(),
      vesk ? vesk : CVeskConnection::CreateNoConnectionVeskConnection());
  AddClient(client);
  return true;
}

bool CChatProject::ChangeName(const std::wstring& name, const std::wstring& path)
{
  SetName(name);
  SetPath(path);
  return true;
}

bool CChatProject::CloseSession()
{
  if (!m_currentSession || m_currentSession->IsEmptySession())
    return false;
  m_currentSession->CloseSession();
  m_Session->Add(m_currentSession);
  m_currentSession = nullptr;
  return true;
}

bool CChatProject::CloseProject()
{
  CloseSession();
  return false;
}

bool CChatProject::SyncToLog()
{
  for (int k = 0; k < m_Session->GetCount(); ++k)
    m_Session->Item(k)->SyncToLog();
  return InitClientMap();
}

// ---- clients ----

bool CChatProject::AddClient(const CSmartPtr<CChatClient>& client)
{
  if (!client)
    return false;
  const int id = client->GetClientId().ToInt();
  if (m_clientIndex.count(id))
    return false;
  m_clientIndex[id] = client;
  m_Client->Add(client);
  return true;
}

bool CChatProject::AddClient(const ClientDetails& details)
{
  if (m_clientIndex.count(details.clientId))
    return false;
  AddClient(CChatClient::CreateChatClient(details));
  return true;
}

bool CChatProject::UpdateClient(const ClientDetails& details)
{
  auto it = m_clientIndex.find(details.clientId);
  if (it == m_clientIndex.end())
    return false;
  it->second->Update(details);
  return true;
}

CSmartPtr<CChatClient> CChatProject::FindClient(int clientId) const
{
  auto it = m_clientIndex.find(clientId);
  return it == m_clientIndex.end() ? nullptr : it->second;
}

bool CChatProject::GetClients(int from, CSmartPtr<CChatClient>& sender, int to, CSmartPtr<CChatClient>& receiver) const
{
  if (!m_currentSession)
    return false;
  CSmartPtr<CChatClient> a = FindClient(from), b = FindClient(to);
  if (!a || !b)
    return false;
  sender = a;
  receiver = b;
  return true;
}

bool CChatProject::InitClientMap()
{
  m_clientIndex.clear();
  for (int k = 0; k < m_Client->GetCount(); ++k) {
    CSmartPtr<CChatClient> client = m_Client->Item(k);
    m_clientIndex.emplace(client->GetClientId().ToInt(), client);
  }
  return !m_clientIndex.empty();
}

// ---- chat and transfers ----

bool CChatProject::AddProjectError(const std::wstring& text, Severity severity)
{
  CSmartPtr<CSessionError> error = CSessionError::CreateInstance(L"SessionError");
  error->SetError(text);
  error->SetTime(CLogTime::CreateCurrentTime());
  error->SetType(CEnumerations::SessionErrorType::InternalError);
  error->SetSeverity(severity);
  m_Error->Add(error);
  return true;
}

bool CChatProject::LogMissingClients(int from, int to, const std::wstring& text)
{
  std::wstring message = L"Missing client for chat:";
  if (!FindClient(from))
    message += L" ClientFrom: " + std::to_wstring(from);
  if (!FindClient(to))
    message += L" ClientTo: " + std::to_wstring(to);
  message += L" Chat: \"" + text + L"\"";
  return AddProjectError(message, Severity::severityDebug);
}

bool CChatProject::LogChat(int from, int to, const std::wstring& message, const CDateTime& time)
{
  CSmartPtr<CChatClient> sender, receiver;
  if (!GetClients(from, sender, to, receiver)) {
    LogMissingClients(from, to, message);
    return false;
  }
  return m_currentSession->AddChatEntry(CChatEntry::CreateChatEntry(sender, receiver, message, time));
}

bool CChatProject::LogFileTransfer(int from, int to, const std::wstring& attachment, const std::wstring& message)
{
  CSmartPtr<CChatClient> sender, receiver;
  if (!GetClients(from, sender, to, receiver)) {
    LogMissingClients(from, to, attachment);
    return false;
  }
  CSmartPtr<CChatEntry> entry = CChatEntry::CreateChatEntry(sender, receiver, attachment, message);
  receiver->SetCurrentFileTransfer(entry);
  return m_currentSession->AddChatEntry(entry);
}

bool CChatProject::StageTransfer(int from, int to, bool (CChatEntry::*stage)(), bool end)
{
  CSmartPtr<CChatClient> sender, receiver;
  if (!GetClients(from, sender, to, receiver) || !receiver->HasOpenFileTransfer())
    return false;
  (receiver->GetCurrentFileTransfer().get()->*stage)();
  if (end)
    receiver->EndCurrentFileTransfer();
  return true;
}

bool CChatProject::LogFileTransferToClientStart(int from, int to)
{
  return StageTransfer(from, to, &CChatEntry::SetFileTransferToClientStart, false);
}

bool CChatProject::LogFileTransferCompleteToServer(int from, int to)
{
  return StageTransfer(from, to, &CChatEntry::SetFileTransferToServerComplete, false);
}

bool CChatProject::LogFileTransferComplete(int from, int to)
{
  return StageTransfer(from, to, &CChatEntry::SetFileTransferToClientComplete, true);
}

// ---- queries ----

CChatProject::Entries CChatProject::GetChatBetween(const CSmartPtr<CChatClient>& a, const CSmartPtr<CChatClient>& b,
                                                   bool openSessionOnly) const
{
  Entries result;
  if (m_currentSession)
    result = m_currentSession->GetChatBetween(a, b);
  if (!openSessionOnly)
    for (int k = 0; k < m_Session->GetCount(); ++k) {
      Entries more = m_Session->Item(k)->GetChatBetween(a, b);
      result.insert(result.end(), more.begin(), more.end());
    }
  // Entries of one time keep the log's order.
  std::stable_sort(result.begin(), result.end(), ChatEntryNewerFirst);
  return result;
}

CChatProject::Entries CChatProject::GetChatBetween(int a, int b, bool openSessionOnly) const
{
  CSmartPtr<CChatClient> clientA = FindClient(a), clientB = FindClient(b);
  if (!clientA || !clientB)
    return {};
  return GetChatBetween(clientA, clientB, openSessionOnly);
}

CChatProject::Entries CChatProject::GetChatForClient(int clientId, bool openSession) const
{
  CSmartPtr<CChatClient> client = FindClient(clientId);
  if (!client)
    return {};
  if (openSession)
    return m_currentSession ? m_currentSession->GetChatWith(client) : Entries();
  Entries result;
  for (int k = 0; k < m_Session->GetCount(); ++k) {
    Entries more = m_Session->Item(k)->GetChatWith(client);
    result.insert(result.end(), more.begin(), more.end());
  }
  return result;
}

CSmartPtr<CChatEntry> CChatProject::FindMostRecentChatBetween(int a, int b) const
{
  Entries entries = GetChatBetween(a, b, false);
  return entries.empty() ? nullptr : entries.front();
}

CSmartPtr<CChatEntry> CChatProject::FindMostRecentFileTransferBetween(int a, int b) const
{
  CSmartPtr<CChatEntry> found;
  for (const auto& entry : GetChatBetween(a, b, false))
    if (entry->IsFileTransfer() && (!found || *entry->GetTime() > *found->GetTime()))
      found = entry;
  return found;
}

// ---- forwarding to the open session ----

#define LORVIK_FORWARD(Operation, SessionOperation, Params, Args)                                   \
  bool CChatProject::Operation Params                                                              \
  {                                                                                                \
    return m_currentSession && m_currentSession->SessionOperation Args;                            \
  }

LORVIK_FORWARD(AddOtherError, AddOtherError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddExternalError, AddExternalError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddChatError, AddChatError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddVeskError, AddVeskError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddVPNError, AddVPNError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddInternalError, AddInternalError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(LogOpenVeskConnection, OpenVeskConnection, (), ())
LORVIK_FORWARD(LogConnectVeskConnection, ConnectVeskConnection, (), ())
LORVIK_FORWARD(LogDisconnectVeskConnection, DisconnectVeskConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogOpenVPNConnection, OpenVPNConnection, (), ())
LORVIK_FORWARD(LogConnectVPNConnection, ConnectVPNConnection, (), ())
LORVIK_FORWARD(LogCloseVPNConnection, CloseVPNConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogUnavailableVPNConnection, UnavailableVPNConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogUserPasswordInvalidVPNConnection, UserPasswordInvalidVPNConnection, (const std::wstring& reason),
               (reason))

#undef LORVIK_FORWARD

} // namespace Lorvik
