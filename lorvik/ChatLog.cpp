#include "lorvik/ChatLog.h"

#include "lorvik/GeneratedImpl.h"
#include "lorvik/PathWrapper.h"
#include "platform/base/Path.h"
#include "platform/base/Shell.h"

#include <cwchar>

namespace Lorvik {
namespace {

using namespace detail;

constexpr CParentElementInfo kChatLogInfo = Element(L"ChatLog");
constexpr CElementInfo kChatLogElements[] = {
    ClassChild(L"Version", 2, ClassSchemaVersion), CollectionChild(L"Project", 3), CollectionChild(L"Error", 4),
    CollectionChild(L"CrashReport", 5),            ClassChild(L"Start", 6, ClassLogTime),
    OptionalChild(L"End", 7, ClassLogTime),        kEndOfElements};
constexpr CAttributeInfo kChatLogAttributes[] = {
    EnumAttribute(L"Status", 1, false, LORVIK_ENUM_METADATA(ChatLogStatus)), kEndOfAttributes};

// Whether a folder names the same place as another (the log folder itself, not its parent).
bool SameFolder(const std::wstring& a, const std::wstring& b)
{
  return !a.empty() && !b.empty() && platform::MapPath(a) == platform::MapPath(b);
}

} // namespace

LORVIK_DEFINE_CLASS(CChatLog, ChatLog)

void CChatLog::Cleanup()
{
  m_Version = nullptr;
  m_Project = nullptr;
  m_Error = nullptr;
  m_CrashReport = nullptr;
  m_Start = nullptr;
  m_End = nullptr;
}

void CChatLog::Init()
{
  Cleanup();
  m_Status = CEnumerations::ChatLogStatus::Open;
  m_Version = Make<CSchemaVersion>(ClassSchemaVersion, L"Version");
  m_Project = MakeCollection<CChatProjectCol>(ClassChatProjectCol, L"Project");
  m_Error = MakeCollection<CSessionErrorCol>(ClassSessionErrorCol, L"Error");
  m_CrashReport = MakeCollection<CCrashReportCol>(ClassCrashReportCol, L"CrashReport");
  m_Start = Make<CLogTime>(ClassLogTime, L"Start");
}

void CChatLog::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropEnum(read, value, m_Status);
  case 2:
    return PropChild(read, value, m_Version, this, &CChatLog::SetVersion);
  case 3:
    return PropCollection(read, value, m_Project);
  case 4:
    return PropCollection(read, value, m_Error);
  case 5:
    return PropCollection(read, value, m_CrashReport);
  case 6:
    return PropChild(read, value, m_Start, this, &CChatLog::SetStart);
  case 7:
    return PropChild(read, value, m_End, this, &CChatLog::SetEnd);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// ---- opening and closing ----

std::wstring CChatLog::GetLogPath()
{
  wchar_t folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, folder) != S_OK)
    folder[0] = 0;
  std::wstring path = std::wstring(folder) + L"\\Halvex\\Velmora\\Log";
  CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

