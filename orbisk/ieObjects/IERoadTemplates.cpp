/*
 * Edits and compares road templates and keeps them by name in an owning dictionary. A template
 * owns its segments through raw pointers, so operations that reorder or split it move the
 * pointers, and a point taken over from another template is cloned first. The dictionary holds
 * each template in exactly one place, either the name map or the displaced list, and its
 * destructor relies on that to delete each one once. Offset conversion rewrites the segments of
 * the mapped templates in place and sets the flag that tells callers which convention is in use.
 */
#include "orbisk/ieObjects/IERoadTemplates.h"

#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEFixedValues.h"
#include "orbisk/ieObjects/IEUtils.h"

#include <cmath>
#include <utility>

namespace {

// Offsets and heights of templates compare to the dictionary's tolerance.
bool SameToTolerance(double a, double b)
{
  // Both values go through the same cut and are then compared exactly, so they are equal when
  // their cut results coincide, not when their difference is below a limit.
  return IEUtils::CutValue(a, 3) == IEUtils::CutValue(b, 3);
}

// Offset and height must both cut to zero; a point on the centre line at another height does not
// count. Null is not such a point, so callers may use the segment without a further test once this
// holds.
bool IsCLPoint(const CIETemplateSegment* segment)
{
  return segment && IEUtils::CutValue(segment->GetData(CIETemplateSegment::TS_OFFSET), 3) == 0.0 &&
         IEUtils::CutValue(segment->GetData(CIETemplateSegment::TS_HEIGHT), 3) == 0.0;
}

bool SameCodes(const CIECodeDescription* a, const CIECodeDescription* b)
{
  // Two missing codes match, one missing code does not. Present codes match by name, so separate
  // description objects can be equal here, unlike in FindSegment, which compares the pointers.
  if (!a || !b)
    return a == b;
  return a->GetName() == b->GetName();
}

} // namespace

// ---- CIETemplateSegment ----

void CIETemplateSegment::SetData(ETSDataType type, double value)
{
  IEFixedValues::Set(m_values, type, value);
}

double CIETemplateSegment::GetData(ETSDataType type) const
{
  return IEFixedValues::Get(m_values, type);
}

// ---- CIERoadTemplate ----

CIERoadTemplate::~CIERoadTemplate()
{
  for (CIETemplateSegment* segment : m_segments)
    delete segment;
}

void CIERoadTemplate::SetData(ECSDataType type, double value)
{
  IEFixedValues::Set(m_values, type, value);
}

double CIERoadTemplate::GetData(ECSDataType type) const
{
  return IEFixedValues::Get(m_values, type);
}

void CIERoadTemplate::AddSegment(CIETemplateSegment* segment)
{
  if (segment)
    m_segments.Add(segment);
}

void CIERoadTemplate::InsertTemplateAt(int index, CIETemplateSegment* segment)
{
  if (!segment || index < 0 || index > m_segments.GetSize())
    return;
  m_segments.InsertAt(index, segment);
}

CIETemplateSegment* CIERoadTemplate::GetSegmentAt(int index)
{
  return IEFixedValues::EntryAt(m_segments, index);
}

const CIETemplateSegment* CIERoadTemplate::GetSegmentAt(int index) const
{
  return const_cast<CIERoadTemplate*>(this)->GetSegmentAt(index);
}

int CIERoadTemplate::FindSegment(const CIETemplateSegment* segment) const
{
  if (!segment)
    return -1;
  for (int i = 0; i < m_segments.GetSize(); ++i) {
    const CIETemplateSegment* s = m_segments[i];
    // The match is by exact values, without tolerance, so a clone of a segment finds the original,
    // and among identical segments the lowest index is returned.
    if (s && s->GetData(CIETemplateSegment::TS_OFFSET) == segment->GetData(CIETemplateSegment::TS_OFFSET) &&
        s->GetData(CIETemplateSegment::TS_HEIGHT) == segment->GetData(CIETemplateSegment::TS_HEIGHT) &&
        s->GetCodeDescription() == segment->GetCodeDescription())
      return i;
  }
  return -1;
}

void CIERoadTemplate::RemoveCLHeight(double h)
{
  for (CIETemplateSegment* segment : m_segments) {
    if (segment)
      segment->SetData(CIETemplateSegment::TS_HEIGHT, segment->GetData(CIETemplateSegment::TS_HEIGHT) - h);
  }
}

