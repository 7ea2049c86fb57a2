#include "zentha/Smbios.h"
#include "testsupport/SmbiosTableBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using qelv_util::kDeviceModelPC;
using qelv_util::kDeviceModelRuggedTablet;
using qelv_util::SmbiosDeviceModel;
using qelv_util::SmbiosDeviceModelFromRawData;

namespace {

using TableBuilder = testsupport::SmbiosTableBuilder;

// Family (offset 26) names string 6, as firmware usually lays it out.
std::vector<BYTE> FamilyAtSix()
{
  std::vector<BYTE> n(23, 0);
  n[0] = 1;  // manufacturer
  n[1] = 2;  // product
  n[2] = 3;  // version
  n[3] = 4;  // serial
  n[21] = 5; // SKU (offset 25)
  n[22] = 6; // family (offset 26)
  return n;
}

int Detect(const std::vector<BYTE>& t)
{
  return SmbiosDeviceModel(t.data(), t.size());
}

} // namespace

TEST(Smbios, RecognisesTabletModelsByTheSixthString)
{
  struct Case {
    const char* family;
    int expected;
  };
  const Case cases[] = {
      {"Mesa2", kDeviceModelRuggedTablet},
      {"Velsmark", kDeviceModelRuggedTablet},
      {"Wolbrenn", kDeviceModelRuggedTablet},
      {"Ervantis", kDeviceModelRuggedTablet},
      {"Yandrosk", kDeviceModelRuggedTablet},
      {"mesa2", kDeviceModelPC}, // case counts
      {"Mesa2 ", kDeviceModelPC},
      {"Desktop", kDeviceModelPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    TableBuilder t;
    t.System(FamilyAtSix(), {"Maker", "Product", "1.0", "SN1", "SKU", c.family}).End();
    EXPECT_EQ(Detect(t.Bytes()), c.expected);
  }
}

TEST(Smbios, OnlyNumberSixAndOnlyReferencedStringsCount)
{
  TableBuilder wrongNumber;
  wrongNumber.System(FamilyAtSix(), {"Mesa2", "Product", "1.0", "SN1", "SKU", "Family"}).End();
  EXPECT_EQ(Detect(wrongNumber.Bytes()), kDeviceModelPC);

  std::vector<BYTE> unreferenced = FamilyAtSix();
  unreferenced[22] = 0; // nothing names string 6
  TableBuilder t;
  t.System(unreferenced, {"Maker", "Product", "1.0", "SN1", "SKU", "Mesa2"}).End();
  EXPECT_EQ(Detect(t.Bytes()), kDeviceModelPC);
}

TEST(Smbios, UnfilledSystemRecordDefersToBaseBoard)
{
  // "System manufacturer" means the firmware left the record unfilled: the base board's
  // strings, numbered at offsets 4 to 6, count instead.
  TableBuilder t;
  t.System(FamilyAtSix(), {"SYSTEM MANUFACTURER", "x", "x", "x", "x", "Other"})
      .Add(2, {6, 0, 0}, {"a", "b", "c", "d", "e", "Wolbrenn"})
      .End();
  EXPECT_EQ(Detect(t.Bytes()), kDeviceModelRuggedTablet);

  TableBuilder filled; // a filled system record: the base board is not examined
  filled.System(FamilyAtSix(), {"Maker", "x", "x", "x", "x", "Other"})
      .Add(2, {6, 0, 0}, {"a", "b", "c", "d", "e", "Wolbrenn"})
      .End();
  EXPECT_EQ(Detect(filled.Bytes()), kDeviceModelPC);
}

TEST(Smbios, StringBudgetIsSharedAcrossStructures)
{
  const std::string longText(120, 'x');
  TableBuilder t;
  // The first record spends 121 of the 128 bytes; the model name no longer fits.
  std::vector<BYTE> first(23, 0);
  first[0] = 1;
  t.System(first, {longText.c_str()}).System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Mesa2"}).End();
  EXPECT_EQ(Detect(t.Bytes()), kDeviceModelPC);

  TableBuilder fits;
  const std::string shorter(100, 'x');
  fits.System(first, {shorter.c_str()}).System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Mesa2"}).End();
  EXPECT_EQ(Detect(fits.Bytes()), kDeviceModelRuggedTablet); // 101 + 5 * 2 + 6 bytes fit
}

TEST(Smbios, WalkStopsAtEndOfTable)
{
  TableBuilder t;
  t.Add(3, {1, 3}, {"Chassis"}).End().System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Mesa2"});
  EXPECT_EQ(Detect(t.Bytes()), kDeviceModelPC);
  TableBuilder noEnd; // a table without an end marker ends with the buffer
  noEnd.Add(3, {1, 9}, {"Chassis"}).System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Ervantis"});
  EXPECT_EQ(Detect(noEnd.Bytes()), kDeviceModelRuggedTablet);
}

TEST(Smbios, ChassisTexts)
{
  struct Case {
    BYTE type;
    const char* text;
  };
  const Case cases[] = {{2, "(Unknown)"},    {3, "(Desktop)"},   {4, "(Low Profile Desktop)"},
                        {6, "(Mini Tower)"}, {7, "(Tower)"},     {8, "(Portable)"},
                        {9, "(Laptop)"},     {10, "(Notebook)"}, {14, "(Sub Notebook)"},
                        {1, "(Other)"},      {5, "(Other)"},     {255, "(Other)"}};
  for (const Case& c : cases)
    EXPECT_STREQ(qelv_util::SmbiosChassisText(c.type), c.text) << int(c.type);
}

TEST(Smbios, RawDataHeaderGivesTheTableLength)
{
  TableBuilder t;
  t.System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Yandrosk"}).End();
  std::vector<BYTE> raw = {0, 3, 4, 0, 0, 0, 0, 0};
  const DWORD length = static_cast<DWORD>(t.Bytes().size());
  std::memcpy(raw.data() + 4, &length, 4);
  raw.insert(raw.end(), t.Bytes().begin(), t.Bytes().end());
  EXPECT_EQ(SmbiosDeviceModelFromRawData(raw.data(), raw.size()), kDeviceModelRuggedTablet);

  // A header claiming more than the buffer is limited to the buffer.
  const DWORD huge = 0xFFFFFFFF;
  std::memcpy(raw.data() + 4, &huge, 4);
  EXPECT_EQ(SmbiosDeviceModelFromRawData(raw.data(), raw.size()), kDeviceModelRuggedTablet);
  // A header claiming less cuts the table before the model name.
  const DWORD tiny = 10;
  std::memcpy(raw.data() + 4, &tiny, 4);
  EXPECT_EQ(SmbiosDeviceModelFromRawData(raw.data(), raw.size()), kDeviceModelPC);
  EXPECT_EQ(SmbiosDeviceModelFromRawData(raw.data(), 7), kDeviceModelPC);
  EXPECT_EQ(SmbiosDeviceModelFromRawData(nullptr, 100), kDeviceModelPC);
}

TEST(Smbios, TruncatedTablesNeverReadPastTheBuffer)
{
  TableBuilder t;
  t.Add(3, {1, 9}, {"Chassis"}).System(FamilyAtSix(), {"a", "b", "c", "d", "e", "Mesa2"}).End();
  const std::vector<BYTE>& full = t.Bytes();
  ASSERT_EQ(Detect(full), kDeviceModelRuggedTablet);
  // Every prefix is examined in a buffer of exactly its size (the sanitizer build catches any
  // read beyond it); a prefix that cuts the model's record never recognises it.
  const std::size_t modelEnd = full.size() - 6; // before the end-of-table record (4 + 2 bytes)
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<BYTE> prefix(full.begin(), full.begin() + n);
    prefix.shrink_to_fit();
    const int code = SmbiosDeviceModel(prefix.empty() ? nullptr : prefix.data(), prefix.size());
    EXPECT_EQ(code, n >= modelEnd ? kDeviceModelRuggedTablet : kDeviceModelPC) << n;
  }
}

