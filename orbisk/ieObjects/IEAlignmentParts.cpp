/*
 * Keeps the parts of a road alignment in owning pointer lists and finds them by position, station
 * or name. An alignment takes elements through its add calls and deletes them in its destructor;
 * the dictionary does the same one level up, with a list for each part kind. The kind a part
 * reports when it is added picks its list, and lookups must ask for that kind to reach it.
 */
#include "orbisk/ieObjects/IEAlignmentParts.h"

#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEFixedValues.h"

#include <utility>

namespace {

// The enum is backed by int, so a cast number such as 3 can arrive; this test keeps it from
// indexing past m_parts.
bool IsPartType(IIEAlignmentPart::EIEAlignmentPartType type)
{
  return type >= 0 && type < IIEAlignmentPart::kPartTypes;
}

template <class T> void DestroyAll(qelv_templ::CQelvArray<T*>& list)
{
  // Deleting a null entry does nothing, so long section lists that hold one need no test here.
  for (T* entry : list)
    delete entry;
  list.RemoveAll();
}

} // namespace

// ---- CIEHorizontalAlignment ----

CIEHorizontalAlignment::~CIEHorizontalAlignment()
{
  DestroyAll(m_segments);
}

bool CIEHorizontalAlignment::AddSegment(IIEAlignmentObjInterface* element)
{
  if (!element)
    return false;
  m_segments.Add(element);
  return true;
}

const IIEAlignmentObjInterface* CIEHorizontalAlignment::GetSegmentAt(int index) const
{
  return IEFixedValues::EntryAt(m_segments, index);
}

// ---- CIEVerticalAlignment ----

CIEVerticalAlignment::~CIEVerticalAlignment()
{
  DestroyAll(m_longSections);
  DestroyAll(m_verticalElements);
}

bool CIEVerticalAlignment::AddVerticalElement(CIEVerticalElement* element)
{
  if (!element)
    return false;
  m_verticalElements.Add(element);
  return true;
}

const CIELongSection* CIEVerticalAlignment::GetLongSectionAt(int index) const
{
  return IEFixedValues::EntryAt(m_longSections, index);
}

const CIEVerticalElement* CIEVerticalAlignment::GetVerticalElementAt(int index) const
{
  return IEFixedValues::EntryAt(m_verticalElements, index);
}

// Compares doubles with no tolerance: a section at 100.0 is not found with 100.0001. Null entries,
// which AddLongSection lets in, are passed over.
CIELongSection* CIEVerticalAlignment::FindLongSection(double station)
{
  for (CIELongSection* longSection : m_longSections) {
    if (longSection && longSection->GetData(CIELongSection::LS_STATION) == station)
      return longSection;
  }
  return nullptr;
}

// ---- CIEAlignmentPartsDictionary ----

CIEAlignmentPartsDictionary::~CIEAlignmentPartsDictionary()
{
  for (auto& list : m_parts)
    DestroyAll(list);
}

void CIEAlignmentPartsDictionary::AddAlignmentPart(IIEAlignmentPart* part)
{
  if (!part || !IsPartType(part->GetType()))
    return;
  // The lists of all kinds are searched, by address and not by name: a pointer held twice would be
  // deleted twice by the destructor.
  for (const auto& list : m_parts) {
    for (const IIEAlignmentPart* held : list) {
      if (held == part)
        return;
    }
  }
  m_parts[part->GetType()].Add(part);
}

int CIEAlignmentPartsDictionary::GetNumberOfElements(IIEAlignmentPart::EIEAlignmentPartType type) const
{
  return IsPartType(type) ? m_parts[type].GetSize() : -1;
}

IIEAlignmentPart* CIEAlignmentPartsDictionary::GetAlignmentPartAt(IIEAlignmentPart::EIEAlignmentPartType type,
                                                                  int index)
{
  return IsPartType(type) ? IEFixedValues::EntryAt(m_parts[type], index) : nullptr;
}

const IIEAlignmentPart*
CIEAlignmentPartsDictionary::GetAlignmentPartAt(IIEAlignmentPart::EIEAlignmentPartType type, int index) const
{
  return const_cast<CIEAlignmentPartsDictionary*>(this)->GetAlignmentPartAt(type, index);
}

IIEAlignmentPart* CIEAlignmentPartsDictionary::FindAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type,
                                                                 const qelv_text::CQelvStringT<wchar_t>& name)
{
  if (!IsPartType(type))
    return nullptr;
  for (IIEAlignmentPart* part : m_parts[type]) {
    if (part->GetName() == name)
      return part;
  }
  return nullptr;
}

const IIEAlignmentPart*
CIEAlignmentPartsDictionary::FindAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type,
                                               const qelv_text::CQelvStringT<wchar_t>& name) const
{
  // The cast lets both overloads share one search; the non-const one changes nothing in the
  // dictionary.
  return const_cast<CIEAlignmentPartsDictionary*>(this)->FindAlignmentPart(type, name);
}
