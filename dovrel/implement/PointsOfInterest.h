// CPointsOfInterest: the named points of an implement or implement component, each held in the
// owner's own frame with the transformation that places that frame on the grid, a display
// string id and whether it is listed to the user; one name is the primary point.
//
// Shared between the machine's event thread and the user-interface thread: every operation runs
// under the table's own lock. The transformation pointers point into the owners and are not owned.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPoint.h"

#include <map>
#include <vector>

class CGeo7PTrans;

class CPointsOfInterest {
public:
  CPointsOfInterest() = default;
  virtual ~CPointsOfInterest() = default;
  CPointsOfInterest(const CPointsOfInterest&) = delete;
  CPointsOfInterest& operator=(const CPointsOfInterest&) = delete;

  // False for an empty name. A point without string id is never listed. The first name set with
  // makePrimary while there is no primary becomes the primary.
  bool Set(const CString& name, UINT stringId, const CGeoPoint& point, CGeo7PTrans* trans, bool makePrimary,
           bool listed);
  // False, outputs untouched, for an empty or unknown name. With `transform` the point comes back
  // through the entry's transformation (when it has one); `transOut` receives a copy of it.
  bool Get(const CString& name, UINT& stringId, CGeoPoint& point, bool transform, CGeo7PTrans* transOut = nullptr);
  bool Get(const CString& name, CGeoPoint& point, bool transform);
  // Removing the primary point leaves the primary name in place: GetPrimary then fails.
  void Remove(const CString& name);
  bool SetPrimary(const CString& name);
  bool GetPrimary(CGeoPoint& point, bool transform);
  bool GetPrimaryName(CString& name);
  UINT GetStringID(const CString& name);
  // Appends the listed names in name order (case-sensitive).
  void GetPOINames(std::vector<CString>& names);
  void Reset();

private:
  struct Entry {
    UINT stringId = 0;
    CGeoPoint point;
    CGeo7PTrans* trans = nullptr;
    bool listed = true;
  };
  struct Less {
    bool operator()(const CString& a, const CString& b) const { return a.Compare(b) < 0; }
  };

  CCriticalSection m_lock;
  CString m_primary;
  std::map<CString, Entry, Less> m_entries;
};