TEST(Smbios, HostileTablesAreRefusedSafely)
{
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"length below the header", {1, 2, 0, 0, 'M', 0, 0}},
      {"length beyond the buffer", {1, 200, 0, 0, 0, 0}},
      {"unterminated string", {1, 4, 0, 0, 'M', 'e', 's', 'a'}},
      {"missing closing empty string", {1, 4, 0, 0, 'M', 0}},
      {"single zero after the formatted area", {1, 4, 0, 0, 0}},
      {"zero length", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"header only", {1, 27}},
      {"string numbers point past the strings",
       {1, 27, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 'a', 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> exact(c.bytes);
    exact.shrink_to_fit();
    EXPECT_EQ(Detect(exact), kDeviceModelPC);
  }
  // A long run of minimal records and a table of random bytes end cleanly.
  std::vector<BYTE> many;
  for (int i = 0; i < 10000; ++i)
    many.insert(many.end(), {4, 4, 0, 0, 0, 0});
  EXPECT_EQ(Detect(many), kDeviceModelPC);
  std::vector<BYTE> noise(4096);
  unsigned state = 12345;
  for (BYTE& b : noise) {
    state = state * 1103515245u + 12345u;
    b = static_cast<BYTE>(state >> 16);
  }
  for (int start = 0; start < 64; ++start)
    Detect(std::vector<BYTE>(noise.begin() + start, noise.end()));
}

TEST(Smbios, ThisMachineReadsAsATableOrNothing)
{
  // Usually readable by the administrator only; either way the result is a valid code.
  const std::vector<BYTE> table = qelv_util::ReadFirmwareSmbiosTable();
  const int code = SmbiosDeviceModel(table.data(), table.size());
  EXPECT_TRUE(code == kDeviceModelPC || code == kDeviceModelRuggedTablet);
}
