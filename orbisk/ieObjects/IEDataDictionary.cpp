/*
 * Stores code descriptions in a hash map under the name they had when added, and sets displaced
 * ones aside until destruction. Enumeration goes through Next, which moves either the shared
 * cursor or a caller's own position. A new dictionary has a null cursor, so Reset must come before
 * the first GetNextCodeDescription.
 */
#include "orbisk/ieObjects/IEDataDictionary.h"

#include "orbisk/ieObjects/IECodes.h"

#include <algorithm>
#include <vector>

namespace {
// The bucket count affects the enumeration order, and with it the order of the datasets
// CIEData::DivideAndAddDatasets makes.
constexpr UINT kBuckets = 17;
constexpr INT_PTR kBlockSize = 10;
} // namespace

CIEDataDictionary::CIEDataDictionary() : m_Descriptions(kBlockSize)
{
  m_Descriptions.InitHashTable(kBuckets);
}

CIEDataDictionary::~CIEDataDictionary()
{
  // A description may stand under two names (renamed and added again) or have been displaced
  // and added again: each is destroyed once.
  std::vector<CIECodeDescription*> owned(m_Displaced.begin(), m_Displaced.end());
  for (POSITION position = m_Descriptions.GetStartPosition(); position;)
    owned.push_back(Next(position));
  // Sorting puts equal pointers side by side, as unique drops only adjacent repeats: A, B, A
  // becomes A, A, B and then A, B.
  std::sort(owned.begin(), owned.end());
  owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
  for (CIECodeDescription* description : owned)
    delete description;
}

void CIEDataDictionary::AddCodeDescription(CIECodeDescription* description)
{
  if (!description)
    return;
  // Indexing creates a null entry for a new name, so nothing is displaced then; adding the same
  // description again under its name also displaces nothing.
  CIECodeDescription*& entry = m_Descriptions[description->GetName().GetString()];
  if (entry && entry != description)
    m_Displaced.Add(entry);
  entry = description;
}

CIECodeDescription* CIEDataDictionary::FindCodeDiscription(const Text& name)
{
  CIECodeDescription* description = nullptr;
  return m_Descriptions.Lookup(name.GetString(), description) ? description : nullptr;
}

const CIECodeDescription* CIEDataDictionary::FindCodeDiscription(const Text& name) const
{
  return const_cast<CIEDataDictionary*>(this)->FindCodeDiscription(name);
}

void CIEDataDictionary::Reset() const
{
  m_Position = m_Descriptions.GetStartPosition();
}

CIECodeDescription* CIEDataDictionary::Next(POSITION& position) const
{
  if (!position)
    return nullptr;
  Text key;
  CIECodeDescription* description = nullptr;
  m_Descriptions.GetNextAssoc(position, key, description);
  return description;
}

CIECodeDescription* CIEDataDictionary::GetNextCodeDescription()
{
  return Next(m_Position);
}

const CIECodeDescription* CIEDataDictionary::GetNextCodeDescription() const
{
  return Next(m_Position);
}

CIECodeDescription* CIEDataDictionary::WalkTo(int index, POSITION& position) const
{
  // An index outside the range returns before the position is touched, so the shared cursor stays
  // put.
  if (index < 0 || index >= GetSize())
    return nullptr;
  position = m_Descriptions.GetStartPosition();
  CIECodeDescription* description = nullptr;
  for (int i = 0; i <= index; ++i)
    description = Next(position);
  return description;
}

CIECodeDescription* CIEDataDictionary::GetCodeDescriptionAt(int index)
{
  POSITION own = nullptr;
  return WalkTo(index, own);
}

const CIECodeDescription* CIEDataDictionary::GetCodeDescriptionAt(int index) const
{
  // This disturbs a running enumeration: after index 2, GetNextCodeDescription returns the entry
  // at index 3.
  return WalkTo(index, m_Position);
}
