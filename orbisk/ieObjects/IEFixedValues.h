// Bounded access to the fixed value arrays that many interchange classes address by an
// enumeration of their own (a write outside the enumeration changes nothing and a read gives the
// type's zero) and to their lists of owned pointers (null for an index outside the list).
#pragma once

#include <cstddef>
#include <type_traits>

namespace IEFixedValues {

template <class E, std::size_t N> constexpr bool InRange(E index)
{
  const long long i = static_cast<long long>(index);
  return i >= 0 && i < static_cast<long long>(N);
}

template <class T, std::size_t N, class E> void Set(T (&values)[N], E index, const T& value)
{
  if (InRange<E, N>(index))
    values[static_cast<std::size_t>(index)] = value;
}

template <class T, std::size_t N, class E> T Get(const T (&values)[N], E index)
{
  return InRange<E, N>(index) ? values[static_cast<std::size_t>(index)] : T{};
}

// The element at `index`, or the first one (the start point of an element) for an index outside.
template <class T, std::size_t N, class E> const T& AtOrFirst(const T (&values)[N], E index)
{
  return InRange<E, N>(index) ? values[static_cast<std::size_t>(index)] : values[0];
}

// The entry at `index` of a list of pointers (anything with GetSize and operator[]), or null
// outside 0 to GetSize() - 1.
template <class List> auto EntryAt(const List& list, int index) -> std::remove_cvref_t<decltype(list[0])>
{
  return index >= 0 && index < list.GetSize() ? list[index] : nullptr;
}

} // namespace IEFixedValues