void CIERoadTemplate::MakeOffsetsPositiveAndOrdered()
{
  // Going from the end, offsets -6, -3, 0 become -6, 0, 3 and then 0, 3, 6. A segment that moves
  // towards the front passes only null entries and offsets at least as large as its own, none of
  // them negative, so the shift cannot make the loop miss a segment that still has to be
  // converted.
  for (int pos = m_segments.GetSize() - 1; pos >= 0; --pos) {
    CIETemplateSegment* segment = m_segments[pos];
    if (!segment || !(segment->GetData(CIETemplateSegment::TS_OFFSET) < 0.0))
      continue;
    const double offset = std::fabs(segment->GetData(CIETemplateSegment::TS_OFFSET));
    segment->SetData(CIETemplateSegment::TS_OFFSET, offset);
    // From the end: the first other segment with a smaller offset; this one
    // goes just after it.
    const CIETemplateSegment* before = nullptr;
    for (int i = m_segments.GetSize() - 1; i >= 0 && !before; --i) {
      const CIETemplateSegment* s = m_segments[i];
      if (s && s != segment && s->GetData(CIETemplateSegment::TS_OFFSET) < offset)
        before = s;
    }
    // With no smaller offset elsewhere the segment stays where it is, already made positive.
    if (!before)
      continue;
    m_segments.RemoveAt(pos);
    // The position of `before` is looked up again because the removal may have shifted it by one.
    // The loop ends because `before` is a different segment and so is still in the list.
    int at = 0;
    while (m_segments[at] != before)
      ++at;
    m_segments.InsertAt(at + 1, segment);
  }
}

CIERoadTemplate* CIERoadTemplate::SeparateLeftPart()
{
  if (m_segments.IsEmpty())
    return nullptr;
  CIERoadTemplate* left = nullptr;
  // The index advances only past segments that stay; after a removal the next segment has moved
  // into slot i. Offsets -6, -3, 0, 4 leave 0, 4 here and put -6, -3 in the left part, in their
  // old order and still negative.
  for (int i = 0; i < m_segments.GetSize();) {
    CIETemplateSegment* segment = m_segments[i];
    if (!segment || !(segment->GetData(CIETemplateSegment::TS_OFFSET) < 0.0)) {
      ++i;
      continue;
    }
    if (!left)
      left = new CIERoadTemplate;
    m_segments.RemoveAt(i);
    left->AddSegment(segment);
  }
  if (!left)
    return nullptr;
  left->SetName(m_name);
  // A lone centre-line segment left behind goes with the left part.
  if (m_segments.GetSize() == 1 && m_segments[0] &&
      m_segments[0]->GetData(CIETemplateSegment::TS_OFFSET) == 0.0) {
    // Offsets -6, -3, 0 thus all end up in the left part and this template becomes empty.
    // RemoveAll only drops the pointer, since the left part now owns the segment.
    left->AddSegment(m_segments[0]);
    m_segments.RemoveAll();
  }
  return left;
}

bool CIERoadTemplate::StartsWithCLPoint() const
{
  return !m_segments.IsEmpty() && IsCLPoint(m_segments[0]);
}

bool CIERoadTemplate::EndsWithCLPoint() const
{
  return !m_segments.IsEmpty() && IsCLPoint(m_segments[m_segments.GetSize() - 1]);
}

bool CIERoadTemplate::IsEqual(const CIERoadTemplate* other, bool tolerant)
{
  if (!other || !(other->GetName() == m_name))
    return false;
  const int c = other->GetNumberOfSegments();
  const int d = GetNumberOfSegments();
  if (!tolerant && c != d)
    return false;
  if (tolerant) {
    // Tolerant comparison can change this template, and the added point stays even if a later
    // segment makes the result false. With points (0, 0), (3, 1) in `other` and only (3, 1) here,
    // a copy of (0, 0) is inserted in front and both segments then match. At most one point is
    // added, the start being tried before the end.
    if (c - d > 1 || d - c > 1)
      return false;
    if (other->StartsWithCLPoint() && !StartsWithCLPoint())
      InsertTemplateAt(0, other->m_segments[0]->clone());
    else if (other->EndsWithCLPoint() && !EndsWithCLPoint())
      AddSegment(other->m_segments[c - 1]->clone());
  }
  for (int i = 0; i < c; ++i) {
    // This list can still be one segment shorter than `other` when no point was copied in, so it
    // is read through GetSegmentAt and not by direct index.
    const CIETemplateSegment* mine = GetSegmentAt(i);
    const CIETemplateSegment* theirs = other->m_segments[i];
    if (!mine && !theirs)
      continue;
    if (!mine || !theirs)
      return false;
    if (!SameToTolerance(mine->GetData(CIETemplateSegment::TS_OFFSET),
                         theirs->GetData(CIETemplateSegment::TS_OFFSET)) ||
        !SameToTolerance(mine->GetData(CIETemplateSegment::TS_HEIGHT),
                         theirs->GetData(CIETemplateSegment::TS_HEIGHT)))
      return false;
    if (!SameCodes(mine->GetCodeDescription(), theirs->GetCodeDescription()))
      return false;
  }
  return true;
}

// ---- CIERoadTemplatesDictionary ----

CIERoadTemplatesDictionary::CIERoadTemplatesDictionary(bool centralOffsets, bool absHeights)
    : m_centralOffsets(centralOffsets), m_absHeights(absHeights)
{
}

CIERoadTemplatesDictionary::~CIERoadTemplatesDictionary()
{
  // The position has already moved to the next entry when the delete runs, so the loop does not
  // depend on the template just destroyed.
  for (POSITION position = m_templates.GetStartPosition(); position;)
    delete GetNextRoadTemplate(position);
  for (CIERoadTemplate* displaced : m_displaced)
    delete displaced;
}

