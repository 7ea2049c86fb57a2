// The controls of the grading report's configure-and-execute page (dialog 5001) and the moving of
// values between them and the query object, on any window made from that template: the surface
// list (type and name, full-row selection, sorted by a clicked column ignoring case), the edits
// of the parameters, the UTC box and the target file's box. The window's data exchange calls
// Exchange; the page and its tests share the rest.
#pragma once

#include "nimqext_plugins/duskel/GradingPageValues.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DataExchange.h"

#include <vector>

class CQJ3File;
class CWnd;

namespace gra_rpt {

class DuskelQueryObject;

class ConfigurePageControls {
public:
  // Binds and exchanges the list and the edits (the window's DoDataExchange).
  void Exchange(CDataExchange* pDX);
  // Once the window's controls are bound: the edits' positive-only options and the list's columns.
  void Initialise();
  // Format none, no file, the project's surfaces listed afresh, the edits showing the object's
  // values (the idle trigger in seconds), the UTC box clear.
  void Reset(CWnd& page, const DuskelQueryObject& object, const CQJ3File* project);
  // As Reset, then the object's chosen file (when it has a format), its surface selected and
  // focused, its UTC option and its values.
  void Load(CWnd& page, const DuskelQueryObject& object, const CQJ3File* project);
  // The controls' values into the object (the page's data exchange read first).
  void Save(CWnd& page, DuskelQueryObject& object);
  // The values that decide the Execute and Save buttons (the page's data exchange read first).
  ExecuteInputs Inputs(CWnd& page);
  // Sorts the list by a column (0 type, 1 name); the selection stays on its entry.
  void SortByColumn(int column);
  // The entry of the selected list item; -1 when none is selected.
  int SelectedEntry() const;
  const std::vector<SurfaceEntry>& Entries() const { return m_entries; }
  // Shows the target in its box.
  void ShowFile(CWnd& page);

  int m_formatIndex = -1;
  CString m_fileName;
  CListCtrl m_surfaces;
  CVerticalDistanceEdit m_tolerance;
  CVerticalDistanceEdit m_offset;
  CIntegerEdit m_passCounts;
  CRealEdit m_idleSeconds;
  CRealEdit m_speedTrigger;
  CHorizontalDistanceEdit m_cellSize;

private:
  void FillSurfaceList(const CQJ3File* project);
  void ShowValues(CWnd& page, const DuskelQueryObject& object);

  std::vector<SurfaceEntry> m_entries;
};

} // namespace gra_rpt
