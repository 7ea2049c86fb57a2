// The framework's collection templates: CArray, CList and CMap, and the ready-made
// collections built on them (CStringArray, CStringList, CPtrArray, CPtrList, CDWordArray,
// CWordArray, CByteArray, CUIntArray, CMapStringToPtr, CMapStringToString, CMapPtrToPtr,
// CMapWordToPtr, CMapPtrToWord) with the typed-pointer wrappers.
//
// Semantics are the framework's: SetSize with a grow-by, SetAtGrow growing the array,
// InsertAt past the end growing it, POSITION values that stay valid while other elements
// are added or removed, map iteration over every key once in bucket order.
//
// Differences that mend faults of the original, none of them visible to correct code:
//  - an index or POSITION that is out of range (GetAt, operator[], ElementAt, SetAt,
//    RemoveAt, GetHead of an empty list...) ends the process with a message on stderr instead
//    of reading or writing outside the collection;
//  - Add/SetAtGrow/InsertAt copy the new element before the array grows, so adding an
//    element of the same array (`a.Add(a[0])`) is safe; Append of an array to itself works;
//  - elements are moved with their move constructor when the array grows, not bitwise;
//  - maps grow their hash table as they fill, so large maps stay fast.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

struct __POSITION {};
using POSITION = __POSITION*;
#ifndef BEFORE_START_POSITION
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))
#endif

namespace platform {

[[noreturn]] inline void CollectionFault(const char* what)
{
  std::fprintf(stderr, "fatal: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The framework's string hash.
template <class Ch> UINT HashText(const Ch* text)
{
  UINT hash = 0;
  for (; text && *text; ++text)
    hash = (hash << 5) + hash + static_cast<UINT>(static_cast<std::make_unsigned_t<Ch>>(*text));
  return hash;
}

} // namespace platform

// Hash of a map key. Strings (CString, CStringA and text pointers) hash their text; other
// pointers their address; integers their value. Another key type uses std::hash, or an
// explicit specialisation `template <> UINT HashKey<MyKey>(MyKey key)` as in the framework.
template <class ARG_KEY> inline UINT HashKey(ARG_KEY key)
{
  using K = std::remove_cvref_t<ARG_KEY>;
  if constexpr (platform::IsStringObject<K>::value) {
    return platform::HashText(key.GetString());
  } else if constexpr (std::is_pointer_v<K> &&
                       (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<K>>, char> ||
                        std::is_same_v<std::remove_cv_t<std::remove_pointer_t<K>>, wchar_t>)) {
    return platform::HashText(key);
  } else if constexpr (std::is_pointer_v<K>) {
    const auto v = reinterpret_cast<std::uintptr_t>(key) >> 4;
    return static_cast<UINT>(v ^ (v >> 32));
  } else if constexpr (std::is_enum_v<K>) {
    return static_cast<UINT>(static_cast<std::uint64_t>(key));
  } else if constexpr (std::is_integral_v<K>) {
    const auto v = static_cast<std::uint64_t>(key);
    return static_cast<UINT>(v ^ (v >> 32));
  } else {
    return static_cast<UINT>(std::hash<K>()(key));
  }
}

// Element equality used by CList::Find and map look-ups.
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2)
{
  return *element1 == *element2 ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// CArray
// ---------------------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray {
public:
  using BASE_TYPE = TYPE;
  using BASE_ARG_TYPE = ARG_TYPE;

  CArray() = default;
  CArray(const CArray& other) { Copy(other); }
  CArray(CArray&& other) noexcept { Swap(other); }
  CArray& operator=(const CArray& other)
  {
    Copy(other);
    return *this;
  }
  CArray& operator=(CArray&& other) noexcept
  {
    if (this != &other) {
      RemoveAll();
      Swap(other);
    }
    return *this;
  }
  ~CArray() { RemoveAll(); }

  INT_PTR GetSize() const noexcept { return m_nSize; }
  INT_PTR GetCount() const noexcept { return m_nSize; }
  BOOL IsEmpty() const noexcept { return m_nSize == 0; }
  INT_PTR GetUpperBound() const noexcept { return m_nSize - 1; }

  // New elements are value-initialised (zero for numbers and pointers). nGrowBy -1 keeps the
  // current grow-by; 0 lets the array choose (size / 8 within 4..1024).
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
  {
    if (nNewSize < 0)
      platform::CollectionFault("CArray::SetSize with a negative size");
    if (nGrowBy >= 0)
      m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
      Destroy(0, m_nSize);
      m_nSize = 0;
      Reallocate(0);
      return;
    }
    if (nNewSize > m_nMaxSize) {
      INT_PTR grow = m_nGrowBy;
      if (grow == 0)
        grow = std::clamp<INT_PTR>(m_nSize / 8, 4, 1024);
      Reallocate(m_pData == nullptr ? std::max(nNewSize, m_nGrowBy) : std::max(nNewSize, m_nMaxSize + grow));
    }
    for (INT_PTR i = m_nSize; i < nNewSize; ++i)
      ::new (static_cast<void*>(m_pData + i)) TYPE();
    Destroy(nNewSize, m_nSize);
    m_nSize = nNewSize;
  }

