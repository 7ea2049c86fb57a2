/*
 * Passes the grid query's calls straight to the implementation object, which holds the run, its
 * locking and the result.
 */
#include "nimbrel/TarvelloGridQuery.h"

#include "nimbrel/HalvexGrid.h"
#include "nimbrel/TarvelloGridQueryImpl.h"

namespace Nimbrel {

cTarvelloGridQuery::cTarvelloGridQuery(cTarvelloQuery& query, double originEasting, double originNorthing,
                                       double orientation, double interval, iTarvelloQueryCallback* callback)
    : m_impl(std::make_unique<cTarvelloGridQueryImpl>(query, originEasting, originNorthing, orientation,
                                                      interval, callback))
{
}

// Defaulted here, where cTarvelloGridQueryImpl is complete, because unique_ptr cannot delete an
// incomplete type; that object's destructor stops the run.
cTarvelloGridQuery::~cTarvelloGridQuery() = default;

long cTarvelloGridQuery::Execute()
{
  return m_impl->Execute();
}

long cTarvelloGridQuery::Cancel()
{
  return m_impl->Cancel();
}

HalvexGrid* cTarvelloGridQuery::GetGridResult()
{
  return m_impl->GetGridResult();
}

} // namespace Nimbrel
