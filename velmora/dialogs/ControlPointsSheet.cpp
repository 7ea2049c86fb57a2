#include "velmora/dialogs/ControlPointsSheet.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ControlPointsResource.h"

namespace {

// The sheet that is up names its working transformation here for the pages and the point
// dialog, which are made without it.
jp_Calvoro::CStdTransform* g_workingTransform = nullptr;

} // namespace

jp_Calvoro::CStdTransform* ControlPointsWorkingTransform()
{
  return g_workingTransform;
}

CControlPointsSheet::CControlPointsSheet(CQJ3File& project, CQuantityUnits* units, const CString& geoidFolder,
                                         CWnd* parent)
    : CPropertySheet(velmora::ResourceString(IDS_CP_SHEET_CAPTION), parent),
      m_transmitters(project, units ? *units : *CQuantityUnits::Instance()),
      m_working(std::make_unique<jp_Calvoro::CStdTransform>())
{
  if (!units)
    units = CQuantityUnits::Instance();
  m_working->SetGeoidFolder(geoidFolder);
  // Assignment keeps the target's own reference frame (the project relies on it when it takes a
  // transformation read from a file), so the copy is put in the project's frame first and then
  // solves as the project does: half a turn for a document whose northing is X.
  m_working->SetReferenceFrameRotation(project.Transformation().ReferenceFrameRotation());
  *m_working = project.Transformation();
  g_workingTransform = m_working.get();
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  m_controlPoints.m_pUnits = units;
  m_coordSystem.m_pTransform = m_working.get();
  m_localization.m_pTransform = m_working.get();
  m_localization.m_pUnits = units;
  m_gridGround.m_pTransform = m_working.get();
  AddPage(&m_controlPoints);
  AddPage(&m_coordSystem);
  AddPage(&m_localization);
  AddPage(&m_gridGround);
  AddPage(&m_transmitters);
}

CControlPointsSheet::~CControlPointsSheet()
{
  if (g_workingTransform == m_working.get())
    g_workingTransform = nullptr;
}
