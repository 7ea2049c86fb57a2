// mst_rpt::JorvexQueryObject: the machine status report's parameters and run. Execute opens the
// target file (and writes the heading row) before the host's run starts; each machine's records
// go through its timeline, and after the machine's last record its row is written. A file that
// cannot be opened or written ends the run with code 17.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/jorvex/MachineTimeline.h"

#include <cstdint>
#include <vector>

namespace mst_rpt {

class ExportFormat;
class FileWriter;

// The plug-in's own error code.
constexpr unsigned kErrorWriteFailed = 17;

class JorvexQueryObject : public nimq_ext::QueryObject {
public:
  JorvexQueryObject();
  ~JorvexQueryObject() override;

  bool Serialise(nimq_ext::MXMLElement* element, bool load) override;
  // The frame's checks (at least one machine, a period, a file name), then the file opened and
  // the heading row written, then the host's Execute.
  bool Execute() override;
  CString TranslateErrorCode(unsigned code) override;
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override;
  void OnExecute_PostProcessResults(int machine) override;
  void OnExecute_Done() override;

  const RunStatistics& Statistics() const { return m_statistics; }
  const MachineTimeline& Timeline() const { return m_timeline; }
  // True while the run's file is open.
  bool WriterOpen() const { return m_writer != nullptr; }

  // The offered formats (the comma-separated one), the chosen format, the target file, the export
  // page's options and the idle trigger (milliseconds).
  std::vector<ExportFormat*> m_formats;
  int m_formatIndex = -1;
  CString m_fileName;
  bool m_exportHeadings = false;
  bool m_exportUtc = false;
  std::uint32_t m_idleTriggerMs = 0;

protected:
  // The host's Execute, which starts the run (a test seam: a test's object drives the hooks
  // itself).
  virtual bool StartHostRun() { return nimq_ext::QueryObject::Execute(); }

private:
  // Hands the writer back to its format and forgets it.
  void ReleaseWriter();

  ExportFormat* m_writerFormat = nullptr;
  FileWriter* m_writer = nullptr;
  RunStatistics m_statistics;
  MachineTimeline m_timeline;
};

} // namespace mst_rpt