  void FreeExtra()
  {
    if (m_nSize != m_nMaxSize)
      Reallocate(m_nSize);
  }
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  const TYPE* GetData() const noexcept { return m_pData; }
  TYPE* GetData() noexcept { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
  {
    if (nIndex < 0)
      platform::CollectionFault("CArray::SetAtGrow with a negative index");
    TYPE value(newElement);
    if (nIndex >= m_nSize)
      SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(value);
  }

  INT_PTR Add(ARG_TYPE newElement)
  {
    const INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return nIndex;
  }

  // Returns the index of the first appended element.
  INT_PTR Append(const CArray& src)
  {
    if (this == &src) {
      const CArray copy(src);
      return Append(copy);
    }
    const INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + src.m_nSize, -1);
    std::copy(src.m_pData, src.m_pData + src.m_nSize, m_pData + nOldSize);
    return nOldSize;
  }

  void Copy(const CArray& src)
  {
    if (this == &src)
      return;
    SetSize(src.m_nSize, -1);
    std::copy(src.m_pData, src.m_pData + src.m_nSize, m_pData);
  }

  // Inserts nCount copies at nIndex; an index at or past the end grows the array.
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
  {
    const TYPE value(newElement);
    InsertCopies(nIndex, value, nCount);
  }

  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
  {
    if (!pNewArray || nStartIndex < 0)
      platform::CollectionFault("CArray::InsertAt with a null array or a negative index");
    if (pNewArray == this) {
      const CArray copy(*this);
      InsertAt(nStartIndex, &copy);
      return;
    }
    if (pNewArray->GetSize() == 0)
      return;
    InsertCopies(nStartIndex, pNewArray->m_pData[0], pNewArray->GetSize());
    for (INT_PTR i = 1; i < pNewArray->GetSize(); ++i)
      m_pData[nStartIndex + i] = pNewArray->m_pData[i];
  }

  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
  {
    if (nIndex < 0 || nCount < 0 || nIndex + nCount > m_nSize)
      platform::CollectionFault("CArray::RemoveAt out of range");
    std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
    Destroy(m_nSize - nCount, m_nSize);
    m_nSize -= nCount;
  }

  // Range-for support.
  TYPE* begin() noexcept { return m_pData; }
  TYPE* end() noexcept { return m_pData + m_nSize; }
  const TYPE* begin() const noexcept { return m_pData; }
  const TYPE* end() const noexcept { return m_pData + m_nSize; }

private:
  // `value` must not live in this array (callers copy it first).
  void InsertCopies(INT_PTR nIndex, const TYPE& value, INT_PTR nCount)
  {
    if (nIndex < 0 || nCount <= 0)
      platform::CollectionFault("CArray::InsertAt with a negative index or a count below 1");
    if (nIndex >= m_nSize) {
      SetSize(nIndex + nCount, -1);
    } else {
      const INT_PTR nOldSize = m_nSize;
      SetSize(m_nSize + nCount, -1);
      std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
    }
    std::fill(m_pData + nIndex, m_pData + nIndex + nCount, value);
  }

