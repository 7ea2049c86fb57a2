// CProductionQueryPropertiesDlg is the property sheet in which the user sets up a dozer
// production query: the query options page and the data options page over the sheet's own
// CQueryAction. OK checks the pages' values and writes the record to the profile; a refusal
// keeps the sheet open with everything typed. Apply does nothing, Cancel writes nothing.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/dialogs/ProductionDataOptionsDlg.h"
#include "velmora/dialogs/ProductionQueryInfoDlg.h"
#include "velmora/dialogs/QueryAction.h"

class CProductionQueryPropertiesDlg : public CPropertySheet {
public:
  explicit CProductionQueryPropertiesDlg(LPCTSTR caption);
  ~CProductionQueryPropertiesDlg() override;

  // Takes the pages' values into a copy of the record, checks it, and only then stores it in the
  // record and the profile. False (after the refusal's message) keeps the sheet open.
  bool ValidateAndApply();
  // Hands the current grid to the query options page, then runs the sheet.
  INT_PTR DoModal() override;

  int m_currentGrid = -1;
  CQueryAction m_query;
  CProductionQueryInfoDlg m_queryPage;
  CProductionDataOptionsDlg m_dataPage;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
