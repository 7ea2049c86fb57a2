/*
 * Checks how a JSON record description becomes byte offsets, sizes and errors. Most tests load a
 * description through Spec, make a loader for one field name and let it read or write a plain byte
 * record, so no port or network is involved. Where a field lies is found by writing through its
 * loader and looking for the byte that changed. The later tests cover descriptions that load but
 * are refused, or give no loader, once a field or a size is asked for.
 */
#include "runtime_client/DataTypeSpec.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

using McLib::CreateDataFieldLoader;
using McLib::DataTypeSpec;
using McLib::Record;

namespace {

// id uint16; flags bitfield of 16 bits (ready 0..0, mode 1..3); n uint8; pts array of n
// {x float32, y float32}; crc uint32.
const char* const kPoints = R"([
  {"name": "id", "type": "uint16"},
  {"name": "flags", "type": "bitfield", "bits": 16,
   "fields": [{"name": "ready", "bits_from": 0, "bits_to": 0}, {"name": "mode", "bits_from": 1, "bits_to": 3}]},
  {"name": "n", "type": "uint8"},
  // one element per point
  {"name": "pts", "type": "array", "array_actual_size_field": "n",
   "data_type": [{"name": "x", "type": "float32"}, {"name": "y", "type": "float32"}]},
  {"name": "crc", "type": "uint32"}
])";

// The expectation is not fatal: a text that fails to load is reported with its content, and the
// test goes on with a spec that has nothing loaded.
DataTypeSpec Spec(const std::string& text)
{
  DataTypeSpec spec;
  EXPECT_TRUE(spec.Load(text)) << text;
  return spec;
}

// The offset a loader writes to: the first byte that changes when it sets a value.
template <class T>
std::int64_t OffsetOf(const McLib::IDataFieldLoader<T>& loader, Record record, T value, int index = 0)
{
  // The value must differ from the bytes already there, and the result is the first differing
  // byte, not always the field's start. As a float32, 1.5 is stored as 00 00 C0 3F, so over zeros
  // the change shows two bytes in, hence the "+ 2" in the expectations.
  const Record before = record;
  loader.Set(record, value, index);
  for (std::size_t i = 0; i < record.size(); ++i)
    if (record[i] != before[i])
      return static_cast<std::int64_t>(i);
  return -1;
}

// The text of the exception of kind E that `call` raises.
template <class E> std::string ErrorText(const std::function<void()>& call)
{
  // Only E and types derived from it are caught. Another kind leaves this function and fails the
  // test, so a matching text also proves the exception's kind.
  try {
    call();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

const auto OutOfRangeText = ErrorText<std::out_of_range>;
const auto RuntimeErrorText = ErrorText<std::runtime_error>;

} // namespace

TEST(DataTypeSpec, FieldsLieOneAfterAnotherFromTheStartOffset)
{
  const DataTypeSpec spec = Spec(kPoints);
  // Each byte is 3, so n at byte 4 reads 3 and the 33 bytes are exactly 2 + 2 + 1 + 3 * 8 + 4.
  const std::string record(33, '\3');
  testsupport::LeaveFuzzSeed("datatypespec_fuzz", "points",
                             std::string(kPoints) + '\0' + "pts.y" + '\0' + record);
  for (const std::int64_t start : {0, 6}) {
    Record record(start + 33, 0);
    record[start + 4] = 3; // n
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "id", start), record, 0x0101), start + 0);
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "flags.ready", start), record, 1), start + 2);
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "n", start), record, 4), start + 4);
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<double>(spec, "pts.x", start), record, 1.5), start + 5 + 2);
    // The third point begins at 5 + 2 * 8 = 21 and its y four bytes later, at 25.
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<double>(spec, "pts.y", start), record, 1.5, 2), start + 25 + 2);
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "crc", start), record, 0x01010101), start + 29);
    // The loader is made without a record, so the count has to come from the record at access
    // time: with n at 0 the array takes no bytes and crc moves from 29 to 5.
    record[start + 4] = 0;
    EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "crc", start), record, 0x01010101), start + 5);
  }
}

TEST(DataTypeSpec, BitFieldMembersReadTheirBitsOfTheWord)
{
  const DataTypeSpec spec = Spec(kPoints);
  // The flags word is 0b1011, low byte first: bit 0 is 1 for ready, and bits 1 to 3 are 101, which
  // is 5 for mode.
  Record record = {0, 0, 0b1011, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDataFieldLoader<int>(spec, "flags.mode", 0)->Get(record, 0), 5);
  EXPECT_TRUE(CreateDataFieldLoader<bool>(spec, "flags.ready", 0)->Get(record, 0));
}

