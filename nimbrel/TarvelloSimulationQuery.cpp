/*
 * Passes the calls of the simulation query on to the cTarvelloSimulationQueryImpl that the
 * constructor builds from the server and the period. Without an implementation the HRESULT calls
 * give E_UNEXPECTED and GetQueryResult gives false with `result` unwritten.
 */
#include "nimbrel/TarvelloSimulationQuery.h"

#include "nimbrel/TarvelloSimulationQueryImpl.h"
#include "platform/com/ComError.h"

namespace Nimbrel {

cTarvelloSimulationQuery::cTarvelloSimulationQuery(cTarvelloServer& server, std::int64_t startTime,
                                                   std::int64_t endTime)
    : m_impl(std::make_unique<cTarvelloSimulationQueryImpl>(server, startTime, endTime))
{
}

// Stays in this file, where the included header makes the implementation class complete for
// unique_ptr to delete.
cTarvelloSimulationQuery::~cTarvelloSimulationQuery() = default;

long cTarvelloSimulationQuery::Execute()
{
  return m_impl ? m_impl->Execute() : E_UNEXPECTED;
}

long cTarvelloSimulationQuery::Execute(std::int64_t startTime, std::int64_t endTime)
{
  return m_impl ? m_impl->Execute(startTime, endTime) : E_UNEXPECTED;
}

long cTarvelloSimulationQuery::Cancel()
{
  return m_impl ? m_impl->Cancel() : E_UNEXPECTED;
}

bool cTarvelloSimulationQuery::GetQueryResult(cQueryResult& result)
{
  return m_impl && m_impl->GetQueryResult(result);
}

} // namespace Nimbrel
