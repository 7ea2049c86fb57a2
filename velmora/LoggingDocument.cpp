/*
 * Reports a document's start, save and close to the chat log, each under the name LoggedName gives
 * at that moment. The order of steps therefore matters: the temporary name or path is set before a
 * start is logged, and the temporary name is cleared only after a save is logged.
 */
#include "velmora/LoggingDocument.h"

#include "lorvik/ChatLog.h"
#include "lorvik/PathWrapper.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/VelmoraApp.h"

IMPLEMENT_DYNAMIC(LoggingDocument, CDocument)

LoggingDocument::LoggingDocument() = default;
LoggingDocument::~LoggingDocument() = default;

Lorvik::CChatLog* LoggingDocument::ChatLog() const
{
  return TheChatLog();
}

CString LoggingDocument::NextUnsavedName()
{
  static int counter = 1; // the UI thread's; it only grows
  CString name;
  name.Format(L"QelvDocument%d", counter++);
  return name;
}

CString LoggingDocument::LoggedName() const
{
  return m_strUnsavedName.IsEmpty() ? GetPathName() : m_strUnsavedName;
}

void LoggingDocument::LogStartProject()
{
  Lorvik::CChatLog* log = ChatLog();
  if (!log)
    return;
  const PathWrapper name(std::wstring(static_cast<LPCWSTR>(LoggedName())));
  log->LogStartProject(name.FileName(), name);
}

BOOL LoggingDocument::OnNewDocument()
{
  if (!CDocument::OnNewDocument())
    return FALSE;
  // Assigned only after the base succeeds, so a failed creation uses up no number.
  m_strUnsavedName = NextUnsavedName();
  LogStartProject();
  return TRUE;
}

BOOL LoggingDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
  if (!CDocument::OnOpenDocument(lpszPathName))
    return FALSE;
  // The path is taken at once so that the log names the file.
  SetPathName(lpszPathName, FALSE);
  LogStartProject();
  return TRUE;
}

BOOL LoggingDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
  const CString newPath = lpszPathName ? lpszPathName : L"";
  const PathWrapper path(std::wstring(static_cast<LPCWSTR>(newPath)));
  // Logs old name to new: a first save goes from, say, QelvDocument1 to the chosen file.
  if (Lorvik::CChatLog* log = ChatLog())
    log->LogProjectName(std::wstring(static_cast<LPCWSTR>(LoggedName())), path.FileName(), path);
  // Only a first save gets here. Emptying the name afterwards makes LoggedName switch to the path.
  if (!m_strUnsavedName.IsEmpty()) {
    RenameTarvelloProject(newPath, m_strUnsavedName);
    m_strUnsavedName.Empty();
  }
  return TRUE;
}

void LoggingDocument::OnCloseDocument()
{
  if (Lorvik::CChatLog* log = ChatLog()) {
    const PathWrapper name(std::wstring(static_cast<LPCWSTR>(LoggedName())));
    log->LogCloseProject(name.FileName(), name);
  }
  // The base call comes last because the framework normally deletes the document in it; no member
  // may be used afterwards.
  CDocument::OnCloseDocument();
}
