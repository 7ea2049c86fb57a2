// CPOIName_To_TransStr: turns the fixed English names of points of interest ("Blade", "Bucket",
// "Implement Left" ...) into string-table texts, so that a point's name is shown translated.
// Names match exactly (case-sensitive); several names share one text. A name that is not in the
// table gives id 0 and an empty text, and is not added: the table stays as the constructor made
// it. "None" keeps its id 13393 but shows "None" (that id's text is a caption about materials).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>

class CPOIName_To_TransStr {
public:
  // The text "None" shows instead of its id's text.
  static constexpr UINT kNoneId = 13393;

  CPOIName_To_TransStr();
  virtual ~CPOIName_To_TransStr();

  // The string id of `name`; 0 when the table does not hold it.
  UINT GetResourceID(const CString& name) const;
  // The string-table text of the name's id through the resource chain; empty for an unknown name.
  CString GetTransString(const CString& name) const;

  const std::map<CString, UINT>& Table() const { return m_table; }

private:
  std::map<CString, UINT> m_table;
};
