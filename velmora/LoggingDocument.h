// LoggingDocument: the document base of the project document. It writes a project's start,
// its save under a (new) name and its close into the application's chat log, and gives a new
// document that has no file yet a temporary name ("QelvDocument<n>", one counter for the whole
// process) under which it is logged and its site-connection record is filed until its first save.
#pragma once

#include "platform/mfc/Document.h"

namespace Lorvik {
class CChatLog;
} // namespace Lorvik

class LoggingDocument : public CDocument {
  DECLARE_DYNAMIC(LoggingDocument)
public:
  LoggingDocument();
  ~LoggingDocument() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  // Logs the change of name to `lpszPathName` and moves the site-connection record of a
  // temporary name to it; writes no file (the derived document does).
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;

  // The project-start entry for the logged name.
  void LogStartProject();
  // The temporary name; empty once the document has a file.
  const CString& UnsavedName() const { return m_strUnsavedName; }
  // The name the document is logged (and its site record filed) under: the temporary name
  // while there is one, else the path name.
  CString LoggedName() const;

protected:
  // The log written to: the application's chat log (null when there is none).
  virtual Lorvik::CChatLog* ChatLog() const;
  // The next temporary name of the process ("QelvDocument1", then 2, ...).
  static CString NextUnsavedName();

  CString m_strUnsavedName;
};