bool CIERoadTemplatesDictionary::Holds(const CIERoadTemplate* roadTemplate) const
{
  for (POSITION position = m_templates.GetStartPosition(); position;) {
    if (GetNextRoadTemplate(position) == roadTemplate)
      return true;
  }
  for (const CIERoadTemplate* displaced : m_displaced) {
    if (displaced == roadTemplate)
      return true;
  }
  return false;
}

void CIERoadTemplatesDictionary::AddRoadTemplate(CIERoadTemplate* roadTemplate)
{
  if (!roadTemplate)
    return;
  const qelv_text::CQelvStringT<wchar_t> name = roadTemplate->GetName();
  CIERoadTemplate* held = nullptr;
  // Adding the same template again under an unchanged name must stop here; otherwise it would be
  // treated as displaced by itself.
  if (m_templates.Lookup(name.GetString(), held) && held == roadTemplate)
    return;
  // A template renamed since it was added is held once, under its new name.
  if (Holds(roadTemplate)) {
    // The map key is the name at the time of adding, so a renamed template has to be found by its
    // pointer. If T was added as "A", renamed "B" and added again while X holds "B", key "A" is
    // dropped, X goes to the displaced list and "B" leads to T.
    for (POSITION position = m_templates.GetStartPosition(); position;) {
      qelv_text::CQelvStringT<wchar_t> key;
      CIERoadTemplate* value = nullptr;
      m_templates.GetNextAssoc(position, key, value);
      if (value == roadTemplate)
        m_templates.RemoveKey(key.GetString());
    }
    // Walking backwards keeps the remaining indices valid after a removal.
    for (int i = m_displaced.GetSize() - 1; i >= 0; --i) {
      if (m_displaced[i] == roadTemplate)
        m_displaced.RemoveAt(i);
    }
  }
  if (held)
    m_displaced.Add(held);
  m_templates.SetAt(name.GetString(), roadTemplate);
}

CIERoadTemplate*
CIERoadTemplatesDictionary::FindRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name) const
{
  CIERoadTemplate* found = nullptr;
  // The search uses the name under which a template was added; a later SetName has no effect on it
  // until the template is added again.
  return m_templates.Lookup(name.GetString(), found) ? found : nullptr;
}

void CIERoadTemplatesDictionary::RemoveRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name)
{
  CIERoadTemplate* found = nullptr;
  if (!m_templates.Lookup(name.GetString(), found))
    return;
  // The entry goes before the template is destroyed, so the map never holds a dangling pointer.
  // Templates displaced earlier under this name are neither restored nor deleted.
  m_templates.RemoveKey(name.GetString());
  delete found;
}

CIERoadTemplate* CIERoadTemplatesDictionary::GetNextRoadTemplate(POSITION& position)
{
  // std::as_const selects the const overload; without it this method would call itself without
  // end.
  return const_cast<CIERoadTemplate*>(std::as_const(*this).GetNextRoadTemplate(position));
}

const CIERoadTemplate* CIERoadTemplatesDictionary::GetNextRoadTemplate(POSITION& position) const
{
  qelv_text::CQelvStringT<wchar_t> key;
  CIERoadTemplate* value = nullptr;
  m_templates.GetNextAssoc(position, key, value);
  return value;
}

void CIERoadTemplatesDictionary::ConvertOffsetsCentralToSeq(bool offsets, bool heights)
{
  ConvertOffsets(offsets, heights, false);
}

void CIERoadTemplatesDictionary::ConvertOffsetsSeqToCentral(bool offsets, bool heights)
{
  ConvertOffsets(offsets, heights, true);
}

// The current convention is not checked, so callers must know it: offsets 2, 5, 9 become 2, 3, 4,
// but a second conversion in the same direction would give 2, 1, 1.
void CIERoadTemplatesDictionary::ConvertOffsets(bool offsets, bool heights, bool toCentral)
{
  if (!offsets && !heights)
    return;
  m_centralOffsets = toCentral;
  // Indexed by segment data type, so the order must stay offset (0), then height (1), as in the
  // enum.
  const bool wanted[2] = {offsets, heights};
  for (POSITION position = m_templates.GetStartPosition(); position;) {
    CIERoadTemplate* roadTemplate = GetNextRoadTemplate(position);
    // Central to sequential: the previous segment's old value; back: the
    // running sum.
    double running[2] = {0.0, 0.0};
    for (int i = 0; i < roadTemplate->GetNumberOfSegments(); ++i) {
      CIETemplateSegment* segment = roadTemplate->GetSegmentAt(i);
      if (!segment)
        continue;
      for (auto type : {CIETemplateSegment::TS_OFFSET, CIETemplateSegment::TS_HEIGHT}) {
        if (!wanted[type])
          continue;
        const double value = segment->GetData(type);
        if (toCentral) {
          running[type] += value;
          segment->SetData(type, running[type]);
        } else {
          // The difference is written before `running` takes the old value; the next segment needs
          // this segment's original 5, not its new 3. In the other direction 2, 3, 4 add up to 2,
          // 5, 9 again.
          segment->SetData(type, value - running[type]);
          running[type] = value;
        }
      }
    }
  }
}
