// grd_upd::LumbrakQueryObject: the grid update's parameters and run. It is its own grid updater:
// a run paints the selected machines' recorded positions into the current grid of the project
// the program handed the host, and marks the project when cells changed. It writes no file.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/lumbrak/TarvelloLumbrakr.h"

#include <memory>

class CQJ3File;

namespace Nimbrel {
class guGeoZGrid;
}

namespace grd_upd {

class LumbrakQueryObject : public nimq_ext::QueryObject, public TarvelloLumbrakr {
public:
  LumbrakQueryObject();
  ~LumbrakQueryObject() override;

  // The host's values, then "ElevFilterFlags" ("%u" of the elevation rule), which a load needs.
  bool Serialise(nimq_ext::MXMLElement* element, bool load) override;
  // The frame's checks (at least one machine, a period), then the host's run.
  bool Execute() override;
  // A fresh updater over the current grid of the project (none: no grid), with the query's
  // filter flags.
  void OnExecute_Init() override;
  // Each machine's first record is a new reference: its path does not go on from where the
  // machine before it stopped.
  void OnExecute_PreProcessResults(int machine) override;
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override;
  // Marks the project modified, and its grid changed, when a cell was written; drops the grid.
  void OnExecute_Done() override;

  // The project the run writes into: the controller's current one.
  virtual CQJ3File* Project() const;
  // The run's grid adapter (null between runs).
  const Nimbrel::guGeoZGrid* RunGrid() const { return m_runGrid.get(); }

private:
  std::unique_ptr<Nimbrel::guGeoZGrid> m_runGrid;
  CQJ3File* m_runProject = nullptr; // the project whose grid the run writes; not owned
};

} // namespace grd_upd
