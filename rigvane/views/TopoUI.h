// CTopoUI: the link through which a machine offers the points it can measure the ground with
// (each a pair of implement name and point-of-interest name; the implement is empty for a body
// point and for the edge pairs) and through which the operator's pick comes back.
#pragma once

#include "platform/base/String.h"

#include <vector>

class CTopoUI {
public:
  struct Choice {
    CString implement;
    CString name;
  };

  // Appends the pair; a selected one also becomes the selection.
  void AddPOI(const CString& implement, const CString& name, bool selected);
  // Empties the list; the selection stays.
  void ClearPOIs() { m_choices.clear(); }
  void GetSelectedPOI(CString& implement, CString& name) const;
  // Makes an offered pair the selection (what a picker does with the operator's choice); false
  // when the index names no pair.
  bool SelectPOI(std::size_t index);
  const std::vector<Choice>& POIs() const { return m_choices; }

private:
  std::vector<Choice> m_choices;
  Choice m_selected;
};
