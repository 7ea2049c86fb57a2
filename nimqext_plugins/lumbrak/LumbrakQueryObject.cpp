#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"

#include "nimbrel/GridUpdaterGrid.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/QueryRun.h"
#include "project/QJ3File.h"

#include <charconv>
#include <string_view>
#include <system_error>

namespace grd_upd {

namespace {

constexpr const char* kElevationElement = "ElevFilterFlags";

// A saved "%u": the decimal digits of a 32-bit number, blanks around them.
bool ReadFlags(const char* text, std::uint32_t& value)
{
  if (!text)
    return false;
  std::string_view digits(text);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!digits.empty() && blank(digits.front()))
    digits.remove_prefix(1);
  while (!digits.empty() && blank(digits.back()))
    digits.remove_suffix(1);
  std::uint32_t parsed = 0;
  const char* last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(digits.data(), last, parsed);
  if (digits.empty() || error != std::errc() || end != last)
    return false;
  value = parsed;
  return true;
}

} // namespace

LumbrakQueryObject::LumbrakQueryObject() = default;

LumbrakQueryObject::~LumbrakQueryObject()
{
  // No hook may run on the run thread while this object's members go.
  EndRun();
  SetGrid(nullptr);
}

CQJ3File* LumbrakQueryObject::Project() const
{
  return nimq_ext::QueryController::Get().GetProject();
}

bool LumbrakQueryObject::Serialise(nimq_ext::MXMLElement* element, bool load)
{
  if (!nimq_ext::QueryObject::Serialise(element, load))
    return false;
  if (!load) {
    nimq_ext::MXMLElement* flags = element->AppendElement(kElevationElement);
    return flags && flags->AppendTextFormatted("%u", ElevationFlags());
  }
  const nimq_ext::MXMLElement* flags = element->FindChild(kElevationElement);
  std::uint32_t value = 0;
  if (!flags || !ReadFlags(flags->GetText(), value))
    return false;
  SetElevationFlags(value);
  return true;
}

bool LumbrakQueryObject::Execute()
{
  return ExecuteChecked(*this, MachineRule::AtLeastOne, nullptr);
}

void LumbrakQueryObject::OnExecute_Init()
{
  SetGrid(nullptr);
  m_runGrid.reset();
  Reset();
  FlagFilter filter;
  for (int word = 0; word < 2; ++word) {
    filter.required[word] = m_requiredFlags[word];
    filter.excluded[word] = m_excludedFlags[word];
  }
  SetFilter(filter);
  m_runProject = Project();
  if (m_runProject) {
    if (CGeoZGrid* grid = m_runProject->CurrentGrid())
      m_runGrid = std::make_unique<Nimbrel::guGeoZGrid>(grid);
  }
  SetGrid(m_runGrid.get());
  nimq_ext::QueryObject::OnExecute_Init();
}

void LumbrakQueryObject::OnExecute_PreProcessResults(int machine)
{
  // The cells still under the machine before stay held and are written once the sweeps go on.
  m_resetPending = true;
  nimq_ext::QueryObject::OnExecute_PreProcessResults(machine);
}

void LumbrakQueryObject::OnExecute_ProcessResult(int machine,
                                                 const std::vector<Nimbrel::cPointOfInterest>& points,
                                                 const Nimbrel::cQueryResult& result)
{
  ProcessGridRecord(result, *this);
  nimq_ext::QueryObject::OnExecute_ProcessResult(machine, points, result);
}

void LumbrakQueryObject::OnExecute_Done()
{
  if (m_runProject && Statistics().updatedCells > 0) {
    m_runProject->SetModifiedFlag(1);
    // The plan view takes a grid filled from outside its own edits back by this mark.
    m_runProject->SetGridChanged(true);
  }
  m_runProject = nullptr;
  // The statistics stay for the results page; the grid is the project's and may go.
  m_grid = nullptr;
  m_runGrid.reset();
  nimq_ext::QueryObject::OnExecute_Done();
}

} // namespace grd_upd
