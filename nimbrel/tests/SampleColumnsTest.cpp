// The version stamp of a simulation row: the first eight bytes of a byte array, big-endian, and
// nothing else.
#include "nimbrel/SampleColumns.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nimbreltest {
namespace {

using namespace Nimbrel;

// A byte array of the bytes, its first element at `lower`.
_variant_t Bytes(const std::string& bytes, LONG lower = 0)
{
  _variant_t value;
  value.parray = SafeArrayCreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size()));
  // The type tag makes the variant the owner: its destructor frees the array only because vt says
  // that there is one.
  value.vt = VT_ARRAY | VT_UI1;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(value.parray, &data))) {
    std::memcpy(data, bytes.data(), bytes.size());
    // Access locks the array, and a locked array cannot be destroyed, so the lock has to be given
    // back before the variant goes.
    SafeArrayUnaccessData(value.parray);
  }
  return value;
}

TEST(VersionStamp, TheFirstEightBytesAreABigEndianNumber)
{
  // The bytes 01 02 at the end give 1 * 256 + 2 = 258. Lengths are passed explicitly because the
  // texts contain zero bytes, at which a plain literal would be cut off. A ninth byte does not
  // count, and neither does a lower bound of 1.
  const struct {
    std::string bytes;
    LONG lower;
    std::int64_t stamp;
  } cases[] = {
      {std::string("\0\0\0\0\0\0\x01\x02", 8), 0, 258},
      {std::string(8, '\0'), 0, 0},
      {std::string(8, '\xFF'), 0, -1},
      {std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0, 0x0102030405060708},
      {std::string("\0\0\0\0\0\0\0\x07\x09", 9), 0, 7},
      {std::string("\0\0\0\0\0\0\x01\x00", 8), 1, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(VersionStampOf(Bytes(c.bytes, c.lower)), c.stamp);
  }
}

TEST(VersionStamp, AnythingButEightBytesOrMoreIsAColumnThatDoesNotConvert)
{
  _variant_t null;
  null.vt = VT_NULL;
  // NULL throws here, whereas ObjectGuidOf answers it with false. The text has eight characters
  // but is a string, not a byte array.
  const _variant_t values[] = {Bytes(std::string(7, '\x01')), Bytes(""), null, _variant_t(L"00000102"),
                               _variant_t(258), _variant_t()};
  for (const _variant_t& value : values) {
    try {
      VersionStampOf(value);
      ADD_FAILURE() << "accepted a value of type " << value.vt;
    } catch (const _com_error& e) {
      EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
  }
}

} // namespace
} // namespace nimbreltest
