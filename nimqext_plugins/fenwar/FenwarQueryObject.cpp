#include "nimqext_plugins/fenwar/FenwarQueryObject.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExecuteChecks.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/ExportParams.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"

namespace act_rpt {

FenwarQueryObject::FenwarQueryObject()
{
  m_formats.push_back(
      new ExportFormat_csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
}

FenwarQueryObject::~FenwarQueryObject()
{
  // No hook may run on the run thread while this object's members go.
  EndRun();
  DropWriter();
  for (ExportFormat* format : m_formats)
    delete format;
}

bool FenwarQueryObject::Serialise(nimq_ext::MXMLElement* element, bool load)
{
  if (!nimq_ext::QueryObject::Serialise(element, load))
    return false;
  const std::vector<ExportOption> options = {{"ExportHeadings", &m_exportHeadings},
                                             {"ExportUTC", &m_exportUtc}};
  if (!load)
    return SaveExportParams(*element, m_fileName, m_formatIndex, options);
  return LoadExportParams(*element, m_fileName, m_formatIndex, options);
}

bool FenwarQueryObject::Execute()
{
  return ExecuteChecked(*this, MachineRule::ExactlyOne, [this] { return !m_fileName.IsEmpty(); });
}

CString FenwarQueryObject::TranslateErrorCode(unsigned code)
{
  if (code == kErrorWriteFailed)
    return LoadPluginString(IDS_ERR_WRITE_FAILED);
  return nimq_ext::QueryObject::TranslateErrorCode(code);
}

void FenwarQueryObject::OnExecute_Init()
{
  // Each run reports itself alone: an earlier run's entries would reappear in this run's summary
  // and its counts on this run's results page.
  DropWriter();
  m_log.Clear();
  m_counters = ActivityCounters();
  m_machine = -1;
  nimq_ext::QueryObject::OnExecute_Init();
}

void FenwarQueryObject::OnExecute_ProcessResult(int machine,
                                                const std::vector<Nimbrel::cPointOfInterest>& points,
                                                const Nimbrel::cQueryResult& result)
{
  m_machine = machine;
  ++m_counters.records;
  const bool changed = m_log.Step(result.time, ActivityIdsOf(result), [this](ActivityKind kind, int id) {
    return LookupEntryName(*this, kind, id);
  });
  if (!changed) {
    nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
    return;
  }
  ++m_counters.events;
  if (!m_writer && !OpenWriter()) {
    AbortOnWriteFailure(*this, kErrorWriteFailed);
    return;
  }
  if (!m_writer->WriteRecord(EventRecord(m_log, result.time, m_exportUtc))) {
    AbortOnWriteFailure(*this, kErrorWriteFailed);
    return;
  }
  nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
}

void FenwarQueryObject::OnExecute_PostProcessResults(int machine)
{
  if (m_writer) {
    bool written = true;
    for (const std::vector<CString>& record : SummaryRecords(m_log))
      written = written && m_writer->WriteRecord(record);
    m_counters.operators = static_cast<std::int32_t>(m_log.Entries(ActivityKind::Operator).size());
    m_counters.activities = static_cast<std::int32_t>(m_log.Entries(ActivityKind::Activity).size());
    m_counters.delays = static_cast<std::int32_t>(m_log.Entries(ActivityKind::Delay).size());
    m_counters.materials = static_cast<std::int32_t>(m_log.Entries(ActivityKind::Material).size());
    // A summary that was not written leaves a file without it: the run fails as it does when an
    // event line is not written.
    if (!written) {
      AbortOnWriteFailure(*this, kErrorWriteFailed);
      return;
    }
  }
  nimq_ext::QueryObject::OnExecute_PostProcessResults(machine);
}

void FenwarQueryObject::OnExecute_Done()
{
  // Only a run that ended well puts its file in place; a cancelled or failed one leaves an
  // earlier file of that name whole.
  if (m_writer && m_errorCode == 0 && m_runState != nimq_ext::kRunCancelled && !m_writer->Close())
    m_errorCode = kErrorWriteFailed;
  DropWriter();
  nimq_ext::QueryObject::OnExecute_Done();
}

ExportFormat* FenwarQueryObject::ChosenFormat() const
{
  if (m_formatIndex < 0 || static_cast<std::size_t>(m_formatIndex) >= m_formats.size())
    return nullptr;
  return m_formats[static_cast<std::size_t>(m_formatIndex)];
}

bool FenwarQueryObject::OpenWriter()
{
  m_writerFormat = ChosenFormat();
  m_writer = m_writerFormat ? m_writerFormat->CreateWriter() : nullptr;
  if (!m_writer || !m_writer->Open(m_fileName))
    return false;
  return !m_exportHeadings || m_writer->WriteHeadings(EventHeadings());
}

void FenwarQueryObject::DropWriter()
{
  if (m_writer)
    m_writerFormat->DestroyWriter(m_writer);
  m_writer = nullptr;
  m_writerFormat = nullptr;
}

} // namespace act_rpt
