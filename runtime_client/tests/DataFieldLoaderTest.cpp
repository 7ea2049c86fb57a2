/*
 * Pins down how typed values are read from and written to raw byte records. A loader is made from
 * the name of the stored type, an offset and the type the caller wants, so each test picks a pair
 * of types and compares values or bytes. Number conversions, fixed-size text, bit fields and the
 * refusal of fields outside the record are covered in turn. The last part compares Decode, a plain
 * function on a bare pointer that only numbers at a fixed place have, with the checked Get.
 */
#include "runtime_client/DataFieldLoader.h"
#include "runtime_client/DataTypeSpec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>

using McLib::Record;

namespace {

// Describes a field the way a text loader needs it; the size is counted in bytes.
Json::Value FieldOfSize(int size)
{
  Json::Value field;
  field["name"] = "f";
  field["size"] = size;
  return field;
}

// T is the type the caller works with, typeName the type stored in the record. The name must be
// one that the factories of T know, because the factory is used right after the check.
template <class T>
std::unique_ptr<McLib::IDataFieldLoader<T>> LoaderAt(const std::string& typeName, std::int64_t offset = 0,
                                                     const Json::Value& field = Json::Value())
{
  const auto* factory = McLib::DataFieldLoaderFactories<T>().Find(typeName);
  EXPECT_NE(factory, nullptr) << typeName;
  return factory->Create(std::make_unique<McLib::FieldOffsetFixed>(offset), field);
}

template <class T> T Read(const std::string& typeName, Record record)
{
  return LoaderAt<T>(typeName)->Get(record, 0);
}

template <class T> Record Write(const std::string& typeName, T value, std::size_t size)
{
  // Filled with 0xEE so that a byte the loader fails to write shows up in the comparison.
  Record record(size, 0xEE);
  LoaderAt<T>(typeName)->Set(record, value, 0);
  return record;
}

// Gives the bytes as the machine holds them; memcpy avoids reading the float through a pointer of
// another type.
Record Bytes(float f)
{
  Record r(4);
  std::memcpy(r.data(), &f, 4);
  return r;
}

Record Bytes(double d)
{
  Record r(8);
  std::memcpy(r.data(), &d, 8);
  return r;
}

} // namespace

