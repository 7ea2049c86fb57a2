// cTarvelloGridQuery: the as-built elevation grid of a site as the query host sees it, swept on a
// worker thread from the positions of a configured position query. It owns one
// cTarvelloGridQueryImpl and forwards every call to it. The position query (and the server behind
// it) must outlive it; the callback, when given, hears OnComplete on the worker's thread.
#pragma once

#include <memory>

namespace Nimbrel {

class cTarvelloQuery;
class cTarvelloGridQueryImpl;
class iTarvelloQueryCallback;
class HalvexGrid;

class cTarvelloGridQuery {
public:
  // The grid is laid out around the reference point (origin easting and northing) along the
  // orientation (radians), with cells of the interval.
  cTarvelloGridQuery(cTarvelloQuery& query, double originEasting, double originNorthing, double orientation,
                     double interval, iTarvelloQueryCallback* callback);
  // Stops a running run and drops a grid not taken.
  ~cTarvelloGridQuery();
  cTarvelloGridQuery(const cTarvelloGridQuery&) = delete;
  cTarvelloGridQuery& operator=(const cTarvelloGridQuery&) = delete;

  long Execute();
  long Cancel();
  // Waits for the run to end; the grid is the caller's from then on (null when none, or taken).
  HalvexGrid* GetGridResult();

  cTarvelloGridQueryImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloGridQueryImpl> m_impl;
};

} // namespace Nimbrel