TEST(DataTypeSpec, ArrayElementsOutsideTheCountAreRefused)
{
  const DataTypeSpec spec = Spec(kPoints);
  // With 40 bytes, y of item 3 would still fit at 33 to 36, so the refusal comes from the count of
  // 3 and not from the record's length.
  Record record(40, 0);
  record[4] = 3;
  const auto y = CreateDataFieldLoader<float>(spec, "pts.y", 0);
  EXPECT_EQ(OutOfRangeText([&] { y->Get(record, 3); }),
            "DataTypeSpec: requested item 3 in array out of range [0..3)");
  const Record before = record;
  EXPECT_THROW(y->Set(record, 1.0f, -1), std::out_of_range);
  EXPECT_EQ(record, before);

  const DataTypeSpec fixed =
      Spec(R"([{"name": "pad", "type": "array", "array_size": 5, "data_type": "uint16"},
    {"name": "v", "type": "array", "array_size": 4, "data_type": "int16"}])");
  Record r(20, 0);
  const auto v = CreateDataFieldLoader<int>(fixed, "v", 0);
  // pad takes 5 * 2 = 10 bytes, so item 3 of v lies at 10 + 3 * 2 = 16. Item 4 would also fit in
  // the 20 bytes, yet it is refused by the declared size.
  EXPECT_EQ(OffsetOf(*v, r, 1, 3), 16);
  EXPECT_EQ(OutOfRangeText([&] { v->Get(r, 4); }),
            "DataTypeSpec: requested item 4 in array out of range [0..4)");
  EXPECT_THROW(v->Get(r, -1), std::out_of_range);
}

TEST(DataTypeSpec, RecordSizeNamesItsVariableArray)
{
  const DataTypeSpec spec = Spec(kPoints);
  EXPECT_EQ(spec.RecordSize("pts", 3), 33);
  EXPECT_EQ(spec.RecordSize("pts", 0), 9);
  EXPECT_EQ(RuntimeErrorText([&] { spec.RecordSize(); }), "Array size not specified for field: pts");
  const DataTypeSpec sizes =
      Spec(R"([{"name": "b", "type": "bool"}, {"name": "w", "type": "bitfield", "bits": 12},
    {"name": "d", "type": "bitfield"}, {"name": "s", "type": "string", "size": 8},
    {"name": "e", "type": "array", "array_size": 3, "data_type": []}])");
  // In order: b 1, w 1, d 4 as no bits are given, s 8, and e nothing because its element has no
  // fields. That puts s at 6.
  EXPECT_EQ(sizes.RecordSize(), 1 + 1 + 4 + 8);
  Record record(14, 0);
  EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<std::string>(sizes, "s", 0), record, std::string("x")), 6);
}

TEST(DataTypeSpec, NamesThatAddressNoValueGiveNoLoader)
{
  const DataTypeSpec spec = Spec(kPoints);
  // A bitfield or an array of structures has no value of its own, so its bare name gives a null
  // loader just as an unknown name does, without an exception.
  for (const char* name : {"flags", "pts", "nothing", "pts.z", "flags.none", ""})
    EXPECT_EQ(CreateDataFieldLoader<int>(spec, name, 0), nullptr) << name;
  DataTypeSpec empty;
  EXPECT_FALSE(empty.IsLoaded());
  EXPECT_EQ(CreateDataFieldLoader<int>(empty, "id", 0), nullptr);
  EXPECT_FALSE(empty.Load("[{\"name\": \"a\",}]"));
  EXPECT_FALSE(empty.IsLoaded());
  // Whether a description is loaded follows the latest load, and a copy keeps it.
  const struct {
    const char* text;
    bool loaded;
  } loads[] = {{"[]", true}, {"null", false}, {kPoints, true}, {"[", false}, {"[]", true}};
  // One object is loaded again and again: an empty list counts as loaded, null does not although
  // it is valid JSON, and a failed parse drops the description loaded before it.
  for (const auto& load : loads) {
    EXPECT_EQ(empty.Load(load.text), load.loaded) << load.text;
    EXPECT_EQ(empty.IsLoaded(), load.loaded) << load.text;
    EXPECT_EQ(DataTypeSpec(empty).IsLoaded(), load.loaded) << load.text;
  }
}

