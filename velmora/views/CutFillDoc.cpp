/*
 * Ties a cut/fill TIN to the life of an MFC document: a new document fills it from the
 * comparison's hand-over file, an opened one from the chosen path, and saving writes it back. One
 * TIN and one iterator over it live as long as the document, and each read refills that TIN and
 * hands it to the iterator again. A comparison must have written its hand-over file before
 * FinishComparison starts a new document.
 */
#include "velmora/views/CutFillDoc.h"

#include "platform/base/Path.h"
#include "platform/mfc/WaitCursor.h"
#include "tessam/GeoCutFillTIN.h"
#include "velmora/DocTemplates.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/SurfaceCompare.h"
#include "velmora/dialogs/CutFillPropertiesDlg.h"
#include "velmora/resources/CutFillResource.h"

IMPLEMENT_DYNCREATE(C3DCutFillDoc, CDocument)

BEGIN_MESSAGE_MAP(C3DCutFillDoc, CDocument)
  ON_COMMAND(ID_CUTFILL_PLOT_PROPERTIES, &C3DCutFillDoc::OnPlotProperties)
  ON_UPDATE_COMMAND_UI(ID_CUTFILL_PLOT_PROPERTIES, &C3DCutFillDoc::OnUpdatePlotProperties)
END_MESSAGE_MAP()

namespace {

// The file name of a path without its folder and extension ("C:\\a\\site.cf3" gives "site").
CString BareFileName(const CString& path)
{
  // For the path above, the last separator is at index 4, so the name starts at 5.
  int start = 0;
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == L'\\' || path[i] == L'/')
      start = i + 1;
  CString name = path.Mid(start);
  // Only the last extension goes: "site.v2.cf3" gives "site.v2". A name whose only dot comes
  // first, such as ".cf3", stays whole.
  const int dot = name.ReverseFind(L'.');
  if (dot > 0)
    name = name.Left(dot);
  return name;
}

} // namespace

C3DCutFillDoc::C3DCutFillDoc()
    : m_tin(new CGeoCutFillTIN), m_iterator(new CGeoCutFillTINIterator)
{
  m_iterator->SetTIN(m_tin);
  // The settings key is made when missing so that the view's settings have a home; nothing is
  // read or written here.
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
    ::RegCloseKey(key);
  // The units belong to the application and are not deleted here; they stay null when the
  // application is of another class.
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  m_units = app ? app->Units() : nullptr;
}

C3DCutFillDoc::~C3DCutFillDoc()
{
  delete m_iterator;
  delete m_tin;
}

BOOL C3DCutFillDoc::OnNewDocument()
{
  if (!CDocument::OnNewDocument())
    return FALSE;
  m_tin->Reset();
  CWaitCursor wait;
  // FALSE makes the template give up the new document, which NewCutFillDocument then reports as
  // false. LastError keeps the reason.
  if (!m_tin->Read(velmora::commands::CutFillHandOverPath(), &m_error))
    return FALSE;
  m_iterator->SetTIN(m_tin);
  return TRUE;
}

BOOL C3DCutFillDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
  if (!CDocument::OnOpenDocument(lpszPathName))
    return FALSE;
  CWaitCursor wait;
  if (!m_tin->Read(lpszPathName, &m_error))
    return FALSE;
  m_iterator->SetTIN(m_tin);
  return TRUE;
}

BOOL C3DCutFillDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
  // Only an unnamed TIN takes the file's name, so saving under another path later keeps the first
  // one.
  if (m_tin->Name().IsEmpty())
    m_tin->SetName(BareFileName(lpszPathName ? CString(lpszPathName) : CString()));
  CWaitCursor wait;
  if (!m_tin->Write(lpszPathName, &m_error))
    return FALSE;
  // The base class's save isn't called, so the flag is cleared here, and only after a successful
  // write.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void C3DCutFillDoc::OnPlotProperties()
{
  CCutFillPropertiesDlg dialog(this, m_units, m_tin, AfxGetMainWnd());
  dialog.DoModal();
}

void C3DCutFillDoc::OnUpdatePlotProperties(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_tin != nullptr);
}

bool NewCutFillDocument()
{
  QelvMultiDocTemplate* t = FindDocTemplateOfRow(10);
  // A null path asks the template for a new document, which leads to OnNewDocument.
  return t && t->OpenDocumentFile(nullptr) != nullptr;
}

bool FinishComparison(velmora::commands::ComparisonOutcome outcome)
{
  using velmora::commands::ComparisonOutcome;
  switch (outcome) {
  case ComparisonOutcome::Written:
    return NewCutFillDocument();
  case ComparisonOutcome::NoOverlap:
    AfxMessageBox(velmora::ResourceString(IDS_SURFACES_NO_OVERLAP), MB_ICONSTOP);
    return false;
  case ComparisonOutcome::PlanesWithoutBoundary:
    AfxMessageBox(velmora::ResourceString(IDS_PLANES_NEED_BOUNDARY), MB_ICONSTOP);
    return false;
  default:
    return false;
  }
}
