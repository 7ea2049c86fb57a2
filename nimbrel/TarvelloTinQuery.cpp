#include "nimbrel/TarvelloTinQuery.h"

#include "nimbrel/TarvelloTinQueryImpl.h"

namespace Nimbrel {

cTarvelloTinQuery::cTarvelloTinQuery(cTarvelloQuery& query, HalvexTIN* design, double interval,
                                     const wchar_t* resultName, iTarvelloQueryCallback* callback)
    : m_impl(std::make_unique<cTarvelloTinQueryImpl>(query, design, interval, resultName, callback))
{
}

cTarvelloTinQuery::~cTarvelloTinQuery() = default;

// The constructor always makes the implementation, so the calls go to it directly.
long cTarvelloTinQuery::Execute()
{
  return m_impl->Execute();
}

long cTarvelloTinQuery::Cancel()
{
  return m_impl->Cancel();
}

HalvexTIN* cTarvelloTinQuery::GetTinResult()
{
  return m_impl->GetTinResult();
}

} // namespace Nimbrel
