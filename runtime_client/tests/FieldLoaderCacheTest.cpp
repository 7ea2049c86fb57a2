/*
 * Checks a cache of typed field loaders that are looked up by field name. Keep stores a loader, or
 * null for a field the layout lacks, and returns the pointer that later calls of Find must return
 * as well. The resolved flag separates a field known to be missing from a name that was never
 * kept. One test goes through many names and two value types on a single thread, the other looks
 * names up from two threads while entries are being added.
 */
#include "runtime_client/FieldLoaderCache.h"
#include "runtime_client/DataTypeSpec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using McLib::FieldLoaderCache;
using McLib::IDataFieldLoader;

namespace {

// A layout of `n` uint8 fields f0, f1, ... (field i at byte i).
McLib::DataTypeSpec Bytes(int n)
{
  std::string text = "[";
  for (int i = 0; i < n; ++i)
    text += (i ? ", " : "") + std::string(R"({"name": "f)") + std::to_string(i) + R"(", "type": "uint8"})";
  McLib::DataTypeSpec spec;
  spec.Load(text + "]");
  return spec;
}

} // namespace

TEST(FieldLoaderCache, EveryKeptFieldIsFoundAsKeptAcrossManyAndPerValueType)
{
  // With forty entries, pointers returned early must stay valid however the table grows for the
  // later ones.
  const McLib::DataTypeSpec spec = Bytes(40);
  FieldLoaderCache cache;
  std::vector<const IDataFieldLoader<int>*> kept;
  for (int i = 0; i < 40; ++i)
    kept.push_back(cache.Keep<int>("f" + std::to_string(i),
                                   McLib::CreateDataFieldLoader<int>(spec, "f" + std::to_string(i), 0)));
  // Null is a result worth keeping: it records that the field was looked for and is not there.
  EXPECT_EQ(cache.Keep<int>("missing", nullptr), nullptr);
  McLib::Record record(40);
  for (int i = 0; i < 40; ++i)
    record[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i + 100);
  for (int i = 0; i < 40; ++i) {
    bool resolved = false;
    const IDataFieldLoader<int>* found = cache.Find<int>("f" + std::to_string(i), resolved);
    ASSERT_TRUE(resolved) << i;
    EXPECT_EQ(found, kept[static_cast<std::size_t>(i)]);
    EXPECT_EQ(found->Get(record, 0), i + 100);
  }
  bool resolved = false;
  EXPECT_EQ(cache.Find<int>("missing", resolved), nullptr);
  EXPECT_TRUE(resolved) << "a missing field kept as such";
  // Names that share a prefix or a length with kept ones, and another value type's table.
  for (const char* name : {"f", "f40", "f1 ", "g1", ""}) {
    EXPECT_EQ(cache.Find<int>(name, resolved), nullptr);
    EXPECT_FALSE(resolved) << name;
  }
  EXPECT_EQ(cache.Find<double>("f1", resolved), nullptr);
  EXPECT_FALSE(resolved);
  // Clearing forgets what was resolved, so f1 is unknown until it is kept again.
  cache.Clear();
  EXPECT_EQ(cache.Find<int>("f1", resolved), nullptr);
  EXPECT_FALSE(resolved);
  cache.Keep<int>("f1", McLib::CreateDataFieldLoader<int>(spec, "f1", 0));
  EXPECT_EQ(cache.Find<int>("f1", resolved)->Get(record, 0), 101);
}

TEST(FieldLoaderCache, FindersOnOtherThreadsSeeOnlyWholeEntriesWhileOneKeeps)
{
  const McLib::DataTypeSpec spec = Bytes(64);
  McLib::Record record(64);
  for (int i = 0; i < 64; ++i)
    record[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  FieldLoaderCache cache;
  std::atomic<int> keptCount{0};
  std::atomic<int> wrong{0};
  const auto find = [&] {
    // The lookups run for as long as entries are being added. An unresolved name is fine at this
    // point; a resolved one must have its loader. Byte i holds the value i, so a wrong loader
    // shows by its value.
    while (keptCount.load() < 64)
      for (int i = 0; i < 64; ++i) {
        bool resolved = false;
        const IDataFieldLoader<int>* loader = cache.Find<int>("f" + std::to_string(i), resolved);
        if (resolved && (!loader || loader->Get(record, 0) != i))
          wrong.fetch_add(1);
      }
  };
  // The finders only call Find; Keep is called from this thread alone.
  std::thread a(find), b(find);
  for (int i = 0; i < 64; ++i) {
    cache.Keep<int>("f" + std::to_string(i),
                    McLib::CreateDataFieldLoader<int>(spec, "f" + std::to_string(i), 0));
    keptCount.store(i + 1);
  }
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}
