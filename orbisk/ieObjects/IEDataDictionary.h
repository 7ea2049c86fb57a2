// The code descriptions of one interchange data object, held once per code name in a hash
// map and enumerated in the map's order (bucket by bucket, not the order of addition).
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/base/Collections.h"
#include "platform/brastel/QelvArray.h"

class CIECodeDescription;

class CIEDataDictionary {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEDataDictionary();
  CIEDataDictionary(const CIEDataDictionary&) = delete;
  CIEDataDictionary& operator=(const CIEDataDictionary&) = delete;
  // Destroys every description it holds or held.
  virtual ~CIEDataDictionary();

  // Stores the description under its present name and takes ownership (null: nothing). A
  // description it displaces from that name is no longer found but stays owned until the
  // dictionary dies, so that code values still naming it stay valid.
  void AddCodeDescription(CIECodeDescription* description);
  // The description stored under exactly that name.
  CIECodeDescription* FindCodeDiscription(const Text& name);
  const CIECodeDescription* FindCodeDiscription(const Text& name) const;
  int GetSize() const { return static_cast<int>(m_Descriptions.GetCount()); }

  // The shared enumeration: Reset puts the cursor on the first entry; each call of
  // GetNextCodeDescription returns the entry under it and moves on (null at the end).
  void Reset() const;
  CIECodeDescription* GetNextCodeDescription();
  const CIECodeDescription* GetNextCodeDescription() const;
  // The entry at that position of the enumeration order; null outside. The read-only form walks
  // with the shared cursor, which is left behind the entry; the other walks with its own.
  CIECodeDescription* GetCodeDescriptionAt(int index);
  const CIECodeDescription* GetCodeDescriptionAt(int index) const;

private:
  using Map = CMap<Text, const wchar_t*, CIECodeDescription*, CIECodeDescription*>;

  CIECodeDescription* Next(POSITION& position) const;
  CIECodeDescription* WalkTo(int index, POSITION& position) const;

  mutable POSITION m_Position = nullptr;
  Map m_Descriptions;
  qelv_templ::CQelvArray<CIECodeDescription*> m_Displaced;
};
