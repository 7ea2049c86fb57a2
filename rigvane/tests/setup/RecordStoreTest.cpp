// Writing a record back as the setup pages do, on a stand-in file that counts its calls: a record
// that modifies is only modified; one that does not is created after no removal, one removal or
// every removal; a removal that never stops answering success is cut off at the bound.
#include "rigvane/setup/RecordStore.h"

#include <gtest/gtest.h>

namespace {

using record_store::Replace;

struct Record {
  int key = 0;
};

// A file holding `held` records that match; `modifies` says whether ModifyRecord succeeds;
// `endless` makes every removal succeed.
struct FakeFile {
  int held = 0;
  bool modifies = false;
  bool endless = false;
  int removals = 0;
  int creations = 0;
  bool ModifyRecord(const Record&, int) const { return modifies; }
  bool RemoveRecord(const Record&, int index)
  {
    EXPECT_EQ(index, 0);
    if (!endless && held == 0)
      return false;
    ++removals;
    held = held > 0 ? held - 1 : 0;
    return true;
  }
  bool CreateRecord(const Record&)
  {
    ++creations;
    ++held;
    return true;
  }
};

TEST(RecordStoreTest, AModifiedRecordIsNeitherRemovedNorCreated)
{
  for (Replace replace : {Replace::CreateOnly, Replace::RemoveFirst, Replace::RemoveEvery}) {
    FakeFile file{3, true};
    EXPECT_TRUE(record_store::ModifyOrCreate(file, Record{}, replace));
    EXPECT_EQ(file.removals, 0);
    EXPECT_EQ(file.creations, 0);
  }
}

TEST(RecordStoreTest, ARecordThatCannotBeModifiedIsCreatedAfterTheRemovalsAsked)
{
  const struct {
    Replace replace;
    int removals;
    int held; // afterwards, of the three matching records there were
  } cases[] = {
      {Replace::CreateOnly, 0, 4},
      {Replace::RemoveFirst, 1, 3},
      {Replace::RemoveEvery, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.replace));
    FakeFile file{3, false};
    EXPECT_TRUE(record_store::ModifyOrCreate(file, Record{}, c.replace));
    EXPECT_EQ(file.removals, c.removals);
    EXPECT_EQ(file.creations, 1);
    EXPECT_EQ(file.held, c.held);
  }
}

TEST(RecordStoreTest, ARemovalThatNeverFailsStopsAtTheBound)
{
  FakeFile file;
  file.endless = true;
  EXPECT_EQ(record_store::RemoveEvery(file, Record{}), record_store::kMaximumRemovals);
  EXPECT_TRUE(record_store::ModifyOrCreate(file, Record{}, Replace::RemoveEvery));
  EXPECT_EQ(file.removals, 2 * record_store::kMaximumRemovals);
  EXPECT_EQ(file.creations, 1);
  int calls = 0;
  EXPECT_EQ(record_store::RepeatRemoval([&] { return ++calls < 5; }), 4);
  EXPECT_EQ(calls, 5);
}

} // namespace
