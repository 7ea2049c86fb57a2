// Document templates: which document, frame and view classes make up one kind of document,
// its strings (title, filter, file extension), and the document manager that keeps the
// templates and opens files by their extension.
//
// The template's string resource has seven '\n'-separated parts: window title, document
// name, file-new name, filter name, filter extension (".qj3", several separated by ';'),
// file type id and registry name, e.g. "\nProject\nProject\nProject files (*.qj3)\n.qj3\n...".
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/FrameIds.h"

#include <functional>
#include <vector>

class CDocument;
class CFrameWnd;
class CMultiDocTemplate;

#ifndef OFN_OVERWRITEPROMPT
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_FILEMUSTEXIST 0x00001000u
#endif

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
public:
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName
  };
  enum Confidence {
    noAttempt,
    maybeAttemptForeign,
    maybeAttemptNative,
    yesAttemptForeign,
    yesAttemptNative,
    yesAlreadyOpen
  };

  ~CDocTemplate() override;

  virtual void LoadTemplate();
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  // Sets the template's strings directly (the resource's text).
  void SetDocStrings(LPCTSTR lpszDocStrings) { m_strDocStrings = lpszDocStrings ? lpszDocStrings : L""; }

  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);

  // How well the template fits a file: yesAlreadyOpen (with the document), yesAttemptNative
  // when the extension matches the template's, else yesAttemptForeign.
  virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  // A new document (null path) or the file `lpszPathName` in a new frame; null on failure.
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible);
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;

protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);
  CString m_strDocStrings;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  using CDocTemplate::OpenDocumentFile;
  void SetDefaultTitle(CDocument* pDocument) override;

protected:
  CDocument* m_pOnlyDoc = nullptr;
};

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)
public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                    CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;
  void LoadTemplate() override;
  POSITION GetFirstDocPosition() const override;
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  using CDocTemplate::OpenDocumentFile;
  void SetDefaultTitle(CDocument* pDocument) override;

  UINT m_nUntitledCount = 0;

protected:
  std::vector<CDocument*> m_docList;
};

// The application's templates and the File New / Open commands over them.
class CDocManager : public CObject {
public:
  CDocManager() = default;
  ~CDocManager() override;

  // The manager owns the template from here on.
  virtual void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  int GetDocumentCount() const;
  // Opens the file with the best-matching template (an already open file is activated);
  // null when no template takes it or opening fails.
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU = TRUE);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  // The first template's new document (templates without a file-new name are skipped).
  virtual void OnFileNew();
  virtual void OnFileOpen();
  // Asks for a file name (open or save); FALSE when cancelled or nobody can ask.
  virtual BOOL DoPromptFileName(CString& fileName, LPCTSTR lpszTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  // "Project files (*.qj3)|*.qj3|...|All Files (*.*)|*.*||" for the templates (or one).
  CString BuildFilter(CDocTemplate* pTemplate) const;

  // The question of DoPromptFileName, for a file dialog or a test: returns FALSE to cancel.
  using PromptHook = std::function<BOOL(CString& fileName, BOOL open, const CString& filter)>;
  static void SetPromptHook(PromptHook hook);

  std::vector<CDocTemplate*> m_templateList;
  // Set when the last OpenDocumentFile came back empty because the user kept the open document
  // (Cancel at "Save changes?"), not because the file failed to open.
  BOOL m_bOpenCancelled = FALSE;
};

// The application's document manager (made at first use, emptied by AfxDeleteDocManager).
CDocManager* AFXAPI AfxGetDocManager();
void AFXAPI AfxDeleteDocManager();
// Adds a template to the application's document manager (what CWinApp::AddDocTemplate does).
void AFXAPI AfxAddDocTemplate(CDocTemplate* pTemplate);