std::wstring CChatLog::GetLogFileName()
{
  const CDateTime now = CurrentUTCDateTime();
  wchar_t name[64];
  std::swprintf(name, 64, L"%4d%02d%02d%02d%02d%02d.chatlog", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  return name;
}

std::wstring CChatLog::GetMostRecentLogFile(const std::wstring& path)
{
  PathWrapper folder(path);
  std::wstring best;
  ULONGLONG bestTime = 0;
  for (const std::wstring& file : folder.GetFilesInDirectory(L"*.chatlog")) {
    FILETIME created{};
    if (!PathWrapper::GetFileCreationTime(file, created))
      continue;
    const ULONGLONG t = static_cast<ULONGLONG>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
    if (t > bestTime) {
      bestTime = t;
      best = file;
    }
  }
  return best;
}

CSmartPtr<CChatLog> CChatLog::InitLog(const std::wstring& requestedFolder)
{
  const std::wstring folder = requestedFolder.empty() ? GetLogPath() : requestedFolder;

  // Earlier runs' logs, newest first, until one cannot be deleted. Only logs inside the log
  // folder itself are removed: when the folder does not exist yet, the search would run in its
  // parent (or the working directory), whose files are not this log's.
  if (PathWrapper(folder).IsDirectory()) {
    for (std::wstring file = GetMostRecentLogFile(folder); !file.empty(); file = GetMostRecentLogFile(folder)) {
      if (!SameFolder(PathWrapper(file).Directory(), folder) || !DeleteFileW(file.c_str()))
        break;
    }
  }

  CSmartPtr<CChatLog> log = CreateInstance(L"ChatLog");
  log->InitLog();
  PathWrapper logFile;
  logFile.Combine(folder, GetLogFileName());
  log->m_currentLogName = static_cast<const std::wstring&>(logFile);
  if (!logFile.DirectoryExists())
    logFile.CreateDirectoryW();
  log->m_logFolder = logFile.Directory();
  log->LogStartProject(L"**Unnamed Project**", L"*");
  return log;
}

void CChatLog::InitLog()
{
  SetVersion(CSchemaVersion::CreateCurrentSchemaVersion());
  SetStatus(CEnumerations::ChatLogStatus::Open);
  SetStart(CLogTime::CreateCurrentTime());
}

bool CChatLog::CloseLog(bool closed)
{
  for (auto& [path, project] : m_projectIndex)
    project->CloseProject();
  SetStatus(closed ? CEnumerations::ChatLogStatus::Closed : CEnumerations::ChatLogStatus::Open);
  SetEnd(CLogTime::CreateCurrentTime());
  try {
    ToXmlFile(m_currentLogName.c_str(), true, true, xmlbind::EEncoding::UTF8, xmlbind::ELineEnding::CRLF,
              CXmlSerializationContext::GetDefaultContext(), false);
  } catch (const CLtException&) {
    return false;
  }
  return true;
}

// ---- projects ----

bool CChatLog::LogStartProject(const std::wstring& name, const std::wstring& path)
{
  if (m_currentProject) {
    if (m_currentProject->IsValidPath() && m_currentProject->GetPath() == path)
      return true;
    m_currentProject->CloseSession();
  }
  auto it = m_projectIndex.find(path);
  if (it == m_projectIndex.end()) {
    CSmartPtr<CChatProject> project = CChatProject::CreateInstance(L"ChatProject");
    m_Project->Add(project);
    it = m_projectIndex.emplace(path, project).first;
  }
  m_currentProject = it->second;
  if (!m_currentProject->InitProject(name, path)) {
    m_currentProject = nullptr;
    return false;
  }
  return true;
}

bool CChatLog::LogStartProject(const std::wstring& name, const std::wstring& path, const VPNDetails& vpn,
                               const VeskDetails& vesk, const ClientDetails& client)
{
  if (!LogStartProject(name, path))
    return false;
  return m_currentProject->InitConnection(CVPNConnection::CreateVPNConnection(vpn),
                                          CVeskConnection::CreateVeskConnection(vesk),
                                          CChatClient::CreateChatClient(client));
}

bool CChatLog::LogCloseProject(const std::wstring&, const std::wstring& path)
{
  auto it = m_projectIndex.find(path);
  if (it == m_projectIndex.end())
    return false;
  it->second->CloseProject();
  if (it->second == m_currentProject)
    m_currentProject = nullptr;
  return true;
}

bool CChatLog::LogProjectName(const std::wstring& keyPath, const std::wstring& name, const std::wstring& path)
{
  auto it = m_projectIndex.find(keyPath);
  if (it == m_projectIndex.end())
    return false;
  return it->second->ChangeName(name, path);
}

bool CChatLog::LogConnectionChange(const VPNDetails& vpn, const VeskDetails& vesk)
{
  if (!m_currentProject)
    return false;
  return m_currentProject->InitConnection(CVPNConnection::CreateVPNConnection(vpn),
                                          CVeskConnection::CreateVeskConnection(vesk), nullptr);
}

void CChatLog::LogDebugError(const std::wstring& text)
{
  m_Error->Add(CSessionError::CreateSessionError(text, CEnumerations::SessionErrorType::InternalError,
                                                 Severity::severityDebug));
}

// ---- forwarding to the current project ----

#define LORVIK_FORWARD(Operation, Params, Args)                                                     \
  bool CChatLog::Operation Params                                                                  \
  {                                                                                                \
    if (!m_currentProject) {                                                                       \
      LogDebugError(L"CChatLog::" #Operation " - no project current");                             \
      return false;                                                                                \
    }                                                                                              \
    return m_currentProject->Operation Args;                                                       \
  }

LORVIK_FORWARD(AddClient, (const ClientDetails& details), (details))
LORVIK_FORWARD(AddOtherError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddExternalError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddChatError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddVeskError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddVPNError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(AddInternalError, (const std::wstring& text, Severity severity), (text, severity))
LORVIK_FORWARD(LogOpenVeskConnection, (), ())
LORVIK_FORWARD(LogConnectVeskConnection, (), ())
LORVIK_FORWARD(LogDisconnectVeskConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogOpenVPNConnection, (), ())
LORVIK_FORWARD(LogConnectVPNConnection, (), ())
LORVIK_FORWARD(LogCloseVPNConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogUnavailableVPNConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogUserPasswordInvalidVPNConnection, (const std::wstring& reason), (reason))
LORVIK_FORWARD(LogChat, (int from, int to, const std::wstring& message, const CDateTime& time),
               (from, to, message, time))
LORVIK_FORWARD(LogFileTransfer, (int from, int to, const std::wstring& attachment, const std::wstring& message),
               (from, to, attachment, message))
LORVIK_FORWARD(LogFileTransferToClientStart, (int from, int to), (from, to))
LORVIK_FORWARD(LogFileTransferCompleteToServer, (int from, int to), (from, to))
LORVIK_FORWARD(LogFileTransferComplete, (int from, int to), (from, to))

#undef LORVIK_FORWARD

// ---- reading a stored log ----

bool CChatLog::IsLogFileOpen(const std::wstring& file)
{
  try {
    CSmartPtr<CChatLog> log = CreateInstance(L"ChatLog");
    log->FromXmlFile(file.c_str());
    return log->GetStatus() == CEnumerations::ChatLogStatus::Open;
  } catch (const CLtException&) {
    return false;
  }
}

bool CChatLog::SyncToLog()
{
  if (!m_Version || !m_Version->IsCurrentVersion())
    return false;
  m_projectIndex.clear();
  for (int k = 0; k < m_Project->GetCount(); ++k) {
    CSmartPtr<CChatProject> project = m_Project->Item(k);
    project->SyncToLog();
    m_projectIndex.emplace(project->GetPath(), project);
  }
  return true;
}

} // namespace Lorvik
