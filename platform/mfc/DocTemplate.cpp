/*
 * Creates, opens, tracks and closes documents through templates that pair a document class with a
 * frame and a view class. CDocManager owns the templates, picks the best match for a file name and
 * hands over to that template's OpenDocumentFile. The template creates document and frame, loads
 * the contents through LoadInto and then shows the frame. A multi-document template keeps a list,
 * while a single-document one reuses its one document. Document and template point at each other,
 * so AddDocument, RemoveDocument and the destructors must keep both sides in step.
 */
#include "platform/mfc/DocTemplate.h"

#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/MdiFrame.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <memory>
#include <mutex>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// Splits at newlines and keeps empty parts, since the callers find a part by its position:
// "A\n\nB" gives "A", "" and "B". Empty text still gives one empty part.
std::vector<CString> SplitDocStrings(const CString& text)
{
  std::vector<CString> parts(1);
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == L'\n')
      parts.emplace_back();
    else
      parts.back() += text[i];
  }
  return parts;
}

// The extensions of a filterExt part (".qj3;.qjx" or "*.qj3"), each as ".ext".
std::vector<CString> Extensions(const CString& filterExt)
{
  std::vector<CString> out;
  CString current;
  // Runs one step past the end, where a made-up semicolon flushes the last extension through the
  // same branch as the others.
  for (int i = 0; i <= filterExt.GetLength(); ++i) {
    const wchar_t c = i < filterExt.GetLength() ? filterExt[i] : L';';
    if (c == L';') {
      current.Trim();
      // Drops a leading star, so " *.qj3;.qjx" gives ".qj3" and ".qjx". Entries that end up empty
      // are skipped.
      if (current.Left(1) == L"*")
        current = current.Mid(1);
      if (!current.IsEmpty())
        out.push_back(current);
      current.Empty();
    } else {
      current += c;
    }
  }
  return out;
}

// Compares text without regard to case and does not resolve paths, so a relative and a full path
// to one file count as different. A null path matches nothing.
bool SamePath(const CString& a, LPCTSTR b)
{
  return b && a.CompareNoCase(b) == 0;
}

// A function-local static is built on first use, so the hook can be set during start-up whatever
// the order of static initialisation.
CDocManager::PromptHook& Prompt()
{
  static CDocManager::PromptHook hook;
  return hook;
}

} // namespace

// ----- CDocTemplate ------------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
  // Loads once: strings already present are kept, which makes repeated calls harmless.
  if (m_strDocStrings.IsEmpty() && m_nIDResource)
    m_strDocStrings.LoadString(m_nIDResource);
}

// FALSE covers both a missing and an empty part, and rString is empty in either case.
BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
  const std::vector<CString> parts = SplitDocStrings(m_strDocStrings);
  const auto i = static_cast<size_t>(index);
  rString = i < parts.size() ? parts[i] : CString();
  return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
  pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
  // The check keeps a document that has moved to another template from losing its new link.
  if (pDoc->m_pDocTemplate == this)
    pDoc->m_pDocTemplate = nullptr;
}

// An open document with this path outranks everything. Otherwise a matching extension gives the
// native answer, and any other path still gets the foreign one, so a template never refuses a file
// here.
CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
  rpDocMatch = nullptr;
  for (POSITION pos = GetFirstDocPosition(); pos;) {
    CDocument* doc = GetNextDoc(pos);
    if (doc && SamePath(doc->GetPathName(), lpszPathName)) {
      rpDocMatch = doc;
      return yesAlreadyOpen;
    }
  }
  CString filterExt;
  if (lpszPathName && GetDocString(filterExt, CDocTemplate::filterExt)) {
    const CString path = lpszPathName;
    for (const CString& ext : Extensions(filterExt))
      if (path.GetLength() > ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0)
        return yesAttemptNative;
  }
  return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  auto* doc = dynamic_cast<CDocument*>(object);
  // A class that makes something other than a document is refused and its object freed. Deleting
  // null is harmless when nothing was made.
  if (!doc) {
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
  // The context tells the frame which view class to create and which document to connect it to
  // while its window is being made.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
    return nullptr; // a frame that failed to be made has deleted itself
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
  // Stops at the first document that refuses, so later ones are not asked. Those already saved
  // stay saved.
  for (POSITION pos = GetFirstDocPosition(); pos;)
    if (CDocument* doc = GetNextDoc(pos); doc && !doc->SaveModified())
      return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
  // Starts again from the first position each time, because closing takes the document out of the
  // list and shifts the rest. The loop ends only if OnCloseDocument leads to RemoveDocument.
  while (POSITION pos = GetFirstDocPosition()) {
    CDocument* doc = GetNextDoc(pos);
    if (!doc)
      break;
    // Forces the document to be deleted as it closes, even if it was marked to be kept.
    doc->m_bAutoDelete = TRUE;
    doc->OnCloseDocument();
  }
}