TEST(DataFieldLoader, ReadsFollowTheConversionRules)
{
  // 200 is 0xC8, which as a signed byte is 200 - 256 = -56. The stored type decides first: uint8
  // read as int stays 200, int8 gives -56.
  EXPECT_EQ(Read<signed char>("uint8", {200}), -56);
  EXPECT_EQ(Read<int>("uint8", {200}), 200);
  EXPECT_EQ(Read<int>("int8", {200}), -56);
  // Narrowing keeps the low byte: the bytes are 0x12345678 in little-endian order, so 0x78 is
  // left.
  EXPECT_EQ(Read<unsigned char>("int32", {0x78, 0x56, 0x34, 0x12}), 0x78);
  EXPECT_EQ(Read<double>("uint32", {0xFF, 0xFF, 0xFF, 0xFF}), 4294967295.0);
  EXPECT_EQ(Read<int>("uint32", {0xFF, 0xFF, 0xFF, 0xFF}), -1);
  // 2^64 - 1 has no exact double; the nearest is 2^64, the value expected here.
  EXPECT_EQ(Read<double>("uint64", Record(8, 0xFF)), 18446744073709551616.0);
  EXPECT_EQ(Read<int>("int16", {0xFF, 0xFF}), -1);
  EXPECT_EQ(Read<int>("uint16", {0xFF, 0xFF}), 65535);
  // Fractions are cut towards zero, so -2.7 gives -2, not -3.
  EXPECT_EQ(Read<int>("float32", Bytes(-2.7f)), -2);
  EXPECT_EQ(Read<int>("float64", Bytes(2.9)), 2);
  // A float goes to a small integer by way of a wider one, whose low byte is kept: -1 gives 255,
  // and 300.5 gives 300 - 256 = 44.
  EXPECT_EQ(Read<unsigned char>("float32", Bytes(-1.0f)), 255);
  EXPECT_EQ(Read<unsigned char>("float64", Bytes(300.5)), 44);
  // Anything that does not compare equal to zero is true. NaN does not, negative zero does.
  EXPECT_TRUE(Read<bool>("float32", Bytes(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_FALSE(Read<bool>("float64", Bytes(-0.0)));
  // NaN and values an int cannot hold give INT_MIN. 3.0e9 is above 2147483647, but fits the long
  // long read below.
  EXPECT_EQ(Read<int>("float32", Bytes(std::numeric_limits<float>::quiet_NaN())), INT_MIN);
  EXPECT_EQ(Read<int>("float64", Bytes(3.0e9)), INT_MIN);
  EXPECT_EQ(Read<long long>("float64", Bytes(3.0e9)), 3000000000LL);
  EXPECT_EQ(Read<unsigned long long>("float64", Bytes(-1.0)), 0xFFFFFFFFFFFFFFFFull);
  // 1.0e19 would fit an unsigned 64-bit number but is above the signed maximum of about 9.2e18.
  // The result is the one a conversion through the signed type leaves.
  EXPECT_EQ(Read<unsigned long long>("float64", Bytes(1.0e19)), 0x8000000000000000ull);
  EXPECT_TRUE(Read<bool>("bool", {2}));
  // The byte of a bool is not reduced to 0 or 1 when it is read as a number.
  EXPECT_EQ(Read<int>("bool", {2}), 2);
  EXPECT_EQ(Read<float>("float64", Bytes(1.0e300)), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Read<double>("float32", Bytes(0.1f)), static_cast<double>(0.1f));
}

TEST(DataFieldLoader, WritesFollowTheConversionRules)
{
  EXPECT_EQ(Write<bool>("float64", true, 8), Bytes(1.0));
  // The low byte of 256 is 0, so a non-zero int is stored as false here; writing does not test for
  // non-zero first.
  EXPECT_EQ(Write<int>("bool", 256, 1), Record{0});
  EXPECT_FALSE(Read<bool>("bool", Write<int>("bool", 256, 1)));
  EXPECT_EQ(Write<bool>("bool", true, 1), Record{1});
  EXPECT_EQ(Write<int>("uint16", -1, 2), (Record{0xFF, 0xFF}));
  // 65536.7 is cut to 65536, whose low 16 bits are all zero.
  EXPECT_EQ(Write<double>("uint16", 65536.7, 2), (Record{0, 0}));
  EXPECT_EQ(Write<int>("uint8", 300, 1), Record{44});
  // 3.0e9 is 0xB2D05E00 and fits uint32. For int32 it is out of range, and the next line expects
  // the bytes of 0x80000000.
  EXPECT_EQ(Write<double>("uint32", 3.0e9, 4), (Record{0x00, 0x5E, 0xD0, 0xB2}));
  EXPECT_EQ(Write<double>("int32", 3.0e9, 4), (Record{0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(Write<long long>("int64", -2, 8), (Record{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Write<double>("float32", 1.0e300, 4), Bytes(std::numeric_limits<float>::infinity()));
}

TEST(DataFieldLoader, TextFieldsAreFixedSizeAndZeroFilled)
{
  const Json::Value field = FieldOfSize(8);
  // The field has 8 bytes and the record 9; the last byte is a guard that no read or write may
  // involve. Reading stops at the first zero, so "xyzuv" is ignored.
  Record record = {'A', 'B', 0, 'x', 'y', 'z', 'u', 'v', '!'};
  const auto loader = LoaderAt<std::string>("string", 0, field);
  EXPECT_EQ(loader->Get(record, 0), "AB");
  record = {'1', '2', '3', '4', '5', '6', '7', '8', 0};
  // A full field carries no closing zero, so the size has to end the text.
  EXPECT_EQ(loader->Get(record, 0), "12345678");
  // Ten characters are cut to eight, and no terminator is written into the ninth byte.
  loader->Set(record, "ABCDEFGHIJ", 0);
  EXPECT_EQ(record, (Record{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0}));
  // The rest of the field is zeroed, or "CDEFGH" from the write before would remain.
  loader->Set(record, "AB", 0);
  EXPECT_EQ(record, (Record{'A', 'B', 0, 0, 0, 0, 0, 0, 0}));
  // The length is given because a plain literal would end at the zero. The text is stored up to
  // its first zero, so the Q is dropped.
  loader->Set(record, std::string("Z\0Q", 3), 0);
  EXPECT_EQ(record, (Record{'Z', 0, 0, 0, 0, 0, 0, 0, 0}));

  const auto* factory = McLib::DataFieldLoaderFactories<std::string>().Find("string");
  EXPECT_EQ(factory->GetSize(Json::Value(Json::objectValue)), 0);
  // Without a size the field is 0 bytes long: reads give empty text and writes change nothing,
  // even on an empty record.
  const auto unsized = LoaderAt<std::string>("string", 0, Json::Value(Json::objectValue));
  Record untouched = {'q'};
  EXPECT_EQ(unsized->Get(untouched, 0), "");
  unsized->Set(untouched, "AB", 0);
  EXPECT_EQ(untouched, Record{'q'});
  Record empty;
  EXPECT_EQ(unsized->Get(empty, 0), "");
  unsized->Set(empty, "AB", 0);
  EXPECT_TRUE(empty.empty());
}

namespace {

// Every loader between "string" and a number refuses both ways when used, not when made.
template <class T> void ExpectTextAndNumbersRefused()
{
  static const char* const kNumericNames[] = {"int8",  "uint8",  "int16", "uint16",  "int32",  "uint32",
                                              "int64", "uint64", "bool",  "float32", "float64"};
  // 16 bytes hold even the widest number, so a throw below is due to the types and not to a short
  // record.
  Record record(16, 0x41);
  const Record before = record;
  // Text callers are tried against every numeric field; numeric callers need only the one text
  // field.
  if constexpr (std::is_same_v<T, std::string>) {
    for (const char* name : kNumericNames) {
      const auto loader = LoaderAt<T>(name);
      EXPECT_THROW(
          {
            try {
              // The inner catch checks the message and throws again, so that EXPECT_THROW still
              // sees the exception.
              loader->Get(record, 0);
            } catch (const std::runtime_error& e) {
              EXPECT_STREQ(e.what(), "cast to/from string not allowed");
              throw;
            }
          },
          std::runtime_error)
          << name;
      EXPECT_THROW(loader->Set(record, "1", 0), std::runtime_error) << name;
    }
  } else {
    const auto loader = LoaderAt<T>("string", 0, FieldOfSize(4));
    EXPECT_THROW(loader->Get(record, 0), std::runtime_error);
    EXPECT_THROW(loader->Set(record, T{}, 0), std::runtime_error);
  }
  // A refused Set must not have written anything before it threw.
  EXPECT_EQ(record, before);
}

} // namespace

TEST(DataFieldLoader, EveryTextCellOfTheMatrixRefusesNumbers)
{
  ExpectTextAndNumbersRefused<signed char>();
  ExpectTextAndNumbersRefused<unsigned char>();
  ExpectTextAndNumbersRefused<int>();
  ExpectTextAndNumbersRefused<long long>();
  ExpectTextAndNumbersRefused<unsigned long long>();
  ExpectTextAndNumbersRefused<bool>();
  ExpectTextAndNumbersRefused<float>();
  ExpectTextAndNumbersRefused<double>();
  ExpectTextAndNumbersRefused<std::string>();
}

TEST(DataFieldLoader, BitFieldsAreUnsignedAndKeepTheOtherBits)
{
  // The argument only carries the result type; its value is unused. The field is bits 4 to 7 of
  // the unsigned int that starts at byte 1.
  const auto bits4to7 = [](auto tag) {
    using T = decltype(tag);
    return McLib::BitFieldLoader<unsigned int, T>(std::make_unique<McLib::FieldOffsetFixed>(1), 4, 7);
  };
  Record record = {0x11, 0xF0, 0x22, 0x33, 0x44, 0x55};
  // Byte 1 is 0xF0, so all four bits are set. That reads as 15, not as -1.
  EXPECT_EQ(bits4to7(int{}).Get(record, 0), 15);
  EXPECT_EQ(bits4to7(double{}).Get(record, 0), 15.0);
  // 0x1A needs five bits and is cut to 0xA, which turns 0xF0 into 0xA0. The low half of the byte
  // and the bytes around it stay.
  bits4to7(int{}).Set(record, 0x1A, 0);
  EXPECT_EQ(record, (Record{0x11, 0xA0, 0x22, 0x33, 0x44, 0x55}));
  bits4to7(int{}).Set(record, 0x1F, 0);
  EXPECT_EQ(record, (Record{0x11, 0xF0, 0x22, 0x33, 0x44, 0x55}));

  McLib::BitFieldLoader<unsigned int, int> low(std::make_unique<McLib::FieldOffsetFixed>(0), 0, 3);
  Record nibble = {0x0F, 0, 0, 0};
  EXPECT_EQ(low.Get(nibble, 0), 15);

  // The field fills the whole word. It is an edge case because shifting a 32-bit value by 32 to
  // build a mask is undefined in C++.
  McLib::BitFieldLoader<unsigned int, unsigned long long> word(std::make_unique<McLib::FieldOffsetFixed>(0),
                                                               0, 31);
  Record whole = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(word.Get(whole, 0), 0x12345678ull);
  // Only the low 32 bits, 0xBBCCDDEE, are stored, lowest byte first.
  word.Set(whole, 0xAABBCCDDEEull, 0);
  EXPECT_EQ(whole, (Record{0xEE, 0xDD, 0xCC, 0xBB}));

  // The text variant can be made, but either use throws a logic_error, where the plain loaders
  // throw a runtime_error.
  McLib::BitFieldLoader<unsigned int, std::string> text(std::make_unique<McLib::FieldOffsetFixed>(0), 0, 3);
  try {
    text.Get(whole, 0);
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "bit fields should never be used to return string");
  }
  try {
    text.Set(whole, "x", 0);
    ADD_FAILURE();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "strings should never be used to set bit fields");
  }
}

TEST(DataFieldLoader, AFieldPastTheRecordEndIsRefusedAndNothingIsTouched)
{
  Record record = {1, 2, 3};
  const Record before = record;
  EXPECT_THROW(LoaderAt<int>("int32", 0)->Get(record, 0), McLib::RecordTooShort);
  EXPECT_THROW(LoaderAt<int>("int32", 0)->Set(record, 7, 0), std::out_of_range);
  // Offset 3 is the first byte past a record of 3. The negative offset below is refused in the
  // same way.
  EXPECT_THROW(LoaderAt<int>("uint8", 3)->Get(record, 0), std::out_of_range);
  EXPECT_THROW(LoaderAt<int>("uint8", -1)->Get(record, 0), std::out_of_range);
  EXPECT_THROW(LoaderAt<std::string>("string", 1, FieldOfSize(3))->Set(record, "abc", 0), std::out_of_range);
  // Four bits are asked for, but the loader works on the whole 4-byte word, and the record has
  // only 3 bytes.
  McLib::BitFieldLoader<unsigned int, int> bits(std::make_unique<McLib::FieldOffsetFixed>(0), 0, 3);
  EXPECT_THROW(bits.Set(record, 1, 0), std::out_of_range);
  EXPECT_EQ(record, before);
  // The last byte is still inside: 2 + 1 = 3, exactly the record's size.
  EXPECT_EQ(LoaderAt<int>("uint8", 2)->Get(record, 0), 3);
}

// A record takes exactly the bytes it is given, whatever it held before, at every length round
// the block sizes the copy picks by (0, below 16, 16 to 31, 32 to 64, past 64).
TEST(CopyRecord, TakesExactlyTheGivenBytesAtEveryLength)
{
  std::vector<unsigned char> source(200);
  // Neighbouring bytes differ, so a copy that is shifted or cut short cannot pass.
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<unsigned char>(i * 7 + 3);
  // Starting from 0, 41 and 150 bytes makes the record grow, grow or shrink, and always shrink,
  // since count ends at 130.
  for (const std::size_t before : {std::size_t{0}, std::size_t{41}, std::size_t{150}})
    for (std::size_t count = 0; count <= 130; ++count) {
      Record record(before, 0xEE);
      // Starts one byte in, so the copy cannot rely on the alignment of the vector's storage.
      McLib::CopyRecord(record, source.data() + 1, count);
      const Record expected(source.begin() + 1, source.begin() + 1 + static_cast<std::ptrdiff_t>(count));
      ASSERT_EQ(record, expected) << "count " << count << ", held " << before;
    }
}

namespace {

// NaN never equals itself, so two NaN results are accepted as the same value.
template <class T> bool SameValue(T a, T b)
{
  if constexpr (std::is_floating_point_v<T>)
    return (std::isnan(a) && std::isnan(b)) || a == b;
  else
    return a == b;
}

// The loader of `typeName` at byte 3 gives by its plain decoding what Get gives, for records
// holding every byte pattern in `patterns` there, and Get refuses every record shorter than End.
template <class T> void DecodeMatchesGet(const std::string& typeName)
{
  const auto loader = LoaderAt<T>(typeName, 3);
  ASSERT_NE(loader->Decode, nullptr) << typeName;
  EXPECT_EQ(loader->At, 3u);
  // At is the first byte of the field and End the one after its last: an int32 at byte 3 has 3 and
  // 7, a width of 4.
  const std::size_t width = loader->End - loader->At;
  EXPECT_EQ(width, static_cast<std::size_t>(McLib::TypeSize(typeName, Json::Value()))) << typeName;
  const std::uint8_t patterns[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xC3};
  for (const std::uint8_t p : patterns)
    for (const std::size_t extra : {std::size_t{0}, std::size_t{5}}) {
      // Once the record ends right at the field and once 5 bytes later; neither may change the
      // value.
      Record record(loader->End + extra, 0x5A);
      // Gives each byte of the field its own value, for 0xFF the run FF EE DD CC, so that swapped
      // bytes would be noticed.
      for (std::size_t i = 0; i < width; ++i)
        record[3 + i] = static_cast<std::uint8_t>(p ^ (i * 0x11));
      EXPECT_TRUE(SameValue(loader->Decode(record.data() + loader->At), loader->Get(record, 0)))
          << typeName << " pattern " << int(p);
      EXPECT_TRUE(SameValue(loader->Decode(record.data() + loader->At), loader->Get(record, 7)))
          << "a fixed field ignores the index";
    }
  // Get does this length check. Decode receives only a pointer and cannot, so its caller must
  // first make sure that the record reaches End.
  for (std::size_t size = 0; size < loader->End; ++size)
    EXPECT_THROW(loader->Get(Record(size, 0), 0), McLib::RecordTooShort) << typeName << " " << size;
}

} // namespace

// The plain decoding against values fixed apart from it: little-endian bytes laid out by hand,
// and values written through Set at byte 3, each read back by Decode as written.
TEST(DataFieldLoader, AFixedNumberDecodesTheValueItsBytesHold)
{
  Record bytes = {0xEE, 0xEE, 0xEE, 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(LoaderAt<long long>("int32", 3)->Decode(bytes.data() + 3), 0x12345678);
  EXPECT_EQ(LoaderAt<long long>("uint16", 3)->Decode(bytes.data() + 3), 0x5678);
  // Sets the sign bit of the int32. The long long must then come out negative, not as the positive
  // 0xFF345678.
  bytes[6] = 0xFF;
  EXPECT_EQ(LoaderAt<long long>("int32", 3)->Decode(bytes.data() + 3), static_cast<std::int32_t>(0xFF345678));
  const auto roundTrip = [](const char* type, double value) {
    const auto loader = LoaderAt<double>(type, 3);
    Record record(loader->End, 0xEE);
    loader->Set(record, value, 0);
    return loader->Decode(record.data() + 3);
  };
  // Each value is held exactly both by its stored type and by double; 9e15, for one, is below
  // 2^53. The comparison can therefore be exact.
  const struct {
    const char* type;
    double value;
  } cases[] = {{"int8", -100}, {"uint8", 200},         {"int16", -12345},        {"uint16", 65000},
               {"int32", -2e9}, {"uint32", 4e9},       {"int64", -5e15},         {"uint64", 9e15},
               {"float32", 1.5}, {"float64", -2.25e-300}};
  for (const auto& c : cases)
    EXPECT_EQ(roundTrip(c.type, c.value), c.value) << c.type;
}

TEST(DataFieldLoader, AFixedNumberDecodesAsGetReadsItAndOtherFieldsHaveNoDecoding)
{
  for (const char* name : {"int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "bool",
                           "float32", "float64"}) {
    DecodeMatchesGet<bool>(name);
    DecodeMatchesGet<unsigned char>(name);
    DecodeMatchesGet<signed char>(name);
    DecodeMatchesGet<int>(name);
    DecodeMatchesGet<long long>(name);
    DecodeMatchesGet<unsigned long long>(name);
    DecodeMatchesGet<float>(name);
    DecodeMatchesGet<double>(name);
  }
  // Text, a text field read as a number, an offset before the record, an element of an array, a
  // bit field: Get alone reads them.
  EXPECT_EQ(LoaderAt<std::string>("string", 0, FieldOfSize(4))->Decode, nullptr);
  EXPECT_EQ(LoaderAt<int>("string", 0, FieldOfSize(4))->Decode, nullptr);
  EXPECT_EQ(LoaderAt<int>("int32", -1)->Decode, nullptr);
  McLib::DataTypeSpec spec;
  ASSERT_TRUE(spec.Load(R"([{"name": "n", "type": "uint8"}, {"name": "w", "type": "bitfield",
    "fields": [{"name": "m", "bits_from": 2, "bits_to": 5}]},
    {"name": "a", "type": "array", "array_size": 3, "data_type": "float32"},
    {"name": "v", "type": "array", "array_actual_size_field": "n", "data_type": "float32"},
    {"name": "after", "type": "float64"}])"));
  // "after" is a plain float64, but it follows "v", whose length is read from "n" in each record,
  // so its place is not fixed. "n" comes first and does have a decoding.
  for (const char* name : {"w.m", "a", "v", "after"})
    EXPECT_EQ(McLib::CreateDataFieldLoader<double>(spec, name, 0)->Decode, nullptr) << name;
  EXPECT_NE(McLib::CreateDataFieldLoader<double>(spec, "n", 0)->Decode, nullptr);
}
