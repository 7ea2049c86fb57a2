#include "dovrel/implement/PointsOfInterest.h"

#include "morvath/Geo7PTrans.h"

bool CPointsOfInterest::Set(const CString& name, UINT stringId, const CGeoPoint& point, CGeo7PTrans* trans,
                            bool makePrimary, bool listed)
{
  CSingleLock lock(&m_lock, TRUE);
  if (name.IsEmpty())
    return false;
  Entry& entry = m_entries[name];
  entry.stringId = stringId;
  entry.point = point;
  entry.trans = trans;
  entry.listed = stringId != 0 && listed;
  if (makePrimary && m_primary.IsEmpty())
    m_primary = name;
  return true;
}

bool CPointsOfInterest::Get(const CString& name, UINT& stringId, CGeoPoint& point, bool transform,
                            CGeo7PTrans* transOut)
{
  CSingleLock lock(&m_lock, TRUE);
  if (name.IsEmpty())
    return false;
  auto it = m_entries.find(name);
  if (it == m_entries.end())
    return false;
  stringId = it->second.stringId;
  point = it->second.point;
  if (it->second.trans) {
    if (transform)
      point.GridTransform(*it->second.trans);
    if (transOut)
      *transOut = *it->second.trans;
  }
  return true;
}

bool CPointsOfInterest::Get(const CString& name, CGeoPoint& point, bool transform)
{
  UINT id = 0;
  return Get(name, id, point, transform);
}

void CPointsOfInterest::Remove(const CString& name)
{
  CSingleLock lock(&m_lock, TRUE);
  if (!name.IsEmpty())
    m_entries.erase(name);
}

bool CPointsOfInterest::SetPrimary(const CString& name)
{
  CSingleLock lock(&m_lock, TRUE);
  if (name.IsEmpty() || m_entries.find(name) == m_entries.end())
    return false;
  m_primary = name;
  return true;
}

bool CPointsOfInterest::GetPrimary(CGeoPoint& point, bool transform)
{
  CSingleLock lock(&m_lock, TRUE);
  return Get(m_primary, point, transform);
}

bool CPointsOfInterest::GetPrimaryName(CString& name)
{
  CSingleLock lock(&m_lock, TRUE);
  if (m_primary.IsEmpty())
    return false;
  name = m_primary;
  return true;
}

UINT CPointsOfInterest::GetStringID(const CString& name)
{
  CSingleLock lock(&m_lock, TRUE);
  auto it = m_entries.find(name);
  return it == m_entries.end() ? 0 : it->second.stringId;
}

void CPointsOfInterest::GetPOINames(std::vector<CString>& names)
{
  CSingleLock lock(&m_lock, TRUE);
  for (const auto& [name, entry] : m_entries)
    if (entry.listed)
      names.push_back(name);
}

void CPointsOfInterest::Reset()
{
  CSingleLock lock(&m_lock, TRUE);
  m_primary.Empty();
  m_entries.clear();
}
