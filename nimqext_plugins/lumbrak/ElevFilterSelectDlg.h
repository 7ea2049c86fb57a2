// grd_upd::CWPElevFilterSelectDlg: the grid update's elevation page (dialog 5001, "Elevation
// Filter"): three radio buttons choose which elevations update a cell (any, only lower, only
// higher). Its choice reaches the query object through Serialise only; Execute is always on.
#pragma once

#include "nimqext_plugins/common/SettingsPage.h"

#include <cstdint>

namespace grd_upd {

class LumbrakQueryObject;

// The button the elevation flags show: any elevation when they hold 1, else higher when they hold
// 4, else lower.
int ElevationButtonOf(std::uint32_t flags);
// The elevation flags a button saves: 2 for lower, 4 for higher, else 1 (the time condition, 8,
// goes).
std::uint32_t ElevationFlagsOf(int button);

class CWPElevFilterSelectDlg : public CPluginSettingsPage<LumbrakQueryObject> {
public:
  CWPElevFilterSelectDlg();
  ~CWPElevFilterSelectDlg() override;

  // Leaving with Next (which Execute presses) stores the choice in the query object first; Back
  // leaves it in the page.
  LRESULT OnWizardBack() override;

protected:
  // The first button on, the other two off.
  void ResetControls() override;
  void LoadControls(LumbrakQueryObject& object) override;
  void SaveControls(LumbrakQueryObject& object) override;
  // Execute is always on.
  void UpdateExecuteButtons() override;

private:
  void Check(int button);
};

} // namespace grd_upd
