// The site client's own view of a site list: the list class with its editing operations (add,
// update, delete, versions) opened to the behaviour that keeps the working and public copies.
// Host programs see only the list class itself.
#pragma once

#include "vesk/data/SiteList.h"

namespace qelv_vesk {

template <class List> class CEditableList : public List {
public:
  CEditableList() = default;
  CEditableList(const CEditableList& other) : List() { Assign(other); }
  CEditableList& operator=(const CEditableList& other)
  {
    Assign(other);
    return *this;
  }
  // Both versions and a copy of every entry of `other`.
  void Assign(const List& other)
  {
    if (&other != this)
      List::operator=(other);
  }
  // From a list of another kind (named lists only): versions, and each entry's id and name.
  template <class Other> void AssignFrom(const Other& other)
  {
    if (static_cast<const void*>(&other) != this)
      List::operator=(static_cast<const CVeskCollection&>(other));
  }
  using List::AddUpdate;
  using List::Delete;
  using List::DeleteAll;
  using List::SetServerVersion;
  using List::SetVersion;
};

} // namespace qelv_vesk
