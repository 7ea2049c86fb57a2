// The haul query: the loads the selected site's haul machines carried in a period. The database
// returns one row per logged position of a load; consecutive rows of one load (same client,
// load-on and load-off time) fold into one cHaulQueryResult. Databases before version 26 have no
// hauls, and version 26 runs the procedure but its rows are not delivered.
//
// Execute and GetQueryResult run on the caller's thread and are not reentrant. Cancel may come
// from any thread: it releases the result set at once when neither runs, and otherwise asks the
// running call to stop (a waiting Execute ends within one wait with E_ABORT; the next
// GetQueryResult releases the set and gives false).
#pragma once

#include "nimbrel/Records.h"
#include "platform/base/Handle.h"
#include "platform/db/Ado.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Nimbrel {

class cTarvelloServer;
class cTarvelloServerImpl;
class iTarvelloQueryCallback;

class cTarvelloHaulQueryImpl {
public:
  cTarvelloHaulQueryImpl(cTarvelloServer& server, std::int64_t startTime, std::int64_t endTime,
                         iTarvelloQueryCallback* callback);
  ~cTarvelloHaulQueryImpl();
  cTarvelloHaulQueryImpl(const cTarvelloHaulQueryImpl&) = delete;
  cTarvelloHaulQueryImpl& operator=(const cTarvelloHaulQueryImpl&) = delete;

  // S_OK when loads can be read, S_FALSE when there are none (also on a database before version
  // 27, which delivers none); E_UNEXPECTED without an open query connection, E_ABORT when
  // cancelled, the data layer's HRESULT when a call fails.
  long Execute();
  long Cancel();
  // The next load; false (result untouched) when none is left or the row cannot be read.
  bool GetQueryResult(cHaulQueryResult& result);

  iTarvelloQueryCallback* Callback() const { return callback; }

private:
  void ReleaseResources();
  long OpenAndWait(const _ConnectionPtr& connection);
  bool NextLoad(cHaulQueryResult& work);

  // Held by Execute and GetQueryResult while they use the set, so that a Cancel from another
  // thread never releases it under them; `user` tells a Cancel made on the running thread itself
  // (from a message served during the wait) that it must not take the lock.
  class cInUse {
  public:
    explicit cInUse(cTarvelloHaulQueryImpl& query);
    ~cInUse();

  private:
    cTarvelloHaulQueryImpl& m_query;
  };

  cTarvelloServerImpl* serverImpl;
  std::int64_t startTime, endTime;
  iTarvelloQueryCallback* callback;
  _RecordsetPtr recordset;
  HANDLE cancelEvent = nullptr;
  std::atomic<bool> cancelRequested{false};
  std::mutex m_use;
  std::atomic<std::thread::id> m_user{};
};

} // namespace Nimbrel
