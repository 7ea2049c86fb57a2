#include "nimqext_plugins/holtrem/HoltremQueryObject.h"

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/ExportParams.h"
#include "nimqext_plugins/common/FileWriter.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "nimqext_plugins/common/XmlExport.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "pemrin/QuantityUnits.h"

#include <string>

namespace gen_exp {

namespace {

using nimq_ext::MXMLElement;

constexpr const char* kExportParams = "ExportParams";
constexpr const char* kSelectedFields = "SelExportFields";

bool SaveSelectedFields(MXMLElement& element, const std::vector<int>& fields)
{
  MXMLElement* params = element.FindChild(kExportParams);
  MXMLElement* list = params ? params->AppendElement(kSelectedFields) : nullptr;
  if (!list)
    return false;
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      text += ',';
    text += std::to_string(fields[i]);
  }
  return text.empty() || list->AppendText(text.c_str());
}

// Empties `fields` and appends each comma-separated number of the saved list; false at the first
// piece that is no number (the numbers before it stay), or when the list is missing or empty.
bool LoadSelectedFields(const MXMLElement& element, std::vector<int>& fields)
{
  fields.clear();
  const MXMLElement* params = element.FindChild(kExportParams);
  const MXMLElement* list = params ? params->FindChild(kSelectedFields) : nullptr;
  const char* text = list ? list->GetText() : nullptr;
  if (!text)
    return false;
  const std::string all(text);
  if (all.empty())
    return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = all.find(',', start);
    const std::string piece =
        all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int number = 0;
    if (fields.size() >= kMaxSavedFields || !ReadDecimal(piece.c_str(), number))
      return false;
    fields.push_back(number);
    if (comma == std::string::npos)
      return true;
    start = comma + 1;
  }
}

} // namespace

