/*
 * Checks the array, list and map containers and their typed pointer wrappers by changing them and
 * comparing the whole content or single elements. Helpers copy a container into a standard vector
 * so that order and size are compared in one step. Lists and maps are walked with a POSITION that
 * the container moves on and sets to null at the end. Misuse such as a bad index or a null
 * POSITION is expected to end the process with a message, which the death tests match.
 */
#include "platform/base/Collections.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

template <class T, class A> std::vector<T> Items(const CArray<T, A>& array)
{
  return std::vector<T>(array.GetData(), array.GetData() + array.GetSize());
}

// GetNext returns the element at pos and moves pos on, to null after the last one; an empty list
// starts with null and skips the loop.
template <class T, class A> std::vector<T> Items(const CList<T, A>& list)
{
  std::vector<T> out;
  for (POSITION pos = list.GetHeadPosition(); pos;)
    out.push_back(list.GetNext(pos));
  return out;
}

std::vector<std::wstring> Texts(const CStringArray& array)
{
  std::vector<std::wstring> out;
  for (const CString& s : array)
    out.push_back(s.ToStdString());
  return out;
}

} // namespace

TEST(CArray, SetSizeGrowsWithZeroedElements)
{
  CArray<int, int> a;
  a.SetSize(3);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 0, 0}));
  a[1] = 5;
  // The second argument does not add to the size: the array ends with 5 elements, and the value 5
  // written at index 1 survives the growth.
  a.SetSize(5, 10);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 5, 0, 0, 0}));
  a.SetSize(2);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 5}));
  EXPECT_EQ(a.GetUpperBound(), 1);
  a.SetSize(0);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CArray, AddInsertRemoveKeepOrder)
{
  CArray<int, int> a;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(a.Add(i * 10), i);
  a.InsertAt(2, 99, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 10, 99, 99, 20, 30, 40}));
  a.RemoveAt(1, 3);
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20, 30, 40}));
  // Inserting past the end grows the array with zeroed elements in between.
  a.InsertAt(6, 7);
  // The array had four elements, so the insert at 6 fills indexes 4 and 5 with zeros and makes the
  // size 7.
  EXPECT_EQ(Items(a), (std::vector<int>{0, 20, 30, 40, 0, 0, 7}));
  a.SetAtGrow(8, 1);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[7], 0);
  EXPECT_EQ(a[8], 1);

  CArray<int, int> b;
  b.Add(-1);
  b.Add(-2);
  // Inserts both elements of the other array in order, which moves 20 from index 1 to 3 and makes
  // the size 11.
  a.InsertAt(1, &b);
  EXPECT_EQ(a.GetAt(1), -1);
  EXPECT_EQ(a.GetAt(2), -2);
  EXPECT_EQ(a.GetAt(3), 20);
  // Append returns the index of the first element it added, which is the size before the call.
  EXPECT_EQ(a.Append(b), 11);
  EXPECT_EQ(a.GetSize(), 13);
  a.FreeExtra();
  EXPECT_EQ(a.GetAt(12), -2);
  a.RemoveAll();
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(CArray, AddingItsOwnElementsIsSafe)
{
  CStringArray a;
  a.Add(L"first");
  // The argument refers to an element inside the array itself. Growth can move the storage, so the
  // value has to be secured before the old block goes; otherwise the new element would be made
  // from freed memory.
  for (int i = 0; i < 100; ++i)
    a.Add(a[0]);
  EXPECT_EQ(a.GetSize(), 101);
  EXPECT_STREQ(a[100].GetString(), L"first");
  a.InsertAt(0, a[50], 3);
  EXPECT_STREQ(a[2].GetString(), L"first");

  CStringArray small;
  small.Add(L"x");
  small.Add(L"y");
  small.Append(small);
  EXPECT_EQ(Texts(small), (std::vector<std::wstring>{L"x", L"y", L"x", L"y"}));
  CStringArray copy;
  copy.Copy(small);
  // Four elements go into the middle of the same four, so the source shifts while it is being
  // copied. Index 1 must hold x, the first element as it stood before the call.
  copy.InsertAt(1, &copy);
  EXPECT_EQ(copy.GetSize(), 8);
  EXPECT_STREQ(copy[1].GetString(), L"x");
}

