// The document templates of the program: one per design-file type that opens into the
// project document, each made from a row of one table (resource id and the run-time classes of
// document, frame and view), and the look-up of a template by those four.
//
// The design-file rows open into the project plan view in its frame; the point list and road
// profile rows open their views onto an open project; the cut/fill row opens cut/fill plots (its
// own document); the 3D simulation row opens the simulation view onto an open project.
#pragma once

#include "platform/mfc/Afx.h"

class CMenu;

// A design-file template. Every way of opening a file (File > Open, the recent-file list, the
// command line, a second copy's hand-over) comes here: a file of no registered design-file type
// is refused with a message and makes no document, and a file is opened, matched and listed
// under its full path.
class QelvMultiDocTemplate : public CMultiDocTemplate {
  DECLARE_DYNAMIC(QelvMultiDocTemplate)
public:
  QelvMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);

  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  using CMultiDocTemplate::OpenDocumentFile;
  Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) override;
};

// The template of QJ3 projects: its menu gains the site-camera and site-client-list pop-ups in
// the Tarvello3D menu, the in-box and export items in the File menu and the database query.
class Qj3DocTemplate : public QelvMultiDocTemplate {
  DECLARE_DYNAMIC(Qj3DocTemplate)
public:
  Qj3DocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~Qj3DocTemplate() override;

  CMenu* ClientListMenu() const;
  CMenu* CameraMenu() const;
  // The "AsBuilt" pop-up of resource 1751 appended to the Tarvello3D menu (empty when the
  // resource did not load).
  CMenu* AsBuiltMenu() const;

private:
  void BuildMenus();

  // Plain handles: the template may outlive the framework's map of menu objects at exit.
  HMENU m_hClientListMenu = nullptr;
  HMENU m_hCameraMenu = nullptr;
  bool m_menusInserted = false;
  HMENU m_hAsBuiltMenu = nullptr;
  bool m_asBuiltInserted = false;
};

// The template of the 3D simulation view over a project: its "Motion" menu gains the site-mode
// items (monitor the site's machines, stop monitoring).
class Qelv3DSimulationDocTemplate : public QelvMultiDocTemplate {
  DECLARE_DYNAMIC(Qelv3DSimulationDocTemplate)
public:
  Qelv3DSimulationDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                              CRuntimeClass* pViewClass);
};

// Whether a registered template opens files of the path's extension.
bool IsDesignFile(LPCTSTR path);
// The path made absolute (relative to the current folder) with its separators as the file layer
// gives them; the path itself when that fails.
CString FullDocumentPath(LPCTSTR path);
// The message that refuses a file of no design-file type: it names the types that open and, for
// a drawing (".dxf", ".dwg"), the commands that import one.
CString NotDesignFileMessage(LPCTSTR path);

// Registers the templates once, in table order (the first template that matches a file's
// extension opens it; the first one's type is File > New's).
void RegisterDocTemplates();
// The first registered template of that resource id and those three classes, or null.
QelvMultiDocTemplate* FindDocTemplate(UINT id, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                      CRuntimeClass* pViewClass);
// The template of a table row (a kind of view), or null when the row is not registered.
QelvMultiDocTemplate* FindDocTemplateOfRow(int row);
// Opens a further view of the row's kind onto the active document and updates its views with
// the hint and sender; null without an active document, a template or a frame.
CView* OpenViewOfRow(int row, LPARAM hint, CView* sender);
