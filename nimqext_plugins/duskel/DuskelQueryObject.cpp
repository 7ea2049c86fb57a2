/*
 * Carries one grading run from saved parameters to written report. Execute refuses a run that
 * lacks its inputs; OnExecute_Init then clears the totals and builds the surface iterator, the
 * grid and the updater, which share m_report. Results pass through the updater into the grid and
 * the totals, and post-processing turns the grid into areas before it is released and the rows are
 * written. The parameters are saved and loaded as child elements under one configuration element,
 * with strict number parsing on the way in.
 */
#include "nimqext_plugins/duskel/DuskelQueryObject.h"

#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/ExecuteChecks.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/ExportParams.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"
#include "nimqext_plugins/duskel/GradingReportRows.h"
#include "nimqext_plugins/duskel/SparseGrid.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace gra_rpt {

namespace {

using nimq_ext::MXMLElement;

constexpr const char* kConfigElement = "ConfigParams";

// The surface iterator of a run: no additional offset, never reassessed, 0.1 mm tolerance, no
// extrapolation, the whole surface.
constexpr double kIteratorTolerance = 0.0001;

// False when the child element cannot be made or its text cannot be set, so that calls can be
// chained with && and stop at the first failure.
bool AppendValue(MXMLElement& parent, const char* name, const char* format, auto value)
{
  MXMLElement* child = parent.AppendElement(name);
  return child && child->AppendTextFormatted(format, value);
}

// A saved number: optional blanks, the number, nothing after it but blanks; NaN and infinities
// (and values beyond a float's range, for floats) are refused.
bool ReadDouble(const char* text, double& value)
{
  if (!text)
    return false;
  char* end = nullptr;
  // strtod sets errno only on failure and never clears it, so a stale ERANGE from an earlier call
  // would refuse a good number.
  errno = 0;
  const double v = std::strtod(text, &end);
  // An unmoved end pointer means no number was found, which covers empty and blank text.
  if (end == text || errno == ERANGE || !std::isfinite(v))
    return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
    ++end;
  if (*end != '\0')
    return false;
  // Written only after every check has passed: a refused text leaves the caller's value as it was.
  value = v;
  return true;
}

bool ReadFloat(const char* text, float& value)
{
  double v = 0;
  // The range is checked before the cast, because converting a double beyond the float range is
  // undefined. For example, 1e39 is a valid double but is refused here.
  if (!ReadDouble(text, v) || std::fabs(v) > std::numeric_limits<float>::max())
    return false;
  value = static_cast<float>(v);
  return true;
}

bool ReadUnsigned(const char* text, std::uint32_t& value)
{
  if (!text)
    return false;
  while (*text == ' ' || *text == '\t')
    ++text;
  // strtoull would accept a minus sign and wrap the result, so the first character after the
  // blanks must be a digit. This also refuses empty text and a leading plus.
  if (*text < '0' || *text > '9')
    return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
    ++end;
  // ERANGE catches values beyond 64 bits, the last test those beyond 32: 4294967295 is accepted,
  // 4294967296 is refused.
  if (errno == ERANGE || *end != '\0' || v > 0xFFFFFFFFull)
    return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// Null when the child is missing. ReadDouble, ReadFloat and ReadUnsigned take null as a failure,
// so a missing number needs no check of its own in the load.
const char* ChildText(const MXMLElement& parent, const char* name)
{
  const MXMLElement* child = parent.FindChild(name);
  return child ? child->GetText() : nullptr;
}

// The configuration values in their saved order; each is required, and the first one missing or
// unreadable ends the load (the values before it are kept).
bool LoadConfigParams(const MXMLElement& config, GradingParameters& p)
{
  const char* name = ChildText(config, "SurfaceName");
  if (!name)
    return false;
  p.surfaceName = Utf8ToWide(name);
  double tolerance = 0, offset = 0;
  if (!ReadDouble(ChildText(config, "OnGradeTolerance"), tolerance))
    return false;
  p.onGradeTolerance = tolerance;
  if (!ReadDouble(ChildText(config, "ElevationOffset"), offset))
    return false;
  p.elevationOffset = offset;
  int passes = 0;
  const char* passText = ChildText(config, "PassCounts");
  if (!passText || !ReadDecimal(passText, passes))
    return false;
  p.passCounts = passes;
  if (!ReadUnsigned(ChildText(config, "IdleTriggerDt"), p.idleTriggerMs))
    return false;
  if (!ReadFloat(ChildText(config, "SpeedRangeDivide"), p.speedRangeDivide))
    return false;
  // A cell of no size (or less) is refused as the dialog refuses it: every position would name
  // a cell at an end of the index range, outside the grid, and a run would count nothing.
  float cellSize = 0.0f;
  if (!ReadFloat(ChildText(config, "AsBuiltCellSize"), cellSize) || !(cellSize > 0.0f))
    return false;
  p.cellSize = cellSize;
  return true;
}

// Writes the elements that LoadConfigParams looks up by name, so the names must match in both. The
// floating-point formats keep six decimals: 0.03048 is saved as 0.030480, and anything finer is
// rounded away.
bool SaveConfigParams(MXMLElement& parent, const GradingParameters& p)
{
  MXMLElement* config = parent.AppendElement(kConfigElement);
  if (!config)
    return false;
  const std::string name = WideToUtf8(p.surfaceName);
  MXMLElement* surface = config->AppendElement("SurfaceName");
  // An empty surface name leaves its element without text instead of counting as a failure.
  return surface && (name.empty() || surface->AppendText(name.c_str())) &&
         AppendValue(*config, "OnGradeTolerance", "%lf", p.onGradeTolerance) &&
         AppendValue(*config, "ElevationOffset", "%lf", p.elevationOffset) &&
         AppendValue(*config, "PassCounts", "%d", p.passCounts) &&
         AppendValue(*config, "IdleTriggerDt", "%u", p.idleTriggerMs) &&
         AppendValue(*config, "SpeedRangeDivide", "%f", static_cast<double>(p.speedRangeDivide)) &&
         AppendValue(*config, "AsBuiltCellSize", "%f", static_cast<double>(p.cellSize));
}

} // namespace

// Called twice for a run: by Execute as a check, and by OnExecute_Init for the pointer the
// iterator is built on. The surface returned still belongs to the project.
CGeoSurface* FindReferenceSurface(const CQJ3File* project, const CString& name)
{
  if (!project)
    return nullptr;
  for (CQJ3Surface* surface : project->Surfaces())
    if (surface && surface->Name().CompareNoCase(name.GetString()) == 0)
      return surface;
  return nullptr;
}

// The formats are held by raw pointer and deleted in the destructor. None is chosen yet:
// m_formatIndex stays -1, which WriteReport refuses, until a load or a caller sets it.
DuskelQueryObject::DuskelQueryObject()
{
  m_formats.push_back(
      new ExportFormat_csv({IDS_CSV_NAME, IDS_CSV_DESCRIPTION, IDS_CSV_FILTER, IDS_CSV_EXTENSIONS}));
}

DuskelQueryObject::~DuskelQueryObject()
{
  // No hook may run on the run thread while this object's members go.
  EndRun();
  ReleaseRunObjects();
  for (ExportFormat* format : m_formats)
    delete format;
}

CQJ3File* DuskelQueryObject::Project() const
{
  return nimq_ext::QueryController::Get().GetProject();
}

const CQuantityUnits* DuskelQueryObject::Units() const
{
  return CQuantityUnits::Instance();
}

// The base part comes first in both directions, then the export parameters, then the
// configuration. A load that fails midway returns false but keeps the values already read, so the
// object may then hold a mix of old and new parameters.
bool DuskelQueryObject::Serialise(MXMLElement* element, bool load)
{
  if (!nimq_ext::QueryObject::Serialise(element, load))
    return false;
  const std::vector<ExportOption> options = {{"ExportUTC", &m_exportUtc}};
  if (!load)
    return SaveExportParams(*element, m_fileName, m_formatIndex, options) &&
           SaveConfigParams(*element, m_report.parameters);
  if (!LoadExportParams(*element, m_fileName, m_formatIndex, options))
    return false;
  const MXMLElement* config = element->FindChild(kConfigElement);
  return config && LoadConfigParams(*config, m_report.parameters);
}

// The checks run from general to specific, and the first to fail sets m_errorCode. The base
// Execute is reached only when all have passed.
bool DuskelQueryObject::Execute()
{
  const unsigned refusal = ExecuteRefusal(ExecuteStateOf(*this), MachineRule::ExactlyOne, nullptr);
  if (refusal != 0) {
    m_errorCode = refusal;
    return false;
  }
  // Only the existence of the surface matters here; the pointer is not kept.
  if (!FindReferenceSurface(Project(), m_report.parameters.surfaceName)) {
    m_errorCode = kErrorNoReferenceSurface;
    return false;
  }
  if (m_fileName.IsEmpty()) {
    m_errorCode = kErrorConditionsUnmet;
    return false;
  }
  return nimq_ext::QueryObject::Execute();
}

CString DuskelQueryObject::TranslateErrorCode(unsigned code)
{
  switch (code) {
  case kErrorNoReferenceSurface:
    return LoadPluginString(IDS_ERR_NO_REFERENCE_SURFACE);
  case kErrorWriteFailed:
    return LoadPluginString(IDS_ERR_WRITE_FAILED);
  default:
    return nimq_ext::QueryObject::TranslateErrorCode(code);
  }
}

// Builds the run's objects in order of dependence: the iterator needs the surface, and the updater
// needs the report and the grid. The base hook is called last, when all of them are in place.
void DuskelQueryObject::OnExecute_Init()
{
  ReleaseRunObjects();
  // Each run reports itself alone: totals carried over from an earlier run of the same object
  // would add its times to this one's and repeat its pass-count rows.
  m_report.totals = GradingTotals();
  m_surface = FindReferenceSurface(Project(), m_report.parameters.surfaceName);
  if (m_surface)
    m_iterator = std::make_unique<CGeoSurfaceIterator>(m_surface, 0.0, CGeoSurfaceIterator::kNeverReassess,
                                                       kIteratorTolerance, false, false);
  // Null when the surface was not found; the updater then finds no position on grade.
  m_report.surface = m_iterator.get();
  m_grid = std::make_unique<guSparseGrid>(m_report.parameters.cellSize);
  m_updater = std::make_unique<DuskelLumbrakr>(&m_report);
  m_updater->SetGrid(m_grid.get());
  nimq_ext::QueryObject::OnExecute_Init();
}

// The updater takes the result before the base hook does. Without an updater, outside a run, only
// the base hook acts.
void DuskelQueryObject::OnExecute_ProcessResult(int machine,
                                                const std::vector<Nimbrel::cPointOfInterest>& points,
                                                const Nimbrel::cQueryResult& result)
{
  if (m_updater)
    ProcessGradingResult(result, *m_updater);
  nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
}

void DuskelQueryObject::OnExecute_PostProcessResults(int machine)
{
  // The areas are counted from the grid's cells, so this must come before the release. The report
  // itself needs only the parameters and totals in m_report, which outlive the run's objects.
  if (m_grid)
    ComputeGradingAreas(m_report, *m_grid);
  ReleaseRunObjects();
  // A failed write aborts the run with its own error code, but the base hook below is still
  // called.
  if (!WriteReport(machine))
    AbortOnWriteFailure(*this, kErrorWriteFailed);
  nimq_ext::QueryObject::OnExecute_PostProcessResults(machine);
}

void DuskelQueryObject::OnExecute_Done()
{
  ReleaseRunObjects();
  nimq_ext::QueryObject::OnExecute_Done();
}

void DuskelQueryObject::ReleaseRunObjects()
{
  m_surface = nullptr;
  m_report.surface = nullptr;
  m_updater.reset();
  m_grid.reset();
  m_iterator.reset();
}

bool DuskelQueryObject::WriteReport(int machine)
{
  const CQuantityUnits* units = Units();
  // The sign is tested before the cast, since -1 as a size_t would be a huge index.
  if (m_formatIndex < 0 || static_cast<std::size_t>(m_formatIndex) >= m_formats.size() || !units)
    return false;
  ReportContext context;
  // A machine index outside the list leaves the context's machine name as it was constructed; the
  // report is still written.
  if (machine >= 0 && static_cast<std::size_t>(machine) < m_machineNames.size())
    context.machineName = m_machineNames[static_cast<std::size_t>(machine)].c_str();
  context.periodStart = m_startTime;
  context.periodEnd = m_endTime;
  context.timesInUtc = m_exportUtc;
  // The time totals and areas are already final here, so the rows can be built and written in one
  // step.
  return WriteReportRows(*m_formats[static_cast<std::size_t>(m_formatIndex)], m_fileName,
                         BuildReportRows(m_report, context, *units));
}

} // namespace gra_rpt
