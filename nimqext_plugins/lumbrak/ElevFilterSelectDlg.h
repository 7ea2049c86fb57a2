// grd_upd::CWPElevFilterSelectDlg: the grid update's elevation page (dialog 5001, "Elevation
// Filter"): three radio buttons choose which elevations update a cell (any, only lower, only
// higher). Its choice reaches the query object through Serialise only; Execute is always on.
#pragma once

#include "nimqext/WizardPage.h"

#include <cstdint>

namespace grd_upd {

class LumbrakQueryObject;

// The button the elevation flags show: any elevation when they hold 1, else higher when they hold
// 4, else lower.
int ElevationButtonOf(std::uint32_t flags);
// The elevation flags a button saves: 2 for lower, 4 for higher, else 1 (the time condition, 8,
// goes).
std::uint32_t ElevationFlagsOf(int button);

class CWPElevFilterSelectDlg : public nimq_ext::CWizardPage {
public:
  CWPElevFilterSelectDlg();
  ~CWPElevFilterSelectDlg() override;

  CString GetTitle() override;
  // The first button on, the other two off.
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Leaving with Next (which Execute presses) stores the choice in the query object first.
  LRESULT OnWizardNext() override;

private:
  LumbrakQueryObject* Object() const;
  void Check(int button);
};

} // namespace grd_upd
