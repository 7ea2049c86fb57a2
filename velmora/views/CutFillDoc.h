// The cut/fill document: one cut/fill TIN (vertex values existing − design, positive cut and
// negative fill, with its volumes), shown by the cut/fill plan view in its own frame. A new
// document reads the hand-over file that the surface comparisons of the project write; an opened
// one reads a CF3 file; saving writes one.
//
// NewCutFillDocument is what a comparison calls after it wrote the hand-over file: it makes a new
// cut/fill document (and its window) from the template of the cut/fill plot.
#pragma once

#include "platform/mfc/Afx.h"
#include "tessam/TinTypes.h"
#include "velmora/commands/SurfaceCompare.h"

class CGeoCutFillTIN;
class CGeoCutFillTINIterator;
class CQuantityUnits;

class C3DCutFillDoc : public CDocument {
  DECLARE_DYNCREATE(C3DCutFillDoc)
public:
  C3DCutFillDoc();
  ~C3DCutFillDoc() override;

  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

  CGeoCutFillTIN* Tin() const { return m_tin; }
  CGeoCutFillTINIterator* TinIterator() const { return m_iterator; }
  CQuantityUnits* Units() const { return m_units; }
  // The result of the last read or write of the TIN.
  geotin_Error LastError() const { return m_error; }

protected:
  afx_msg void OnPlotProperties();
  afx_msg void OnUpdatePlotProperties(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  CGeoCutFillTIN* m_tin = nullptr;
  CGeoCutFillTINIterator* m_iterator = nullptr;
  geotin_Error m_error{};
  CQuantityUnits* m_units = nullptr;
};

// Makes a new cut/fill document from the cut/fill plot's template; it reads the hand-over file
// (velmora::commands::CutFillHandOverPath). True when a document was made (and shown); false
// without the template or when the file does not read (no window, no message).
bool NewCutFillDocument();

// What a comparison command does with the outcome: Written opens the cut/fill document (true when
// it opened); NoOverlap and PlanesWithoutBoundary show their messages with the stop icon; the
// other outcomes end silently.
bool FinishComparison(velmora::commands::ComparisonOutcome outcome);
