// The loaders made from one data type, by field name, in a table of their own for each value type
// a port reads or writes, so that a field is found by its name alone: no key is built, no type is
// tested and nothing is allocated when it is read again. A field resolved to no loader (one the
// data type lacks) is kept as such.
//
// Any number of threads find fields without a lock while one thread at a time (its owner's lock
// decides which) keeps new ones: a kept entry is written whole before it is counted, and is
// neither moved nor dropped until Clear or the end of the cache. Clear runs while nobody finds.
#pragma once

#include "runtime_client/DataFieldLoader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace McLib {

class FieldLoaderCache {
public:
  // The loader kept for `field`: `resolved` says whether the field was kept yet (a kept null is a
  // missing field).
  template <class T> const IDataFieldLoader<T>* Find(std::string_view field, bool& resolved) const
  {
    return std::get<Table<T>>(m_tables).Find(field, resolved);
  }
  // Keeps `loader` (null: the field is missing) as the one of `field`, which Find did not find,
  // and returns it.
  template <class T>
  const IDataFieldLoader<T>* Keep(std::string_view field, std::unique_ptr<IDataFieldLoader<T>> loader)
  {
    return std::get<Table<T>>(m_tables).Keep(field, std::move(loader));
  }
  void Clear()
  {
    std::apply([](auto&... table) { (table.Clear(), ...); }, m_tables);
  }

private:
  // Entries in blocks of a fixed size, each block linked to the next once it is full.
  template <class T> class Table {
    struct Entry {
      std::string Name;
      std::unique_ptr<IDataFieldLoader<T>> Loader;
    };
    struct Block {
      std::array<Entry, 8> Entries;
      std::atomic<std::size_t> Count{0};
      std::unique_ptr<Block> Next;
      std::atomic<Block*> NextSeen{nullptr};
    };

  public:
    const IDataFieldLoader<T>* Find(std::string_view field, bool& resolved) const
    {
      for (const Block* b = m_first.load(std::memory_order_acquire); b;
           b = b->NextSeen.load(std::memory_order_acquire)) {
        const std::size_t n = b->Count.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < n; ++i)
          if (SameName(b->Entries[i].Name, field)) {
            resolved = true;
            return b->Entries[i].Loader.get();
          }
      }
      resolved = false;
      return nullptr;
    }
    const IDataFieldLoader<T>* Keep(std::string_view field, std::unique_ptr<IDataFieldLoader<T>> loader)
    {
      if (!m_last || m_last->Count.load(std::memory_order_relaxed) == m_last->Entries.size())
        AddBlock();
      const std::size_t n = m_last->Count.load(std::memory_order_relaxed);
      Entry& entry = m_last->Entries[n];
      entry.Name = field;
      entry.Loader = std::move(loader);
      m_last->Count.store(n + 1, std::memory_order_release);
      return entry.Loader.get();
    }
    void Clear()
    {
      m_first.store(nullptr, std::memory_order_relaxed);
      m_last = nullptr;
      m_blocks.reset();
    }

  private:
    // Field names are short and mostly differ in their length or first letters: compared in
    // line, letter by letter, rather than through a call.
    static bool SameName(const std::string& kept, std::string_view field)
    {
      if (kept.size() != field.size())
        return false;
      const char* k = kept.data();
      for (std::size_t i = 0; i < field.size(); ++i)
        if (k[i] != field[i])
          return false;
      return true;
    }

    void AddBlock()
    {
      auto block = std::make_unique<Block>();
      Block* added = block.get();
      if (!m_last) {
        m_blocks = std::move(block);
        m_first.store(added, std::memory_order_release);
      } else {
        m_last->Next = std::move(block);
        m_last->NextSeen.store(added, std::memory_order_release);
      }
      m_last = added;
    }

    std::unique_ptr<Block> m_blocks;
    std::atomic<Block*> m_first{nullptr};
    Block* m_last = nullptr; // the keeper's alone
  };

  std::tuple<Table<bool>, Table<unsigned char>, Table<int>, Table<unsigned long long>, Table<float>,
             Table<double>>
      m_tables;
};

} // namespace McLib