  INT_PTR Checked(INT_PTR nIndex) const
  {
    if (nIndex < 0 || nIndex >= m_nSize)
      platform::CollectionFault("CArray index out of range");
    return nIndex;
  }

  void Destroy(INT_PTR from, INT_PTR to)
  {
    for (INT_PTR i = from; i < to; ++i)
      m_pData[i].~TYPE();
  }

  // Moves the elements to storage for nNewMax elements (nNewMax >= m_nSize).
  void Reallocate(INT_PTR nNewMax)
  {
    std::allocator<TYPE> allocator;
    TYPE* data = nNewMax > 0 ? allocator.allocate(static_cast<std::size_t>(nNewMax)) : nullptr;
    for (INT_PTR i = 0; i < m_nSize; ++i) {
      ::new (static_cast<void*>(data + i)) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    if (m_pData)
      allocator.deallocate(m_pData, static_cast<std::size_t>(m_nMaxSize));
    m_pData = data;
    m_nMaxSize = nNewMax;
  }

  void Swap(CArray& other) noexcept
  {
    std::swap(m_pData, other.m_pData);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_nMaxSize, other.m_nMaxSize);
    std::swap(m_nGrowBy, other.m_nGrowBy);
  }

  TYPE* m_pData = nullptr;
  INT_PTR m_nSize = 0;
  INT_PTR m_nMaxSize = 0;
  INT_PTR m_nGrowBy = 0;
};

