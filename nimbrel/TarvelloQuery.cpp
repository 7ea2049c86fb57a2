/*
 * Forwards a machine position query to the one cTarvelloQueryImpl it owns, so that callers need
 * neither the data layer nor the machine cache. Both constructors end in the same implementation
 * constructor and differ only in how the machines and the project surfaces are given. The expected
 * order is Execute first, then GetQueryResult until it returns false, then ReadFailed to tell the
 * end of the history from a broken read.
 */
#include "nimbrel/TarvelloQuery.h"

#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/TarvelloServer.h"

namespace Nimbrel {

// The implementation takes one argument list for both forms, so an empty surface vector fills the
// place that this form has no value for.
cTarvelloQuery::cTarvelloQuery(cTarvelloServer& server, const std::vector<std::uint32_t>& machineIds,
                               const std::vector<cPointOfInterest>& points, std::int64_t startTime,
                               std::int64_t endTime, const std::vector<std::uint32_t>& filterIds1,
                               const std::vector<std::uint32_t>& filterIds2,
                               const std::vector<std::uint32_t>& filterIds3,
                               const std::vector<std::uint32_t>& filterIds5, std::uint32_t appFlagsMask,
                               std::uint32_t appFlagsMatch, std::uint32_t posFlagsMask,
                               std::uint32_t posFlagsMatch, const wchar_t* designSurface)
    : m_impl(std::make_unique<cTarvelloQueryImpl>(server, machineIds, points, startTime, endTime,
                                                  std::vector<cProjectSurface>(), filterIds1, filterIds2,
                                                  filterIds3, filterIds5, appFlagsMask, appFlagsMatch,
                                                  posFlagsMask, posFlagsMatch, designSurface))
{
}

// The single id becomes a list of one: machine 7 is passed on as {7} and follows the same path as
// a longer list.
cTarvelloQuery::cTarvelloQuery(cTarvelloServer& server, std::uint32_t machineId,
                               const std::vector<cPointOfInterest>& points, std::int64_t startTime,
                               std::int64_t endTime, const std::vector<cProjectSurface>& projectSurfaces,
                               const std::vector<std::uint32_t>& filterIds1,
                               const std::vector<std::uint32_t>& filterIds2,
                               const std::vector<std::uint32_t>& filterIds3,
                               const std::vector<std::uint32_t>& filterIds5, std::uint32_t appFlagsMask,
                               std::uint32_t appFlagsMatch, std::uint32_t posFlagsMask,
                               std::uint32_t posFlagsMatch, const wchar_t* designSurface)
    : m_impl(std::make_unique<cTarvelloQueryImpl>(server, std::vector<std::uint32_t>{machineId}, points,
                                                  startTime, endTime, projectSurfaces, filterIds1, filterIds2,
                                                  filterIds3, filterIds5, appFlagsMask, appFlagsMatch,
                                                  posFlagsMask, posFlagsMatch, designSurface))
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete cTarvelloQueryImpl
// to delete it and the header only declares that class.
cTarvelloQuery::~cTarvelloQuery() = default;

long cTarvelloQuery::Execute()
{
  return m_impl ? m_impl->Execute() : E_UNEXPECTED;
}

// The new end replaces the one given at construction and stays in force for later calls of Execute
// without an argument.
long cTarvelloQuery::Execute(std::int64_t endTime)
{
  return m_impl ? m_impl->Execute(endTime) : E_UNEXPECTED;
}

long cTarvelloQuery::Cancel()
{
  return m_impl ? m_impl->Cancel() : E_UNEXPECTED;
}

// The && stops before the call when there is no implementation, so false then comes back with
// `result` unwritten.
bool cTarvelloQuery::GetQueryResult(cQueryResult& result)
{
  return m_impl && m_impl->GetQueryResult(result);
}

bool cTarvelloQuery::ReadFailed() const
{
  return m_impl && m_impl->ReadFailed();
}

} // namespace Nimbrel
