// Helpers for the owned pointers of the interchange classes: replacing the object held, copying
// a caller's object into the one held, and destroying every object of an owning array.
#pragma once

#include "platform/brastel/QelvArray.h"

#include <stdexcept>

// Destroys the object held unless it is the new one, then holds the new one (null allowed).
template <class T> void IEReplaceOwned(T*& held, T* object)
{
  if (held != object)
    delete held;
  held = object;
}

// A null source destroys the object held; otherwise the source is copied into the object held,
// which is made first when there is none. The caller keeps its source.
template <class T> void IECopyIntoOwned(T*& held, const T* source)
{
  if (!source) {
    delete held;
    held = nullptr;
  } else if (!held) {
    held = new T(*source);
  } else if (held != source) {
    *held = *source;
  }
}

// A new copy of the object, or null for none.
template <class T> T* IECopyOrNull(const T* source)
{
  return source ? new T(*source) : nullptr;
}

// Destroys every object of the array (null entries included, harmlessly) and empties it.
template <class T> void IEDeleteAll(qelv_templ::CQelvArray<T*>& items)
{
  for (T* item : items)
    delete item;
  items.RemoveAll();
}

// The element at the index of an owning array: null at or past the end, std::out_of_range for
// a negative index.
template <class T> T* IEElementOrNull(const qelv_templ::CQelvArray<T*>& items, int index)
{
  if (index < 0)
    throw std::out_of_range("negative index");
  return index < items.GetSize() ? items[index] : nullptr;
}

// The element at the index, null outside the array either way.
template <class T> T* IEElementInRange(const qelv_templ::CQelvArray<T*>& items, int index)
{
  return index >= 0 && index < items.GetSize() ? items[index] : nullptr;
}

// The element of a by-value array at the index; std::out_of_range outside it.
template <class T> const T& IEElementChecked(const qelv_templ::CQelvArray<T>& items, int index)
{
  if (index < 0 || index >= items.GetSize())
    throw std::out_of_range("index outside the list");
  return items[index];
}