// ---------------------------------------------------------------------------------------------
// CList
// ---------------------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&> class CList {
public:
  using BASE_TYPE = TYPE;
  using BASE_ARG_TYPE = ARG_TYPE;

  explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  CList(const CList& other) { AddTail(&other); }
  CList& operator=(const CList& other)
  {
    if (this != &other) {
      RemoveAll();
      AddTail(&other);
    }
    return *this;
  }
  ~CList() { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_nCount; }
  INT_PTR GetSize() const noexcept { return m_nCount; }
  BOOL IsEmpty() const noexcept { return m_nCount == 0; }

  TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
  TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

  TYPE RemoveHead()
  {
    Node* node = NonEmpty(m_pNodeHead);
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }
  TYPE RemoveTail()
  {
    Node* node = NonEmpty(m_pNodeTail);
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(nullptr, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(nullptr, newElement); }
  void AddHead(const CList* pNewList)
  {
    if (!pNewList)
      return;
    const CList copy(*pNewList);
    for (Node* n = copy.m_pNodeTail; n; n = n->pPrev)
      AddHead(n->data);
  }
  void AddTail(const CList* pNewList)
  {
    if (!pNewList)
      return;
    const CList* source = pNewList;
    CList copy;
    if (pNewList == this) {
      for (Node* n = m_pNodeHead; n; n = n->pNext)
        copy.AddTail(n->data);
      source = &copy;
    }
    for (Node* n = source->m_pNodeHead; n; n = n->pNext)
      AddTail(n->data);
  }

  void RemoveAll()
  {
    Node* node = m_pNodeHead;
    while (node) {
      Node* next = node->pNext;
      delete node;
      node = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const noexcept { return ToPosition(m_pNodeHead); }
  POSITION GetTailPosition() const noexcept { return ToPosition(m_pNodeTail); }

  // Returns the element at rPosition and moves rPosition to the next one (null at the end).
  TYPE& GetNext(POSITION& rPosition)
  {
    Node* node = At(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const
  {
    Node* node = At(rPosition);
    rPosition = ToPosition(node->pNext);
    return node->data;
  }
  TYPE& GetPrev(POSITION& rPosition)
  {
    Node* node = At(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const
  {
    Node* node = At(rPosition);
    rPosition = ToPosition(node->pPrev);
    return node->data;
  }

  TYPE& GetAt(POSITION position) { return At(position)->data; }
  const TYPE& GetAt(POSITION position) const { return At(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { At(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(At(position)); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
  {
    Node* next = position ? At(position) : m_pNodeHead;
    Node* node = new Node{next ? next->pPrev : nullptr, next, TYPE(newElement)};
    Link(node);
    return ToPosition(node);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
  {
    Node* prev = position ? At(position) : m_pNodeTail;
    Node* node = new Node{prev, prev ? prev->pNext : nullptr, TYPE(newElement)};
    Link(node);
    return ToPosition(node);
  }

  // The first element equal to searchValue after startAfter (from the head when null).
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
  {
    Node* node = startAfter ? At(startAfter)->pNext : m_pNodeHead;
    for (; node; node = node->pNext)
      if (CompareElements<TYPE>(&node->data, &searchValue))
        return ToPosition(node);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const
  {
    if (nIndex < 0 || nIndex >= m_nCount)
      return nullptr;
    Node* node = m_pNodeHead;
    while (nIndex-- > 0)
      node = node->pNext;
    return ToPosition(node);
  }

private:
  struct Node {
    Node* pPrev;
    Node* pNext;
    TYPE data;
  };

  static POSITION ToPosition(Node* node) noexcept { return reinterpret_cast<POSITION>(node); }
  static Node* At(POSITION position)
  {
    if (!position || position == BEFORE_START_POSITION)
      platform::CollectionFault("CList used with a null POSITION");
    return reinterpret_cast<Node*>(position);
  }
  static Node* NonEmpty(Node* node)
  {
    if (!node)
      platform::CollectionFault("CList head or tail of an empty list");
    return node;
  }

  // Links a node whose pPrev/pNext are set to its neighbours.
  void Link(Node* node)
  {
    if (node->pPrev)
      node->pPrev->pNext = node;
    else
      m_pNodeHead = node;
    if (node->pNext)
      node->pNext->pPrev = node;
    else
      m_pNodeTail = node;
    ++m_nCount;
  }
  void Unlink(Node* node)
  {
    if (node->pPrev)
      node->pPrev->pNext = node->pNext;
    else
      m_pNodeHead = node->pNext;
    if (node->pNext)
      node->pNext->pPrev = node->pPrev;
    else
      m_pNodeTail = node->pPrev;
    delete node;
    --m_nCount;
  }

  Node* m_pNodeHead = nullptr;
  Node* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
};

// ---------------------------------------------------------------------------------------------
// CMap
// ---------------------------------------------------------------------------------------------
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap {
public:
  using BASE_KEY = KEY;
  using BASE_ARG_KEY = ARG_KEY;
  using BASE_VALUE = VALUE;
  using BASE_ARG_VALUE = ARG_VALUE;

  class CPair {
  public:
    const KEY key;
    VALUE value;

  protected:
    explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
  };

  explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  CMap(const CMap& other) { CopyFrom(other); }
  CMap& operator=(const CMap& other)
  {
    if (this != &other) {
      RemoveAll();
      CopyFrom(other);
    }
    return *this;
  }
  ~CMap() { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_nCount; }
  INT_PTR GetSize() const noexcept { return m_nCount; }
  BOOL IsEmpty() const noexcept { return m_nCount == 0; }

  BOOL Lookup(ARG_KEY key, VALUE& rValue) const
  {
    const Assoc* assoc = Find(key);
    if (!assoc)
      return FALSE;
    rValue = assoc->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const { return Find(key); }
  CPair* PLookup(ARG_KEY key) { return Find(key); }

  // The value for key, added (value-initialised) when missing.
  VALUE& operator[](ARG_KEY key)
  {
    if (Assoc* assoc = Find(key))
      return assoc->value;
    const UINT hash = HashKey<ARG_KEY>(key);
    if (!m_pHashTable)
      InitHashTable(m_nHashTableSize, TRUE);
    else if (static_cast<UINT>(m_nCount) >= m_nHashTableSize * 2)
      Rehash(m_nHashTableSize * 2 + 1);
    Assoc* assoc = new Assoc(key);
    assoc->nHashValue = hash;
    Assoc*& bucket = m_pHashTable[hash % m_nHashTableSize];
    assoc->pNext = bucket;
    bucket = assoc;
    ++m_nCount;
    return assoc->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

  BOOL RemoveKey(ARG_KEY key)
  {
    if (!m_pHashTable)
      return FALSE;
    const UINT hash = HashKey<ARG_KEY>(key);
    for (Assoc** link = &m_pHashTable[hash % m_nHashTableSize]; *link; link = &(*link)->pNext) {
      Assoc* assoc = *link;
      if (assoc->nHashValue == hash && CompareElements(&assoc->key, &key)) {
        *link = assoc->pNext;
        delete assoc;
        --m_nCount;
        return TRUE;
      }
    }
    return FALSE;
  }

  void RemoveAll()
  {
    if (m_pHashTable) {
      for (UINT b = 0; b < m_nHashTableSize; ++b) {
        for (Assoc* assoc = m_pHashTable[b]; assoc;) {
          Assoc* next = assoc->pNext;
          delete assoc;
          assoc = next;
        }
      }
      delete[] m_pHashTable;
      m_pHashTable = nullptr;
    }
    m_nCount = 0;
  }

  // Iteration: every key once; removing the key just returned is allowed.
  POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(First()); }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
  {
    if (!rNextPosition || rNextPosition == BEFORE_START_POSITION)
      platform::CollectionFault("CMap::GetNextAssoc with a null POSITION");
    const Assoc* assoc = reinterpret_cast<const Assoc*>(rNextPosition);
    rKey = assoc->key;
    rValue = assoc->value;
    rNextPosition = reinterpret_cast<POSITION>(Next(assoc));
  }
  const CPair* PGetFirstAssoc() const { return First(); }
  CPair* PGetFirstAssoc() { return First(); }
  const CPair* PGetNextAssoc(const CPair* pAssoc) const { return Next(static_cast<const Assoc*>(pAssoc)); }
  CPair* PGetNextAssoc(const CPair* pAssoc) { return Next(static_cast<const Assoc*>(pAssoc)); }

  UINT GetHashTableSize() const noexcept { return m_nHashTableSize; }
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
  {
    hashSize = std::max<UINT>(hashSize, 1);
    if (m_pHashTable) {
      Rehash(hashSize);
      return;
    }
    m_nHashTableSize = hashSize;
    if (bAllocNow)
      m_pHashTable = new Assoc*[hashSize]();
  }

private:
  class Assoc : public CPair {
  public:
    explicit Assoc(ARG_KEY keyval) : CPair(keyval) {}
    Assoc* pNext = nullptr;
    UINT nHashValue = 0;
  };

  Assoc* Find(ARG_KEY key) const
  {
    if (!m_pHashTable)
      return nullptr;
    const UINT hash = HashKey<ARG_KEY>(key);
    for (Assoc* assoc = m_pHashTable[hash % m_nHashTableSize]; assoc; assoc = assoc->pNext)
      if (assoc->nHashValue == hash && CompareElements(&assoc->key, &key))
        return assoc;
    return nullptr;
  }

  Assoc* FirstFrom(UINT bucket) const
  {
    for (; m_pHashTable && bucket < m_nHashTableSize; ++bucket)
      if (m_pHashTable[bucket])
        return m_pHashTable[bucket];
    return nullptr;
  }
  Assoc* First() const { return FirstFrom(0); }
  Assoc* Next(const Assoc* assoc) const
  {
    return assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue % m_nHashTableSize + 1);
  }

  void Rehash(UINT newSize)
  {
    Assoc** table = new Assoc*[newSize]();
    for (UINT b = 0; m_pHashTable && b < m_nHashTableSize; ++b) {
      for (Assoc* assoc = m_pHashTable[b]; assoc;) {
        Assoc* next = assoc->pNext;
        Assoc*& bucket = table[assoc->nHashValue % newSize];
        assoc->pNext = bucket;
        bucket = assoc;
        assoc = next;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = table;
    m_nHashTableSize = newSize;
  }

  void CopyFrom(const CMap& other)
  {
    m_nHashTableSize = other.m_nHashTableSize;
    for (const Assoc* a = other.First(); a; a = other.Next(a))
      (*this)[a->key] = a->value;
  }

  Assoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Ready-made collections
// ---------------------------------------------------------------------------------------------
class CStringArray : public CArray<CString, const CString&> {};
class CStringList : public CList<CString, const CString&> {
public:
  using CList::CList;
};
class CPtrArray : public CArray<void*, void*> {};
class CPtrList : public CList<void*, void*> {
public:
  using CList::CList;
};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CUIntArray : public CArray<UINT, UINT> {};

class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
public:
  using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
public:
  using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
public:
  using CMap::CMap;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
public:
  using CMap::CMap;
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
public:
  using CMap::CMap;
};

// ---------------------------------------------------------------------------------------------
// Typed pointer wrappers
// ---------------------------------------------------------------------------------------------
template <class BASE_CLASS, class TYPE> class CTypedPtrArray : public BASE_CLASS {
  using Base = BASE_CLASS;

public:
  TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(Base::GetAt(nIndex)); }
  TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(Base::ElementAt(nIndex)); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { Base::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { Base::SetAtGrow(nIndex, newElement); }
  INT_PTR Add(TYPE newElement) { return Base::Add(newElement); }
  INT_PTR Append(const CTypedPtrArray& src) { return Base::Append(src); }
  void Copy(const CTypedPtrArray& src) { Base::Copy(src); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
  {
    Base::InsertAt(nIndex, newElement, nCount);
  }
  void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { Base::InsertAt(nStartIndex, pNewArray); }
  TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
  TYPE* GetData() { return reinterpret_cast<TYPE*>(Base::GetData()); }
  const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(Base::GetData()); }
};

template <class BASE_CLASS, class TYPE> class CTypedPtrList : public BASE_CLASS {
  using Base = BASE_CLASS;

public:
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : Base(nBlockSize) {}
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(Base::GetHead()); }
  TYPE GetHead() const { return static_cast<TYPE>(Base::GetHead()); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(Base::GetTail()); }
  TYPE GetTail() const { return static_cast<TYPE>(Base::GetTail()); }
  TYPE RemoveHead() { return static_cast<TYPE>(Base::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(Base::RemoveTail()); }
  TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(Base::GetNext(rPosition)); }
  TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(Base::GetNext(rPosition)); }
  TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(Base::GetPrev(rPosition)); }
  TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(Base::GetPrev(rPosition)); }
  TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(Base::GetAt(position)); }
  TYPE GetAt(POSITION position) const { return static_cast<TYPE>(Base::GetAt(position)); }
  void SetAt(POSITION pos, TYPE newElement) { Base::SetAt(pos, newElement); }
  POSITION AddHead(TYPE newElement) { return Base::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return Base::AddTail(newElement); }
  void AddHead(CTypedPtrList* pNewList) { Base::AddHead(pNewList); }
  void AddTail(CTypedPtrList* pNewList) { Base::AddTail(pNewList); }
};

template <class BASE_CLASS, class KEY, class VALUE> class CTypedPtrMap : public BASE_CLASS {
  using Base = BASE_CLASS;

public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : Base(nBlockSize) {}
  BOOL Lookup(typename Base::BASE_ARG_KEY key, VALUE& rValue) const
  {
    typename Base::BASE_VALUE value{};
    if (!Base::Lookup(key, value))
      return FALSE;
    rValue = static_cast<VALUE>(value);
    return TRUE;
  }
  VALUE& operator[](typename Base::BASE_ARG_KEY key)
  {
    return reinterpret_cast<VALUE&>(Base::operator[](key));
  }
  void SetAt(KEY key, VALUE newValue) { Base::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return Base::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
  {
    typename Base::BASE_KEY key{};
    typename Base::BASE_VALUE value{};
    Base::GetNextAssoc(rPosition, key, value);
    rKey = static_cast<KEY>(key);
    rValue = static_cast<VALUE>(value);
  }
};
