// The outside utility library's growable array of values or pointers. Pointers are held, never
// owned: whoever fills an array of pointers releases what they point to.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace qelv_templ {

template <class T> class CQelvArray {
public:
  int GetSize() const noexcept { return static_cast<int>(m_items.size()); }
  int GetCount() const noexcept { return GetSize(); }
  bool IsEmpty() const noexcept { return m_items.empty(); }
  // The index of the new element.
  int Add(const T& value)
  {
    m_items.push_back(value);
    return GetSize() - 1;
  }
  T& operator[](int index) { return m_items.at(static_cast<std::size_t>(index)); }
  const T& operator[](int index) const { return m_items.at(static_cast<std::size_t>(index)); }
  T& GetAt(int index) { return (*this)[index]; }
  const T& GetAt(int index) const { return (*this)[index]; }
  void SetAt(int index, const T& value) { (*this)[index] = value; }
  // Inserts `count` copies before `index` (appends at or beyond the end).
  void InsertAt(int index, const T& value, int count = 1)
  {
    if (count <= 0)
      return;
    std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(count), value);
  }
  // Removes `count` elements from `index`; indexes outside the array change nothing.
  void RemoveAt(int index, int count = 1)
  {
    if (index < 0 || count <= 0 || static_cast<std::size_t>(index) >= m_items.size())
      return;
    std::size_t end = std::min(m_items.size(), static_cast<std::size_t>(index) + static_cast<std::size_t>(count));
    m_items.erase(m_items.begin() + index, m_items.begin() + static_cast<std::ptrdiff_t>(end));
  }
  void RemoveAll() noexcept { m_items.clear(); }
  // Room for `count` elements without growing again; the size stays.
  void Reserve(int count)
  {
    if (count > 0)
      m_items.reserve(static_cast<std::size_t>(count));
  }
  T* GetData() noexcept { return m_items.data(); }
  const T* GetData() const noexcept { return m_items.data(); }
  auto begin() noexcept { return m_items.begin(); }
  auto end() noexcept { return m_items.end(); }
  auto begin() const noexcept { return m_items.begin(); }
  auto end() const noexcept { return m_items.end(); }

private:
  std::vector<T> m_items;
};

} // namespace qelv_templ