CDocument* CDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible)
{
  CDocument* doc = OpenDocumentFile(lpszPathName, bMakeVisible);
  if (doc && lpszPathName && !bAddToMRU)
    doc->SetPathName(lpszPathName, FALSE);
  return doc;
}

// Opens or starts `doc` in `frame` (new document when lpszPathName is null); FALSE on failure.
static BOOL LoadInto(CDocTemplate& tmpl, CDocument* doc, LPCTSTR lpszPathName)
{
  if (!lpszPathName) {
    // The title is set before OnNewDocument, so an override of that function can replace it.
    tmpl.SetDefaultTitle(doc);
    return doc->OnNewDocument();
  }
  if (!doc->OnOpenDocument(lpszPathName))
    return FALSE;
  // The path is assigned after a successful load, so a file that fails to open does not give the
  // document its name.
  doc->SetPathName(lpszPathName);
  return TRUE;
}

// ----- CMultiDocTemplate ------------------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
  // In a constructor this calls the class's own LoadTemplate, which loads the strings and the
  // menu. AddDocTemplate calls it again, and the guards skip what is already loaded.
  LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate()
{
  // Documents may outlive the template, so their back pointers are cleared to keep them from
  // calling a destroyed object.
  for (CDocument* doc : m_docList)
    doc->m_pDocTemplate = nullptr;
  if (m_hMenuShared)
    ::DestroyMenu(m_hMenuShared);
}

void CMultiDocTemplate::LoadTemplate()
{
  CDocTemplate::LoadTemplate();
  if (!m_hMenuShared && m_nIDResource) {
    LPCWSTR name = MAKEINTRESOURCE(m_nIDResource);
    m_hMenuShared = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
  }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const
{
  // A position is the list index plus one, so that null can mean the end: three documents give 1,
  // 2, 3 and then null.
  return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const
{
  // A null position wraps round to a huge index, but the test below catches it before the list is
  // touched. As positions are indexes, removing a document during a walk shifts the ones after it.
  const auto index = reinterpret_cast<uintptr_t>(rPos) - 1;
  if (!rPos || index >= m_docList.size()) {
    rPos = nullptr;
    return nullptr;
  }
  rPos = index + 1 < m_docList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_docList[index];
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
  CDocTemplate::AddDocument(pDoc);
  m_docList.push_back(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
  CDocTemplate::RemoveDocument(pDoc);
  // Erases by value, so removing a document that is not in the list changes nothing.
  m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), pDoc), m_docList.end());
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
  CString title;
  if (!GetDocString(title, docName))
    title = L"Untitled";
  CString numbered;
  // The number is one above the count of new documents made so far, giving "Untitled1" and then
  // "Untitled2" when the resource has no document name.
  numbered.Format(L"%s%u", static_cast<LPCTSTR>(title), m_nUntitledCount + 1);
  pDocument->SetTitle(numbered);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
  // The document comes first because the frame's views are connected to it as they are created.
  CDocument* doc = CreateNewDocument();
  if (!doc)
    return nullptr;
  const BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE; // a failed frame must not delete the document under us
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  doc->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete doc;
    return nullptr;
  }
  if (!LoadInto(*this, doc, lpszPathName)) {
    frame->DestroyWindow(); // the document goes with its last view
    return nullptr;
  }
  // Counted after success, so a new document that fails does not use up a number. Opened files do
  // not count.
  if (!lpszPathName)
    ++m_nUntitledCount;
  // Comes after loading, so the views get their first update with the contents in place.
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ----- CSingleDocTemplate -----------------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
  LoadTemplate();
}