TEST(CArray, RecordsPassedByNonConstReference)
{
  struct Item {
    int id;
    CString text;
  };
  // With Item& as the argument type, Add and InsertAt take a modifiable object and no temporary,
  // hence the named records.
  CArray<Item, Item&> items;
  Item first{1, L"one"};
  items.Add(first);
  Item second{2, L"two"};
  items.InsertAt(0, second);
  CArray<Item, Item&> more;
  more.Copy(items);
  // Both arrays hold the ids 2, 1; inserting one at index 1 of the other gives 2, 2, 1, 1.
  items.InsertAt(1, &more);
  ASSERT_EQ(items.GetSize(), 4);
  EXPECT_EQ(items[0].id, 2);
  EXPECT_EQ(items[1].id, 2);
  EXPECT_STREQ(items[2].text.GetString(), L"one");
  EXPECT_EQ(items[3].id, 1);
  items.SetAt(3, second);
  EXPECT_EQ(items.GetAt(3).id, 2);
}

TEST(CArray, TypedPointerArrayCastsItsElements)
{
  int values[3] = {1, 2, 3};
  CTypedPtrArray<CPtrArray, int*> a;
  for (int& v : values)
    a.Add(&v);
  EXPECT_EQ(*a.GetAt(1), 2);
  *a[2] = 30;
  EXPECT_EQ(values[2], 30);
  // The subscript yields a slot that can be assigned, so this changes the stored pointer and
  // leaves values[0] as it was.
  a[0] = &values[2];
  EXPECT_EQ(*a.GetAt(0), 30);
  CDWordArray dwords;
  dwords.Add(0xFFFFFFFFu);
  EXPECT_EQ(dwords[0], 0xFFFFFFFFu);
}

TEST(CArrayDeathTest, OutOfRangeAccessEndsTheProcess)
{
  CArray<int, int> a;
  a.Add(1);
  // EXPECT_DEATH runs its statement in a child process, so the array here keeps its one element
  // throughout. Index 1 equals the size and is already out of range.
  EXPECT_DEATH(a.GetAt(1), "index out of range");
  EXPECT_DEATH(a[-1], "index out of range");
  EXPECT_DEATH(a.RemoveAt(0, 2), "out of range");
  // Unlike SetAtGrow, SetAt does not extend the array.
  EXPECT_DEATH(a.SetAt(5, 1), "index out of range");
}

TEST(CList, PositionsStayValidAcrossInsertsAndRemovals)
{
  CStringList list;
  const POSITION a = list.AddTail(L"a");
  const POSITION b = list.AddTail(L"b");
  const POSITION c = list.AddTail(L"c");
  list.AddHead(L"head");
  list.InsertBefore(b, L"before-b");
  list.InsertAfter(b, L"after-b");
  list.RemoveAt(a);
  EXPECT_STREQ(list.GetAt(b).GetString(), L"b");
  EXPECT_STREQ(list.GetAt(c).GetString(), L"c");
  std::vector<std::wstring> items;
  for (const CString& s : Items(list))
    items.push_back(s.ToStdString());
  EXPECT_EQ(items, (std::vector<std::wstring>{L"head", L"before-b", L"b", L"after-b", L"c"}));

  // GetPrev returns the element and then steps back, so after c and after-b the position is that
  // of b, which SetAt overwrites in place.
  POSITION pos = list.GetTailPosition();
  EXPECT_STREQ(list.GetPrev(pos).GetString(), L"c");
  EXPECT_STREQ(list.GetPrev(pos).GetString(), L"after-b");
  list.SetAt(pos, L"B");
  EXPECT_STREQ(list.GetAt(b).GetString(), L"B");
  EXPECT_EQ(list.GetCount(), 5);
}