HoltremQueryObject::HoltremQueryObject()
    : m_fields(kStatusFlagCandidates, kPositioningFlagCandidates, m_excludedFlags)
{
  m_formats.push_back(
      new ExportFormat_csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
  m_formats.push_back(
      new ExportFormat_txt({IDS_TXT_NAME, IDS_TXT_DESCRIPTION, IDS_TXT_FILTER, IDS_TXT_EXTENSIONS}));
  m_formats.push_back(
      new ExportFormat_xml({IDS_XML_NAME, IDS_XML_DESCRIPTION, IDS_XML_FILTER, IDS_XML_EXTENSIONS},
                           {IDS_XML_ROOT, IDS_XML_RECORD}));
  m_fields.Rebuild();
}

HoltremQueryObject::~HoltremQueryObject()
{
  // No hook may run on the run thread while this object's members go.
  EndRun();
  ReleaseWriter();
  for (ExportFormat* format : m_formats)
    delete format;
}

const CQuantityUnits* HoltremQueryObject::Units() const
{
  return CQuantityUnits::Instance();
}

ExportFormat* HoltremQueryObject::ChosenFormat() const
{
  if (m_formatIndex < 0 || static_cast<std::size_t>(m_formatIndex) >= m_formats.size())
    return nullptr;
  return m_formats[static_cast<std::size_t>(m_formatIndex)];
}

bool HoltremQueryObject::Serialise(MXMLElement* element, bool load)
{
  if (!nimq_ext::QueryObject::Serialise(element, load))
    return false;
  const std::vector<ExportOption> options = {{"ExportHeadings", &m_exportHeadings},
                                             {"ExportUTC", &m_exportUtc}};
  if (!load)
    return SaveExportParams(*element, m_fileName, m_formatIndex, options) &&
           SaveSelectedFields(*element, m_selectedFields);
  return LoadExportParams(*element, m_fileName, m_formatIndex, options) &&
         LoadSelectedFields(*element, m_selectedFields);
}

bool HoltremQueryObject::Configure()
{
  if (!nimq_ext::QueryObject::Configure())
    return false;
  m_fields.Rebuild();
  return true;
}

bool HoltremQueryObject::Execute()
{
  return ExecuteChecked(*this, MachineRule::AtLeastOne,
                        [this] { return !m_fileName.IsEmpty() && !m_selectedFields.empty(); });
}

CString HoltremQueryObject::TranslateErrorCode(unsigned code)
{
  if (code == kErrorWriteFailed)
    return LoadPluginString(IDS_ERR_WRITE_FAILED);
  return nimq_ext::QueryObject::TranslateErrorCode(code);
}

void HoltremQueryObject::OnExecute_Init()
{
  m_fields.Rebuild();
  // Each run reports itself alone: an earlier run's counts, reasons or time base are not this
  // run's.
  m_statistics = ExportStatistics();
  ReleaseWriter();
  nimq_ext::QueryObject::OnExecute_Init();
}

RecordNames HoltremQueryObject::NamesOf(int machine, const Nimbrel::cQueryResult& record) const
{
  RecordNames names;
  if (machine >= 0 && static_cast<std::size_t>(machine) < m_selectedMachines.size()) {
    const Nimbrel::cMachine& row = m_selectedMachines[static_cast<std::size_t>(machine)];
    names.machineName = row.GetName();
    names.machineType = row.GetType();
  }
  names.operatorName = NameOfId(m_operators, record.operatorId);
  names.activityName = NameOfId(m_activities, record.activityId);
  names.materialName = NameOfId(m_materials, record.materialId);
  names.delayName = NameOfId(m_delays, record.delayId);
  return names;
}

bool HoltremQueryObject::OpenWriter()
{
  ExportFormat* format = ChosenFormat();
  m_writer = format ? format->CreateWriter() : nullptr;
  if (!m_writer || !m_writer->Open(m_fileName))
    return false;
  // The XML file names its attributes after the fields, so its writer always takes the names;
  // the delimited files carry them as a first line only when the user asked for headings.
  const bool xml = dynamic_cast<ExportFormat_xml*>(format) != nullptr;
  if (!m_exportHeadings && !xml)
    return true;
  std::vector<CString> names;
  names.reserve(m_selectedFields.size());
  for (int number : m_selectedFields)
    names.push_back(xml ? XmlFieldName(m_fields.GetName(number)) : m_fields.GetName(number));
  return m_writer->WriteHeadings(names);
}

void HoltremQueryObject::ReleaseWriter()
{
  if (!m_writer)
    return;
  ExportFormat* format = ChosenFormat();
  if (format)
    format->DestroyWriter(m_writer);
  else
    delete m_writer;
  m_writer = nullptr;
}

void HoltremQueryObject::OnExecute_ProcessResult(int machine,
                                                 const std::vector<Nimbrel::cPointOfInterest>& points,
                                                 const Nimbrel::cQueryResult& result)
{
  RecordFilters filters;
  filters.required[0] = m_requiredFlags[0];
  filters.required[1] = m_requiredFlags[1];
  filters.excluded[0] = m_excludedFlags[0];
  filters.excluded[1] = m_excludedFlags[1];
  // The host's area test keeps nothing without an area: it applies only when the user chose to
  // filter by area.
  filters.areas = m_filterByArea ? &m_areas : nullptr;
  if (ScreenRecord(m_statistics, filters, machine, result) == Screening::Exported) {
    if (!m_writer && !OpenWriter()) {
      // A writer that did not start holds no file to finish.
      ReleaseWriter();
      AbortOnWriteFailure(*this, kErrorWriteFailed);
      return;
    }
    BuildExportRow(m_fields, m_selectedFields, RowOptions{m_exportUtc, Units()}, NamesOf(machine, result),
                   m_statistics, result, m_row);
    if (!m_writer->WriteRecord(m_row)) {
      AbortOnWriteFailure(*this, kErrorWriteFailed);
      return;
    }
    CountExported(m_statistics, machine);
  }
  nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
}

void HoltremQueryObject::OnExecute_Done()
{
  if (m_writer) {
    // The writers put the file in place when they close. A run that failed or was cancelled
    // leaves an earlier file of the name whole instead of replacing it with a part; a file that
    // cannot be finished is a failed write too.
    const bool complete = m_errorCode.load() == 0 && m_runState.load() != nimq_ext::kRunCancelled;
    if (complete && !m_writer->Close())
      m_errorCode = kErrorWriteFailed;
    ReleaseWriter();
  }
  nimq_ext::QueryObject::OnExecute_Done();
}

} // namespace gen_exp