CSingleDocTemplate::~CSingleDocTemplate()
{
  // The document is not deleted here, only unlinked, so that it does not call back into a
  // destroyed template.
  if (m_pOnlyDoc)
    m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
  // The document's own address serves as the position. GetNextDoc tests it just for null and then
  // ends the walk.
  return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
  CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc)
    m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
  CString title;
  if (!GetDocString(title, docName))
    title = L"Untitled";
  pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  if (doc) {
    // The one document is reused: its changes are saved (or dropped) first.
    if (!doc->SaveModified()) {
      // Both a cancel and a failure return null, and this flag lets the caller tell them apart.
      AfxGetDocManager()->m_bOpenCancelled = TRUE;
      return nullptr;
    }
    POSITION pos = doc->GetFirstViewPosition();
    // A document without a view leaves frame null, and the later test then skips the frame update.
    if (CView* view = doc->GetNextView(pos))
      frame = view->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (!doc)
      return nullptr;
    const BOOL autoDelete = doc->m_bAutoDelete;
    // Turned off while the frame is made, so that a view destroyed on failure cannot delete the
    // document that is deleted explicitly below.
    doc->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
      delete doc;
      return nullptr;
    }
    // The first frame becomes the thread's main window, unless one has been set already.
    if (CWinThread* thread = AfxGetThread(); thread && !thread->m_pMainWnd)
      thread->m_pMainWnd = frame;
  }
  if (!LoadInto(*this, doc, lpszPathName))
    return nullptr; // the frame stays, showing the document as it is
  if (frame)
    InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ----- CDocManager ------------------------------------------------------------------------------------

