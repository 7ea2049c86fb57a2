// cTarvelloTinQuery: the TIN query as the query host sees it: an as-built TIN of the ground the
// machines of a position query have worked, clipped to a design TIN's regions and holes, made on
// a worker thread that reports to the callback. It owns one cTarvelloTinQueryImpl and forwards
// every call to it. The position query (and its server) and the design TIN must outlive it.
#pragma once

#include <memory>

namespace Nimbrel {

class HalvexTIN;
class cTarvelloQuery;
class cTarvelloTinQueryImpl;
class iTarvelloQueryCallback;

class cTarvelloTinQuery {
public:
  // `interval` is the working grid's cell size in metres; `resultName` names the resulting TIN;
  // the callback (may be null) is called on the worker's thread.
  cTarvelloTinQuery(cTarvelloQuery& query, HalvexTIN* design, double interval, const wchar_t* resultName,
                    iTarvelloQueryCallback* callback);
  // Ends a running run and drops a result not taken.
  ~cTarvelloTinQuery();
  cTarvelloTinQuery(const cTarvelloTinQuery&) = delete;
  cTarvelloTinQuery& operator=(const cTarvelloTinQuery&) = delete;

  long Execute();
  long Cancel();
  // The TIN of the last run, now the caller's; null when there is none or it was taken.
  HalvexTIN* GetTinResult();

  cTarvelloTinQueryImpl* Impl() const { return m_impl.get(); }

private:
  std::unique_ptr<cTarvelloTinQueryImpl> m_impl;
};

} // namespace Nimbrel
