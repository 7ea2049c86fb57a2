#include "nimqext_plugins/jorvex/JorvexQueryObject.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExecuteChecks.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/ExportParams.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/jorvex/StatusRow.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

#include <charconv>
#include <cstring>

namespace mst_rpt {

namespace {

using nimq_ext::MXMLElement;

constexpr const char* kParamsElement = "ExportParams";
constexpr const char* kIdleTriggerElement = "IdleTriggerDt";

// A saved "%u": digits with blanks around them, within 32 bits.
bool ReadUnsigned32(const char* text, std::uint32_t& value)
{
  if (!text)
    return false;
  const char* begin = text + std::strspn(text, " \t\r\n");
  const char* end = begin + std::strlen(begin);
  while (end > begin && std::strchr(" \t\r\n", end[-1]))
    --end;
  std::uint32_t parsed = 0;
  const auto [stop, error] = std::from_chars(begin, end, parsed);
  if (begin == end || error != std::errc() || stop != end)
    return false;
  value = parsed;
  return true;
}

const char* TextOf(const MXMLElement* parent, const char* name)
{
  const MXMLElement* child = parent ? parent->FindChild(name) : nullptr;
  return child ? child->GetText() : nullptr;
}

// A saved option flag: a "%d" number, set exactly when it is 1.
bool ReadFlag(const MXMLElement* params, const char* name, bool& flag)
{
  int value = 0;
  if (!ReadDecimal(TextOf(params, name), value))
    return false;
  flag = value == 1;
  return true;
}

} // namespace

JorvexQueryObject::JorvexQueryObject()
{
  m_formats.push_back(
      new ExportFormat_csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
}

JorvexQueryObject::~JorvexQueryObject()
{
  // No hook may run on the run thread while this object's members go.
  EndRun();
  ReleaseWriter();
  for (ExportFormat* format : m_formats)
    delete format;
}

bool JorvexQueryObject::Serialise(MXMLElement* element, bool load)
{
  if (!nimq_ext::QueryObject::Serialise(element, load))
    return false;
  if (!load) {
    MXMLElement* trigger = nullptr;
    return SaveExportParams(*element, m_fileName, m_formatIndex,
                            {{"ExportHeadings", &m_exportHeadings}, {"ExportUTC", &m_exportUtc}}) &&
           (trigger = element->AppendElement(kIdleTriggerElement)) != nullptr &&
           trigger->AppendTextFormatted("%u", m_idleTriggerMs);
  }
  // Each value in this order is required; the first one missing or unreadable ends the load and
  // the values before it stay taken.
  const MXMLElement* params = element->FindChild(kParamsElement);
  const char* name = TextOf(params, "FileName");
  if (!name)
    return false;
  m_fileName = Utf8ToWide(name);
  if (!ReadFlag(params, "ExportHeadings", m_exportHeadings) || !ReadFlag(params, "ExportUTC", m_exportUtc))
    return false;
  if (!ReadDecimal(TextOf(params, "Format"), m_formatIndex))
    return false;
  return ReadUnsigned32(TextOf(element, kIdleTriggerElement), m_idleTriggerMs);
}

bool JorvexQueryObject::Execute()
{
  const unsigned refusal = ExecuteRefusal(ExecuteStateOf(*this), MachineRule::AtLeastOne,
                                          [this] { return !m_fileName.IsEmpty(); });
  if (refusal != 0) {
    m_errorCode = refusal;
    return false;
  }
  // Each run reports itself alone: counts of an earlier run of this object would show on this
  // run's results page.
  m_statistics = RunStatistics();
  m_timeline.ResetRun();
  m_timeline.SetIdleTrigger(m_idleTriggerMs);
  ReleaseWriter();
  if (m_formatIndex >= 0 && static_cast<std::size_t>(m_formatIndex) < m_formats.size()) {
    m_writerFormat = m_formats[static_cast<std::size_t>(m_formatIndex)];
    m_writer = m_writerFormat->CreateWriter();
  }
  if (!m_writer || !m_writer->Open(m_fileName) ||
      (m_exportHeadings && !m_writer->WriteHeadings(StatusHeadings()))) {
    ReleaseWriter();
    m_errorCode = kErrorWriteFailed;
    return false;
  }
  if (StartHostRun())
    return true;
  // The run never started: no hook will close the file, and the earlier one stays whole.
  ReleaseWriter();
  return false;
}

CString JorvexQueryObject::TranslateErrorCode(unsigned code)
{
  if (code == kErrorWriteFailed)
    return LoadPluginString(IDS_ERR_WRITE_FAILED);
  return nimq_ext::QueryObject::TranslateErrorCode(code);
}

void JorvexQueryObject::OnExecute_ProcessResult(int machine,
                                                const std::vector<Nimbrel::cPointOfInterest>& points,
                                                const Nimbrel::cQueryResult& result)
{
  if (m_timeline.Process(result, m_statistics))
    nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
}

void JorvexQueryObject::OnExecute_PostProcessResults(int machine)
{
  if (m_writer) {
    CString name;
    if (machine >= 0 && static_cast<std::size_t>(machine) < m_machineNames.size())
      name = m_machineNames[static_cast<std::size_t>(machine)].c_str();
    if (!m_writer->WriteRecord(StatusRow(name, m_timeline.Totals(), m_exportUtc))) {
      AbortOnWriteFailure(*this, kErrorWriteFailed);
      return;
    }
  }
  m_timeline.ResetMachine();
  nimq_ext::QueryObject::OnExecute_PostProcessResults(machine);
}

void JorvexQueryObject::OnExecute_Done()
{
  if (m_writer) {
    // Only a whole run becomes the file: after the user's cancel or an error the writer goes
    // unclosed, and an earlier file of that name stays whole. A close that fails is a failed
    // write.
    const bool whole = m_runState.load() != nimq_ext::kRunCancelled && m_errorCode.load() == 0;
    if (whole && !m_writer->Close())
      m_errorCode = kErrorWriteFailed;
    ReleaseWriter();
  }
  nimq_ext::QueryObject::OnExecute_Done();
}

void JorvexQueryObject::ReleaseWriter()
{
  if (m_writer && m_writerFormat)
    m_writerFormat->DestroyWriter(m_writer);
  m_writer = nullptr;
  m_writerFormat = nullptr;
}

} // namespace mst_rpt