TEST(CList, FindAndEnds)
{
  CList<int, int> list;
  for (int v : {1, 2, 3, 2, 1})
    list.AddTail(v);
  const POSITION first = list.Find(2);
  ASSERT_NE(first, nullptr);
  // The search begins after the given position; starting at it would find the same 2 again.
  const POSITION second = list.Find(2, first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(list.Find(2, second), nullptr);
  EXPECT_EQ(list.Find(9), nullptr);
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), 3);
  EXPECT_EQ(list.FindIndex(5), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.RemoveHead(), 1);
  EXPECT_EQ(list.RemoveTail(), 1);
  EXPECT_EQ(list.GetHead(), 2);
  EXPECT_EQ(list.GetTail(), 2);

  CList<int, int> other;
  other.AddTail(7);
  other.AddTail(8);
  list.AddHead(&other);
  // Appending the list to itself must stop at the tail it had before the call, or the walk would
  // chase its own new elements. Five elements become ten.
  list.AddTail(&list);
  EXPECT_EQ(Items(list), (std::vector<int>{7, 8, 2, 3, 2, 7, 8, 2, 3, 2}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CListDeathTest, EmptyOrNullPositionEndsTheProcess)
{
  CList<int, int> list;
  EXPECT_DEATH(list.GetHead(), "empty list");
  POSITION pos = nullptr;
  EXPECT_DEATH(list.GetNext(pos), "null POSITION");
}

TEST(CMap, IterationCoversEveryKeyOnce)
{
  CMap<int, int, int, int> map;
  for (int i = 0; i < 1000; ++i)
    map[i * 7] = i;
  EXPECT_EQ(map.GetCount(), 1000);
  std::map<int, int> seen;
  POSITION pos = map.GetStartPosition();
  while (pos) {
    int key = 0;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, value * 7);
    // Counting by key catches a key returned twice, and the size check below catches one left out.
    ++seen[key];
  }
  EXPECT_EQ(seen.size(), 1000u);
  for (const auto& [key, count] : seen)
    EXPECT_EQ(count, 1) << key;

  // Removing the key just returned keeps the iteration whole.
  int visited = 0;
  pos = map.GetStartPosition();
  while (pos) {
    int key = 0;
    int value = 0;
    map.GetNextAssoc(pos, key, value);
    // GetNextAssoc has already moved pos to the next entry, so removing the current key does not
    // take away the entry pos refers to.
    EXPECT_TRUE(map.RemoveKey(key));
    ++visited;
  }
  EXPECT_EQ(visited, 1000);
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(CMap, LookupSetAtAndRemove)
{
  CMapStringToString map;
  map.SetAt(L"Key", L"one");
  map[L"other"] = L"two";
  CString value(L"unchanged");
  EXPECT_FALSE(map.Lookup(L"key", value)); // keys are case-sensitive
  EXPECT_STREQ(value.GetString(), L"unchanged");
  EXPECT_TRUE(map.Lookup(L"Key", value));
  EXPECT_STREQ(value.GetString(), L"one");
  const CString key(L"other");
  EXPECT_TRUE(map.Lookup(key, value));
  EXPECT_STREQ(value.GetString(), L"two");
  ASSERT_NE(map.PLookup(L"Key"), nullptr);
  EXPECT_STREQ(map.PLookup(L"Key")->value.GetString(), L"one");
  EXPECT_EQ(map.PLookup(L"none"), nullptr);
  EXPECT_FALSE(map.RemoveKey(L"none"));
  EXPECT_TRUE(map.RemoveKey(L"Key"));
  EXPECT_EQ(map.GetCount(), 1);

  CMap<CString, const CString&, int, int> counts;
  // The subscript creates a missing entry with value 0, so the sum is 0 + 2 + 3. The two keys are
  // separate CString objects and must match by text.
  counts[CString(L"a")] += 2;
  counts[CString(L"a")] += 3;
  int count = 0;
  EXPECT_TRUE(counts.Lookup(CString(L"a"), count));
  EXPECT_EQ(count, 5);
  counts.RemoveAll();
  EXPECT_EQ(counts.GetSize(), 0);
  counts.InitHashTable(101);
  EXPECT_EQ(counts.GetHashTableSize(), 101u);
}

TEST(CMap, StringKeysHashTheirTextWhateverTheType)
{
  const wchar_t text[] = L"same";
  // Equal text at different addresses must hash alike, or a lookup by literal would miss an entry
  // stored under a CString.
  EXPECT_EQ(HashKey<LPCTSTR>(text), HashKey<const CString&>(CString(L"same")));
  EXPECT_EQ(HashKey<LPCSTR>("same"), HashKey<CStringA>(CStringA("same")));
  EXPECT_NE(HashKey<LPCTSTR>(L"same"), HashKey<LPCTSTR>(L"Same"));
}

TEST(CMap, TypedPointerMapAndPointerMaps)
{
  int a = 1;
  int b = 2;
  CTypedPtrMap<CMapStringToPtr, CString, int*> map;
  map.SetAt(L"a", &a);
  map[L"b"] = &b;
  int* found = nullptr;
  EXPECT_TRUE(map.Lookup(L"b", found));
  EXPECT_EQ(found, &b);
  POSITION pos = map.GetStartPosition();
  int total = 0;
  while (pos) {
    CString key;
    int* value = nullptr;
    map.GetNextAssoc(pos, key, value);
    // The sum, 1 + 2, does not depend on the order in which the map returns its entries.
    total += *value;
  }
  EXPECT_EQ(total, 3);

  CMapPtrToPtr pointers;
  pointers[&a] = &b;
  void* target = nullptr;
  EXPECT_TRUE(pointers.Lookup(&a, target));
  EXPECT_EQ(target, &b);
  EXPECT_FALSE(pointers.Lookup(&b, target));
}
