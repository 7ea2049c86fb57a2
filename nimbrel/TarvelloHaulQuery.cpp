/*
 * Forwards the haul query's calls to its implementation object, answering with E_UNEXPECTED or
 * false if there is none.
 */
#include "nimbrel/TarvelloHaulQuery.h"

#include "nimbrel/TarvelloHaulQueryImpl.h"
#include "platform/com/ComError.h"

namespace Nimbrel {

cTarvelloHaulQuery::cTarvelloHaulQuery(cTarvelloServer& server, std::int64_t startTime, std::int64_t endTime,
                                       iTarvelloQueryCallback* callback)
    : m_impl(std::make_unique<cTarvelloHaulQueryImpl>(server, startTime, endTime, callback))
{
}

// Needs the full cTarvelloHaulQueryImpl, which the header only declares, so that unique_ptr can
// delete it.
cTarvelloHaulQuery::~cTarvelloHaulQuery() = default;

long cTarvelloHaulQuery::Execute()
{
  return m_impl ? m_impl->Execute() : E_UNEXPECTED;
}

long cTarvelloHaulQuery::Cancel()
{
  return m_impl ? m_impl->Cancel() : E_UNEXPECTED;
}

bool cTarvelloHaulQuery::GetQueryResult(cHaulQueryResult& result)
{
  return m_impl && m_impl->GetQueryResult(result);
}

} // namespace Nimbrel
