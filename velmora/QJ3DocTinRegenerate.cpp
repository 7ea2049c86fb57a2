// TIN > "Regenerate current TIN surface": the current TIN triangulated again from its own
// points and break lines with the document's triangulation settings.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

void CQJ3Doc::OnTinRegenerate()
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  CWaitCursor wait;
  geotin_Error error = geotin_NoError;
  if (!tin->Triangulate(m_nTinFlags, m_dTinMinAngle, m_dTinMaxArea, &error)) {
    m_nTN3Error = error;
    AfxMessageBox(velmora::ResourceString(error == geotin_PrecisionError ? IDS_TIN_REGENERATE_QUALITY
                                                                         : IDS_TIN_REGENERATE_FAILED),
                  MB_ICONEXCLAMATION);
    return;
  }
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, 0x10000);
  PushUndoState(IDS_UNDO_TIN_GENERATION, IDS_REDO_TIN_GENERATION);
}

void CQJ3Doc::OnUpdateTinHasTriangles(CCmdUI* pCmdUI)
{
  const CGeoTIN* tin = m_pQJ3File->CurrentTin();
  pCmdUI->Enable(tin && tin->NumberOfTriangles() != 0);
}