TEST(DataTypeSpec, TiesAndRepeatedIndexes)
{
  const DataTypeSpec spec = Spec(R"([{"name": "a", "type": "uint8"}, {"name": "a", "type": "uint8"},
    {"name": "r", "type": "array", "array_size": 2,
     "data_type": [{"name": "m", "type": "uint8"}, {"name": "m", "type": "uint16"}]}])");
  Record record(8, 0);
  EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "a", 0), record, 1), 0);
  // The index has no effect on a field that is not in an array.
  EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "a", 0), record, 1, 5), 0);
  // Among top-level fields the first of two equal names wins, but inside an array element the last
  // does: r starts at 2, an element is 3 bytes, and the uint16 m lies 1 byte into it, giving 6.
  EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(spec, "r.m", 0), record, 0x101, 1), 2 + 3 + 1);
}

TEST(DataTypeSpec, UnknownTypesAndUnsizedArraysAreReported)
{
  // Loading accepts an unknown type name. The error comes when b's loader or the record size is
  // asked for, while a, which lies before it, still gets its loader.
  const DataTypeSpec spec = Spec(R"([{"name": "a", "type": "uint8"}, {"name": "b", "type": "int24"}])");
  EXPECT_NE(CreateDataFieldLoader<int>(spec, "a", 0), nullptr);
  EXPECT_EQ(RuntimeErrorText([&] { CreateDataFieldLoader<int>(spec, "b", 0); }), "Type not supported: int24");
  EXPECT_EQ(RuntimeErrorText([&] { spec.RecordSize(); }), "Type not supported: int24");
  const DataTypeSpec unsized = Spec(R"([{"name": "q", "type": "array", "data_type": "uint8"}])");
  EXPECT_EQ(RuntimeErrorText([&] { CreateDataFieldLoader<int>(unsized, "q", 0); }),
            "Array elementq requires array_size or array_actual_size_field field");
}

TEST(DataTypeSpec, LayoutsFromTheNetworkAreCheckedWhenTheLoaderIsMade)
{
  // Without a bits entry the word has 32 bits, so 31 is the highest valid bit.
  const DataTypeSpec bits = Spec(R"([{"name": "w", "type": "bitfield",
    "fields": [{"name": "hi", "bits_from": 4, "bits_to": 32}, {"name": "back", "bits_from": 5, "bits_to": 4},
               {"name": "neg", "bits_from": -1, "bits_to": 3}]}])");
  for (const char* name : {"w.hi", "w.back", "w.neg"})
    EXPECT_EQ(RuntimeErrorText([&] { CreateDataFieldLoader<int>(bits, name, 0); }),
              std::string("Invalid bit range for field: ") + name);
  const DataTypeSpec negative =
      Spec(R"([{"name": "s", "type": "string", "size": -4}, {"name": "t", "type": "uint8"}])");
  EXPECT_THROW(CreateDataFieldLoader<std::string>(negative, "s", 0), std::runtime_error);
  // t itself is valid, but its offset depends on the negative size before it.
  EXPECT_THROW(CreateDataFieldLoader<int>(negative, "t", 0), std::runtime_error);
  EXPECT_THROW(negative.RecordSize(), std::runtime_error);
  // The size is 2^62 items of 8 bytes, or 2^65, which wraps to 0 in 64 bits. Unchecked, t would
  // seem to lie at the start of the record.
  const DataTypeSpec huge = Spec(R"([{"name": "a", "type": "array", "array_size": 4611686018427387904,
    "data_type": "uint64"}, {"name": "t", "type": "uint8"}])");
  EXPECT_EQ(RuntimeErrorText([&] { CreateDataFieldLoader<int>(huge, "t", 0); }),
            "DataTypeSpec: record layout too large");
  EXPECT_THROW(huge.RecordSize(), std::runtime_error);
  // A count that names the array itself, or a later field, places no element.
  const DataTypeSpec self = Spec(R"([{"name": "a", "type": "array", "array_actual_size_field": "a",
    "data_type": "uint8"}, {"name": "n", "type": "uint8"}])");
  EXPECT_EQ(CreateDataFieldLoader<int>(self, "a", 0), nullptr);
  Record record(4, 0);
  // The array without a usable count takes no room, so n is found at 0.
  EXPECT_EQ(OffsetOf(*CreateDataFieldLoader<int>(self, "n", 0), record, 1), 0);
}
