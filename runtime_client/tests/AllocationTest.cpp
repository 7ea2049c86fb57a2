// Numeric field reads and writes on a cached loader allocate nothing: they sit on the path of
// every received record.
#include "AsBuiltCore/tests/support/AllocationCount.h"
#include "runtime_client/DataTypeSpec.h"

#include <gtest/gtest.h>

TEST(DataFieldLoader, NumericGetAndSetAllocateNothing)
{
  McLib::DataTypeSpec spec;
  ASSERT_TRUE(spec.Load(R"([{"name": "n", "type": "uint8"}, {"name": "w", "type": "bitfield",
    "fields": [{"name": "m", "bits_from": 2, "bits_to": 5}]},
    {"name": "v", "type": "array", "array_actual_size_field": "n", "data_type": "float32"},
    {"name": "t", "type": "float64"}])"));
  const auto v = McLib::CreateDataFieldLoader<double>(spec, "v", 0);
  const auto t = McLib::CreateDataFieldLoader<long long>(spec, "t", 0);
  const auto m = McLib::CreateDataFieldLoader<int>(spec, "w.m", 0);
  McLib::Record record(64, 0);
  // The array v takes its length from n, so 3 here makes the indexes 0 to 2 that i % 3 gives below
  // valid.
  record[0] = 3;
  double sum = 0;
  // Created after the spec, the loaders and the record, so that only the loop's reads and writes
  // lie between it and the check.
  asbuilt_test::AllocationCount count;
  for (int i = 0; i < 100; ++i) {
    v->Set(record, i * 0.5, i % 3);
    t->Set(record, i, 0);
    m->Set(record, i, 0);
    sum += v->Get(record, i % 3) + static_cast<double>(t->Get(record, 0)) + m->Get(record, 0);
  }
  EXPECT_EQ(count.Bytes(), 0u);
  // Uses the values read in the loop. The record starts zeroed apart from n, so a positive sum
  // also shows that writes came back through the reads.
  EXPECT_GT(sum, 0);
}
