// gra_rpt::DuskelQueryObject: the grading report's parameters and run. Over a run of one machine
// the grid updater sweeps the implement over a sparse grid and adds up the times; after the last
// result the census gives the areas, and the report is written as two-column comma-separated
// text. A write failure aborts the run with code 18.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/duskel/GradingReport.h"

#include <memory>
#include <vector>

class CGeoSurface;
class CGeoSurfaceIterator;
class CQJ3File;
class CQuantityUnits;

namespace gra_rpt {

class DuskelLumbrakr;
class ExportFormat;
class guSparseGrid;

// The plug-in's own error codes.
constexpr unsigned kErrorNoReferenceSurface = 17;
constexpr unsigned kErrorWriteFailed = 18;

// The first surface of the project whose name equals `name` ignoring case; null when none does
// or there is no project.
CGeoSurface* FindReferenceSurface(const CQJ3File* project, const CString& name);

class DuskelQueryObject : public nimq_ext::QueryObject {
public:
  DuskelQueryObject();
  ~DuskelQueryObject() override;

  bool Serialise(nimq_ext::MXMLElement* element, bool load) override;
  // The frame's checks, then: the reference surface in the current project (else 17) and a target
  // file (else 14).
  bool Execute() override;
  CString TranslateErrorCode(unsigned code) override;
  void OnExecute_Init() override;
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override;
  void OnExecute_PostProcessResults(int machine) override;
  void OnExecute_Done() override;

  // The project the report reads its surfaces from: the controller's current one.
  virtual CQJ3File* Project() const;
  // The units the report's quantities are written in: the process-wide ones.
  virtual const CQuantityUnits* Units() const;

  const GradingParameters& Parameters() const { return m_report.parameters; }
  GradingParameters& Parameters() { return m_report.parameters; }
  const GradingTotals& Totals() const { return m_report.totals; }
  // The run's objects (null outside a run).
  const guSparseGrid* RunGrid() const { return m_grid.get(); }
  const DuskelLumbrakr* RunUpdater() const { return m_updater.get(); }

  // The offered formats (the comma-separated one), the chosen format, the target file and the
  // export page's option.
  std::vector<ExportFormat*> m_formats;
  int m_formatIndex = -1;
  CString m_fileName;
  bool m_exportUtc = false;

private:
  void ReleaseRunObjects();
  bool WriteReport(int machine);

  GradingReport m_report;
  CGeoSurface* m_surface = nullptr; // the project's; not owned
  std::unique_ptr<CGeoSurfaceIterator> m_iterator;
  std::unique_ptr<guSparseGrid> m_grid;
  std::unique_ptr<DuskelLumbrakr> m_updater;
};

} // namespace gra_rpt
