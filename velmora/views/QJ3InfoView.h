// The project information view: a read-only text report of the project's selected entities
// (control points, points, polylines with their vertices, the current TIN's selected
// triangles), rebuilt on every update of its document, which the user can copy or save as a
// text file; and the plain frame that holds it.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/EditView.h"

class CQJ3File;
class CQuantityUnits;

class CQJ3InfoFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CQJ3InfoFrame)
protected:
  DECLARE_MESSAGE_MAP()
};

class CQJ3InfoView : public CEditView {
  DECLARE_DYNCREATE(CQJ3InfoView)
public:
  CQJ3InfoView() = default;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // The report on the project's selection, coordinates in the unit system's form.
  static CString BuildReport(CQJ3File& project, CQuantityUnits& units);
  // Writes the report's text to the file (replaced as a whole, UTF-8); false when it fails.
  bool SaveReport(const CString& path);

protected:
  afx_msg void OnUpdateEditCopyCut(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditSelectAll();
  afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnFileSaveAs();
  DECLARE_MESSAGE_MAP()
};
