// act_rpt::FenwarQueryObject: the activities and delays report's parameters and run. Over the
// records of one machine the activity log follows the operator, activity, delay and material ids;
// each record at which one changes is written as an event line, the file opened at the first
// event; after the last record the summary of every id's latest period follows. A write failure
// aborts the run with code 17; a run that ends in an error or a cancel leaves an earlier file of
// the target's name whole.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/fenwar/ActivityLog.h"

#include <cstdint>
#include <vector>

namespace act_rpt {

class ExportFormat;
class FileWriter;

// The plug-in's own error code.
constexpr unsigned kErrorWriteFailed = 17;

// What a run counted: its records and events and, once the summary is written, the entries of
// each kind.
struct ActivityCounters {
  std::int32_t records = 0;
  std::int32_t events = 0;
  std::int32_t operators = 0;
  std::int32_t activities = 0;
  std::int32_t delays = 0;
  std::int32_t materials = 0;
};

class FenwarQueryObject : public nimq_ext::QueryObject {
public:
  FenwarQueryObject();
  ~FenwarQueryObject() override;

  bool Serialise(nimq_ext::MXMLElement* element, bool load) override;
  // The frame's checks (one machine); the report's own condition is a target file (else 14).
  bool Execute() override;
  CString TranslateErrorCode(unsigned code) override;
  // A run starts from no records seen: no entries, no last ids, no counts.
  void OnExecute_Init() override;
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override;
  void OnExecute_PostProcessResults(int machine) override;
  // Puts the file in place when the run ended well (a failed close sets code 17) and drops the
  // writer in any case.
  void OnExecute_Done() override;

  const ActivityCounters& Counters() const { return m_counters; }
  const ActivityLog& Log() const { return m_log; }
  // The machine of the last record (-1 before the first).
  int ProcessedMachine() const { return m_machine; }
  // Whether a run's file is open (from its first event until the run's end).
  bool WriterOpen() const { return m_writer != nullptr; }

  // The offered formats (the comma-separated one), the chosen format, the target file and the
  // export page's options.
  std::vector<ExportFormat*> m_formats;
  int m_formatIndex = -1;
  CString m_fileName;
  bool m_exportHeadings = false;
  bool m_exportUtc = false;

private:
  // Opens the run's file at its first event, with the headings when asked for; false when the
  // writer could not be made or opened, or the headings not written.
  bool OpenWriter();
  ExportFormat* ChosenFormat() const;
  void DropWriter();

  FileWriter* m_writer = nullptr;
  ExportFormat* m_writerFormat = nullptr; // the format that made the writer
  ActivityLog m_log;
  ActivityCounters m_counters;
  int m_machine = -1;
};

} // namespace act_rpt
