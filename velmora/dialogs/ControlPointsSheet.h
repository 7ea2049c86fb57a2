// The "Control points" sheet: every page edits one working copy of the project's transformation,
// which the project takes only when the sheet ends with OK. The working copy is made with the
// application's geoid folder and assigned from the project's transformation; while the sheet
// lives, a process-wide pointer names it for the pages and the control-point dialog, and it is
// cleared (and the copy deleted) when the sheet goes, whatever the result.
//
// Pages, in order: control points, coordinate system, localization, grid/ground, and the laser
// transmitters of the project. No Apply and no Help button.
#pragma once

#include "morvath/StdTransform.h"
#include "platform/mfc/Afx.h"
#include "velmora/dialogs/ProjectControlPointsDlg.h"
#include "velmora/dialogs/ProjectCoordSystemDlg.h"
#include "velmora/dialogs/ProjectGridGroundDlg.h"
#include "velmora/dialogs/ProjectLocalizationDlg.h"
#include "velmora/dialogs/ProjectSorvikTransmittersDlg.h"

#include <memory>

class CQJ3File;
class CQuantityUnits;

// The working transformation of the "Control points" sheet that is up; null while none is.
jp_Calvoro::CStdTransform* ControlPointsWorkingTransform();

class CControlPointsSheet : public CPropertySheet {
public:
  // `units` is the document's unit system (the application's when null).
  CControlPointsSheet(CQJ3File& project, CQuantityUnits* units, const CString& geoidFolder, CWnd* parent = nullptr);
  ~CControlPointsSheet() override;
  CControlPointsSheet(const CControlPointsSheet&) = delete;
  CControlPointsSheet& operator=(const CControlPointsSheet&) = delete;

  jp_Calvoro::CStdTransform& Working() { return *m_working; }

  CProjectControlPointsDlg m_controlPoints;
  CProjectCoordSystemDlg m_coordSystem;
  CProjectLocalizationDlg m_localization;
  CProjectGridGroundDlg m_gridGround;
  // Changes the project's transmitter list while the sheet is open (Cancel keeps its changes).
  CProjectSorvikTransmittersDlg m_transmitters;

private:
  std::unique_ptr<jp_Calvoro::CStdTransform> m_working;
};
