/*
 * Links a road to its parts and keeps its point records. SetAlignmentPart feeds two views of the
 * same pointers: a table with one slot per kind, which the typed lookup reads, and the full list,
 * which both inclusion tests scan. The parts are not owned, so they must stay alive while linked.
 * Point records are held by value in two lists, read through one bounds-checked copy.
 */
#include "orbisk/ieObjects/IEAlignment.h"

#include "platform/brastel/Brastel.h"

namespace {

bool CopyRecordAt(const qelv_templ::CQelvArray<TAlignPtInfo>& records, int index, TAlignPtInfo& info)
{
  if (index < 0 || index >= records.GetSize())
    return false;
  info = records[index];
  return true;
}

} // namespace

// ---- TAlignPtInfo ----

void TAlignPtInfo::InitStructMembers()
{
  constexpr double kUnset = 999999.9;
  const double initial[8] = {kUnset, kUnset, kUnset, 0.0, kUnset, kUnset, 0.0, 0.0};
  for (int i = 0; i < 8; ++i)
    values[i] = initial[i];
  texts[0].Empty();
  texts[1].Empty();
}

// ---- CIEAlignment ----

void CIEAlignment::SetAlignmentPart(IIEAlignmentPart* part)
{
  if (!part) {
    qelv_trace("CIEAlignment::SetAlignmentPart IIEAlignmentPart* is NULL");
    return;
  }
  const int type = part->GetType();
  // The range test must come before the table is indexed. A later part of a kind already filled,
  // or one of a kind outside the table, is reachable only through the list.
  if (type >= 0 && type < IIEAlignmentPart::kPartTypes && !m_partsByType[type])
    m_partsByType[type] = part;
  m_parts.Add(part);
}

IIEAlignmentPart* CIEAlignment::GetAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type) const
{
  return type >= 0 && type < IIEAlignmentPart::kPartTypes ? m_partsByType[type] : nullptr;
}

bool CIEAlignment::IsAlignPartIncluded(const IIEAlignmentPart* part) const
{
  if (!part)
    return false;
  for (const IIEAlignmentPart* linked : m_parts) {
    if (linked == part)
      return true;
  }
  return false;
}

bool CIEAlignment::IsAlignPartIncluded(IIEAlignmentPart::EIEAlignmentPartType type,
                                       const qelv_text::CQelvStringT<wchar_t>& name) const
{
  for (const IIEAlignmentPart* linked : m_parts) {
    if (linked && linked->GetType() == type && linked->GetName() == name)
      return true;
  }
  return false;
}

bool CIEAlignment::SetStnInterval(double interval)
{
  // Written as a negated comparison because any ordering test with NaN is false; `interval <= 0.0`
  // would let NaN through.
  if (!(interval > 0.0))
    return false;
  m_stnInterval = interval;
  return true;
}

bool CIEAlignment::GetStnInterval(double& interval) const
{
  // The initial 0.0 doubles as "not set", which works because the setter refuses it.
  if (!(m_stnInterval > 0.0))
    return false;
  interval = m_stnInterval;
  return true;
}

void CIEAlignment::AddAlignPtsInfo(TAlignPtInfo info, bool mc)
{
  (mc ? m_mcPtsInfo : m_ptsInfo).Add(info);
}

bool CIEAlignment::GetAlignPtsInfoAt(int index, TAlignPtInfo& info) const
{
  return CopyRecordAt(m_ptsInfo, index, info);
}

bool CIEAlignment::GetMCAlignPtsInfoAt(int index, TAlignPtInfo& info) const
{
  return CopyRecordAt(m_mcPtsInfo, index, info);
}