CDocManager::~CDocManager()
{
  // The manager owns its templates, so they must be allocated with new and not deleted elsewhere.
  for (CDocTemplate* t : m_templateList)
    delete t;
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
  // A second entry for the same template would make the destructor delete it twice.
  if (!pTemplate ||
      std::find(m_templateList.begin(), m_templateList.end(), pTemplate) != m_templateList.end())
    return;
  pTemplate->LoadTemplate();
  m_templateList.push_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const
{
  // Uses the same index-plus-one positions as the document list, with null for an empty list.
  return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const
{
  const auto index = reinterpret_cast<uintptr_t>(pos) - 1;
  if (!pos || index >= m_templateList.size()) {
    pos = nullptr;
    return nullptr;
  }
  pos = index + 1 < m_templateList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_templateList[index];
}

int CDocManager::GetDocumentCount() const
{
  int count = 0;
  // The loop's step calls GetNextDoc just to move the position on; the returned document is not
  // needed.
  for (CDocTemplate* t : m_templateList)
    for (POSITION pos = t->GetFirstDocPosition(); pos; t->GetNextDoc(pos))
      ++count;
  return count;
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR lpszFileName, BOOL bAddToMRU)
{
  // Reset first, so the flag describes this call and not an earlier cancelled one.
  m_bOpenCancelled = FALSE;
  if (!lpszFileName || !*lpszFileName || m_templateList.empty())
    return nullptr;
  CDocTemplate* best = nullptr;
  CDocument* open = nullptr;
  CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
  for (CDocTemplate* t : m_templateList) {
    CDocument* match = nullptr;
    const CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, match);
    // Relies on the Confidence values rising from noAttempt to yesAlreadyOpen. The comparison is
    // strict, so the template added first wins a tie. For "a.txt", a foreign answer from the first
    // template gives way to a native one from the second.
    if (c > bestMatch) {
      bestMatch = c;
      best = t;
      open = match;
    }
    if (c == CDocTemplate::yesAlreadyOpen)
      break;
  }
  if (open) {
    // An open file is shown again rather than read twice.
    POSITION pos = open->GetFirstViewPosition();
    if (CView* view = open->GetNextView(pos))
      if (CFrameWnd* frame = view->GetParentFrame())
        frame->ActivateFrame();
    return open;
  }
  return best ? best->OpenDocumentFile(lpszFileName, bAddToMRU, TRUE) : nullptr;
}

BOOL CDocManager::SaveAllModified()
{
  // The first refusal ends the walk, so a caller that is closing down can stop with the documents
  // still open.
  for (CDocTemplate* t : m_templateList)
    if (!t->SaveAllModified())
      return FALSE;
  return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession)
{
  for (CDocTemplate* t : m_templateList)
    t->CloseAllDocuments(bEndSession);
}

void CDocManager::OnFileNew()
{
  for (CDocTemplate* t : m_templateList) {
    CString name;
    // Takes the first template with a name for new files, or the last one if none has such a name.
    // One template is tried, and an empty list does nothing.
    if (t->GetDocString(name, CDocTemplate::fileNewName) || t == m_templateList.back()) {
      t->OpenDocumentFile(nullptr);
      return;
    }
  }
}

void CDocManager::OnFileOpen()
{
  CString name;
  if (DoPromptFileName(name, L"Open", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
    OpenDocumentFile(name);
}

// Builds the filter as name and pattern pairs split by bars. A template named "Notes" with
// ".qj3;.qjx" gives "Notes|*.qj3;*.qjx|", then the entry for all files and the closing double bar.
// A null pTemplate takes in every template.
CString CDocManager::BuildFilter(CDocTemplate* pTemplate) const
{
  CString filter;
  for (CDocTemplate* t : m_templateList) {
    if (pTemplate && t != pTemplate)
      continue;
    CString name, ext;
    // A template lacking either string is left out, since half a pair would shift the entries
    // after it.
    if (!t->GetDocString(name, CDocTemplate::filterName) || !t->GetDocString(ext, CDocTemplate::filterExt))
      continue;
    CString patterns;
    for (const CString& e : Extensions(ext))
      patterns += (patterns.IsEmpty() ? L"*" : L";*") + e;
    filter += name + L"|" + patterns + L"|";
  }
  filter += L"All Files (*.*)|*.*||";
  return filter;
}

// fileName is both the suggestion and the result, and the dialog path leaves it alone on cancel.
// Saving adds the overwrite prompt to the caller's flags.
BOOL CDocManager::DoPromptFileName(CString& fileName, LPCTSTR lpszTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                   CDocTemplate* pTemplate)
{
  const CString filter = BuildFilter(pTemplate);
  // The hook is copied before the call, so it may replace or clear itself while running. It gets
  // neither the title nor the flags.
  if (PromptHook hook = Prompt())
    return hook(fileName, bOpenFileDialog, filter);
  // Without a hook the user is asked with the standard file dialog.
  CFileDialog dialog(bOpenFileDialog, nullptr, fileName.IsEmpty() ? nullptr : fileName.GetString(),
                     lFlags | (bOpenFileDialog ? 0 : OFN_OVERWRITEPROMPT), filter, AfxGetMainWnd());
  if (lpszTitle)
    dialog.m_ofn.lpstrTitle = lpszTitle;
  if (dialog.DoModal() != IDOK)
    return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CDocManager::SetPromptHook(PromptHook hook)
{
  // Setting an empty hook brings the standard file dialog back.
  Prompt() = std::move(hook);
}

namespace {
// Shared by the functions that fetch and delete the manager, so both work on the same pointer.
std::unique_ptr<CDocManager>& Manager()
{
  static std::unique_ptr<CDocManager> manager;
  return manager;
}
} // namespace

CDocManager* AFXAPI AfxGetDocManager()
{
  // Created on first request, and again if asked for after AfxDeleteDocManager, but then with no
  // templates.
  if (!Manager())
    Manager() = std::make_unique<CDocManager>();
  return Manager().get();
}

void AFXAPI AfxDeleteDocManager()
{
  // Deletes the manager and with it the templates, so pointers to either fetched earlier become
  // invalid. A second call has no effect.
  Manager().reset();
}

void AFXAPI AfxAddDocTemplate(CDocTemplate* pTemplate)
{
  // Hands ownership of the template to the manager, creating the manager if needed.
  AfxGetDocManager()->AddDocTemplate(pTemplate);
}
