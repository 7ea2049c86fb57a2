// The chat log of one run of the office program: the document's root, the projects of the run,
// the current project, and the file it is written to when the run ends.
#pragma once

#include "lorvik/ChatProject.h"

#include <map>

namespace Lorvik {

class CChatLog : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CChatLog)
  LORVIK_ENUM(Status, ChatLogStatus)
  LORVIK_CHILD(Version, CSchemaVersion)
  LORVIK_COLLECTION(Project, CChatProjectCol)
  LORVIK_COLLECTION(Error, CSessionErrorCol)
  LORVIK_COLLECTION(CrashReport, CCrashReportCol)
  LORVIK_CHILD(Start, CLogTime)
  LORVIK_OPT_CHILD(End, CLogTime)
public:
  using Severity = CEnumerations::SessionErrorSeverity;

  // Opens the log of this run in `folder` (empty: the shared log folder), after removing the
  // logs of earlier runs there. Nothing is written until CloseLog.
  static CSmartPtr<CChatLog> InitLog(const std::wstring& folder);

  bool CloseLog(bool closed);
  bool LogStartProject(const std::wstring& name, const std::wstring& path);
  bool LogStartProject(const std::wstring& name, const std::wstring& path, const VPNDetails& vpn,
                       const VeskDetails& vesk, const ClientDetails& client);
  bool LogCloseProject(const std::wstring& name, const std::wstring& path);
  bool LogProjectName(const std::wstring& keyPath, const std::wstring& name, const std::wstring& path);
  CSmartPtr<CChatProject> GetCurrentProject() const { return m_currentProject; }
  const std::wstring& GetCurrentLogName() const { return m_currentLogName; }
  bool LogConnectionChange(const VPNDetails& vpn, const VeskDetails& vesk);

  bool AddClient(const ClientDetails& details);
  bool AddOtherError(const std::wstring& text, Severity severity);
  bool AddExternalError(const std::wstring& text, Severity severity);
  bool AddChatError(const std::wstring& text, Severity severity);
  bool AddVeskError(const std::wstring& text, Severity severity);
  bool AddVPNError(const std::wstring& text, Severity severity);
  bool AddInternalError(const std::wstring& text, Severity severity);
  bool LogOpenVeskConnection();
  bool LogConnectVeskConnection();
  bool LogDisconnectVeskConnection(const std::wstring& reason);
  bool LogOpenVPNConnection();
  bool LogConnectVPNConnection();
  bool LogCloseVPNConnection(const std::wstring& reason);
  bool LogUnavailableVPNConnection(const std::wstring& reason);
  bool LogUserPasswordInvalidVPNConnection(const std::wstring& reason);
  bool LogChat(int from, int to, const std::wstring& message, const CDateTime& time);
  bool LogFileTransfer(int from, int to, const std::wstring& attachment, const std::wstring& message);
  bool LogFileTransferToClientStart(int from, int to);
  bool LogFileTransferCompleteToServer(int from, int to);
  bool LogFileTransferComplete(int from, int to);

  // Steps of InitLog and of reading a stored log, open to the library's tests.
  static std::wstring GetLogPath();
  static std::wstring GetLogFileName();
  static std::wstring GetMostRecentLogFile(const std::wstring& path);
  static bool IsLogFileOpen(const std::wstring& file);
  bool SyncToLog();

private:
  void InitLog();
  void LogDebugError(const std::wstring& text);

  std::map<std::wstring, CSmartPtr<CChatProject>> m_projectIndex;
  CSmartPtr<CChatProject> m_currentProject;
  std::wstring m_currentLogName;
  std::wstring m_logFolder;
};

} // namespace Lorvik
