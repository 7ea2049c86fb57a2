/*
 * Checks C3rdPartyFormat, which holds the layout of a line of point data and is stored in a small
 * binary file. The first tests build formats from raw payload bytes, write them, and compare the
 * bytes on disk or the values read back; others damage a good file at known offsets and expect
 * Read to refuse it. The later ones send a point through FormatNEZLine and the resulting line
 * through ParseNEZLine, which has to give the same point again. A fixture supplies a scratch
 * folder, and Le and Item build the little-endian input.
 */
#include "wendlo/3rdPartyFormat.h"
#include "pemrin/QuantityUnits.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives the lowest bytes of v, least significant first, whatever the byte order of the machine:
// Le(378, 2) is 7A 01. Higher bytes are dropped.
std::string Le(std::uint32_t v, int bytes)
{
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// A line item payload: width, justification, delimiter, precision.
std::string Item(std::int32_t width, std::int32_t justification, char delimiter, std::int32_t precision)
{
  // The parts are packed without padding, 4 + 4 + 1 + 4 = 13 bytes. Negative numbers go through
  // the unsigned cast, so a justification of -1 becomes FF FF FF FF.
  return Le(static_cast<std::uint32_t>(width), 4) + Le(static_cast<std::uint32_t>(justification), 4) +
         std::string(1, delimiter) + Le(static_cast<std::uint32_t>(precision), 4);
}

class Fd3Test : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_fd3_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::wstring Path(const std::string& name) const { return (m_folder / name).wstring(); }
  std::string Bytes(const std::string& name) const
  {
    std::ifstream in(m_folder / name, std::ios::binary);
    // A file that cannot be opened gives an empty string and no error, so two missing files would
    // compare equal; the tests assert that Write succeeded before they compare.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes) const
  {
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete before the caller reads it.
    std::ofstream(m_folder / name, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("wendlo-fd3", name, bytes);
  }

  std::filesystem::path m_folder;
};

// A format with one entry of every kind.
void FillEveryKind(C3rdPartyFormat& f)
{
  f.SetName(L"Every kind");
  f.SetExtension(L"TXTX");
  for (WORD kind = 2; kind <= 19; ++kind) {
    // The fields vary with the kind so that a mix-up between items shows: kind 3, at index 1, gets
    // width 10, justification 1 and precision 3.
    std::string payload = Item(kind % 2 ? 10 : C3rdPartyFormat::kDelimited, kind % 3 ? -1 : 1, ',', kind % 4);
    // The literal follows the 13 common bytes in a field of 33, here three letters and 30 NULs.
    // Only a pointer is passed on, without a length, so the payload itself has to be long enough
    // for its kind.
    if (kind == party3_ItemText)
      payload += std::string("lit") + std::string(30, '\0');
    f.AddNEZLineItem(kind, payload.data());
  }
  const std::string two = Le(2, 4);
  f.AddImportRule(party3_RuleSkipHeaderLines, two.data());
  std::string prefix(33, '\0');
  std::memcpy(prefix.data(), "#", 1);
  f.AddImportRule(party3_RuleSkipPrefixedLines, prefix.data());
  f.AddEmptyImportRule(20);
  f.AddEmptyImportRule(23);
  const std::string numbers = Le(0, 4) + Le(100, 4);
  f.AddExportRule(party3_RuleRenumberNullNames, numbers.data());
  std::string header(1000, '\0');
  // Two-byte characters, low byte first: the zero fill supplies the high bytes of N and E as well
  // as the terminator.
  header[0] = 'N';
  header[2] = 'E';
  f.AddExportRule(party3_RuleHeaderLine, header.data());
  f.AddEmptyExportRule(party3_RuleFooterLine);
  f.AddEmptyExportRule(30);
}

} // namespace

TEST_F(Fd3Test, TheFileLayoutIsWrittenByteForByte)
{
  C3rdPartyFormat f;
  f.SetName(L"Survey");
  f.SetExtension(L"TXT");
  const std::string name = Item(C3rdPartyFormat::kDelimited, 0, ',', 0);
  f.AddNEZLineItem(party3_ItemName, name.data());
  const std::string two = Le(2, 4);
  f.AddImportRule(party3_RuleSkipHeaderLines, two.data());
  party3_Error error = party3_NoError;
  ASSERT_EQ(f.Write(Path("survey.fd3").c_str(), &error), 1);

  // The header takes 378 bytes: 98 before the directory, then 20 entries of 14 bytes. Starting
  // from zeros pins the bytes that are not set below too, such as the unused entries.
  std::string golden(378, '\0');
  std::memcpy(golden.data(), "Halvex FD3", 11);
  golden.replace(16, 4, Le(1, 4));
  golden.replace(20, 4, Le(1, 4));
  golden.replace(28, 2, Le(33, 2));
  const std::u16string survey = u"Survey";
  for (std::size_t i = 0; i < survey.size(); ++i)
    golden.replace(30 + 2 * i, 2, Le(survey[i], 2));
  golden.replace(96, 2, Le(20, 2));
  // Fills one directory entry in place: kind, the value 4, the offset of the block and the offset
  // of its first record, or 0xFFFFFFFE for none. Index 1 starts at 98 + 14 = 112. It only
  // overwrites bytes inside the header, so it can be mixed with the appends that make golden
  // longer.
  const auto entry = [&golden](int index, std::uint16_t kind, std::uint32_t block, std::uint32_t first) {
    golden.replace(98 + 14 * static_cast<std::size_t>(index), 14, Le(kind, 2) + Le(4, 4) + Le(block, 4) + Le(first, 4));
  };
  // Section 1 at 378: block, then its record (14 + 13 bytes).
  entry(0, 1, 378, 382);
  // The record is kind 2, payload length 13, payload offset 382 + 14 = 396 and the offset of the
  // next record, where 0xFFFFFFFE ends the chain. The payload ends at 396 + 13 = 409, where the
  // next section starts.
  golden += Le(0, 4) + Le(2, 2) + Le(13, 4) + Le(396, 4) + Le(0xFFFFFFFE, 4) + name;
  // Section 20 at 409: block, then its record (14 + 4 bytes).
  entry(1, 20, 409, 413);
  golden += Le(0, 4) + Le(21, 2) + Le(4, 4) + Le(427, 4) + Le(0xFFFFFFFE, 4) + two;
  // Section 30 at 431: block only.
  entry(2, 30, 431, 0xFFFFFFFE);
  golden += Le(0, 4);
  entry(3, 40, 435, 0xFFFFFFFE);
  golden += std::string("TXT\0", 4);
  EXPECT_EQ(Bytes("survey.fd3"), golden);
  testsupport::LeaveFuzzSeed("wendlo-fd3", "survey.fd3", golden);
}

TEST_F(Fd3Test, WriteReadWriteIsByteIdentical)
{
  C3rdPartyFormat f;
  FillEveryKind(f);
  party3_Error error = party3_NoError;
  ASSERT_EQ(f.Write(Path("a.fd3").c_str(), &error), 1);
  EXPECT_EQ(f.FilePath(), CString(Path("a.fd3").c_str()));
  C3rdPartyFormat g(CString(Path("a.fd3").c_str()));
  EXPECT_EQ(g.Name(), CString(L"Every kind"));
  EXPECT_EQ(g.Extension(), CString(L"TXT"));
  EXPECT_TRUE(g.IsImportable() && g.IsExportable());
  // Kinds 2 to 19 make 18 items, so a kind sits at its own number less 2, and index 6 is kind 8.
  ASSERT_EQ(g.NumberOfNEZLineItems(), 18);
  EXPECT_EQ(g.NumberOfImportRules(), 4);
  EXPECT_EQ(g.NumberOfExportRules(), 4);
  EXPECT_EQ(g.NthNEZLineItemType(6), party3_ItemText);
  EXPECT_EQ(std::string(static_cast<const char*>(g.NthNEZLineItem(6)) + 13), "lit");
  EXPECT_EQ(g.NthNEZLineItemWidth(1), 10);
  EXPECT_EQ(g.NthNEZLineItemDelimiter(1), ',');
  EXPECT_EQ(g.NthNEZLineItemPrecision(1), 3);
  ASSERT_EQ(g.Write(Path("b.fd3").c_str(), &error), 1);
  EXPECT_EQ(Bytes("a.fd3"), Bytes("b.fd3"));
  testsupport::LeaveFuzzSeed("wendlo-fd3", "every_kind.fd3", Bytes("a.fd3"));
  wchar_t internal[40] = {};
  EXPECT_EQ(party3_GetInternalName(Path("a.fd3").c_str(), internal), 1);
  EXPECT_EQ(std::wstring(internal), L"Every kind");
}

// The name field is UTF-16: a character beyond the 16-bit range goes out as its surrogate pair
// and comes back as itself; one that no longer fits the 32 units is left out whole.
TEST_F(Fd3Test, ANameBeyondSixteenBitsComesBackAsItWasWritten)
{
  // 31 letters and a surrogate pair are 33 units, one more than fit. Half a pair would be a broken
  // character, so only the letters may come back.
  const std::wstring thirtyOne(31, L'a');
  const struct {
    std::wstring written;
    std::wstring read;
  } cases[] = {
      {L"Road \U0001F6A7 works", L"Road \U0001F6A7 works"},
      {thirtyOne + L"\U0001F6A7", thirtyOne},
  };
  for (const auto& c : cases) {
    C3rdPartyFormat f;
    f.SetName(CString(c.written.c_str()));
    party3_Error error = party3_NoError;
    ASSERT_EQ(f.Write(Path("named.fd3").c_str(), &error), 1);
    C3rdPartyFormat g(CString(Path("named.fd3").c_str()));
    EXPECT_EQ(std::wstring(g.Name().GetString()), c.read);
    wchar_t internal[40] = {};
    EXPECT_EQ(party3_GetInternalName(Path("named.fd3").c_str(), internal), 1);
    EXPECT_EQ(std::wstring(internal), c.read);
  }
}

TEST_F(Fd3Test, MalformedFilesAreRefusedWithErrorOne)
{
  C3rdPartyFormat f;
  FillEveryKind(f);
  const std::string good = f.ToBytes();
  const std::size_t firstRecord = 382; // section 1's first record
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The two cuts fall inside the directory, which runs from 98 to 378, and inside the 14 bytes
  // that open the first record at 382.
  std::vector<Case> cases = {
      {"empty", ""},
      {"other signature", "Halvex FD4" + good.substr(10)},
      {"signature without its NUL", good.substr(0, 10) + "X" + good.substr(11)},
      {"cut in the header", good.substr(0, 200)},
      {"cut in a record", good.substr(0, 390)},
  };
  std::string longName = good;
  longName.replace(28, 2, Le(34, 2));
  cases.push_back({"name field of 34 units", longName});
  std::string loop = good;
  // The offset of the next record is the last field of those 14 bytes, at 2 + 4 + 4 = 10. Pointing
  // it at the record itself makes a chain without an end, which the reader has to notice instead
  // of following it forever.
  loop.replace(firstRecord + 10, 4, Le(static_cast<std::uint32_t>(firstRecord), 4));
  cases.push_back({"a chain that loops", loop});
  std::string outside = good;
  outside.replace(firstRecord + 10, 4, Le(0x7FFFFFF0, 4));
  cases.push_back({"a chain that leaves the file", outside});
  std::string entries = good;
  entries.replace(96, 2, Le(0xFFFF, 2));
  cases.push_back({"more directory entries than the file holds", entries});
  for (const Case& c : cases) {
    Put("bad.fd3", c.bytes);
    C3rdPartyFormat g;
    party3_Error error = party3_NoError;
    EXPECT_EQ(g.Read(Path("bad.fd3").c_str(), &error), 0) << c.name;
    EXPECT_EQ(error, party3_SourceError) << c.name;
    wchar_t internal[40] = {};
    EXPECT_EQ(party3_GetInternalName(Path("bad.fd3").c_str(), internal), 0) << c.name;
  }
  C3rdPartyFormat g;
  party3_Error error = party3_NoError;
  EXPECT_EQ(g.Read(Path("missing.fd3").c_str(), &error), 0);
  EXPECT_EQ(error, party3_SourceError);
}

TEST_F(Fd3Test, TheBuiltInFormatsAreNamedAndNeverWritten)
{
  C3rdPartyFormat f;
  party3_Error error = party3_NoError;
  ASSERT_EQ(f.Read(L"autocad dxf", &error), 1);
  EXPECT_EQ(f.Name(), CString(L"Autocad DXF"));
  EXPECT_EQ(f.Kind(), 1);
  EXPECT_EQ(f.Extension(), CString(L"DXF"));
  EXPECT_TRUE(f.IsImportable());
  EXPECT_FALSE(f.IsExportable());
  ASSERT_EQ(f.Read(L"Autocad DWG", &error), 1);
  EXPECT_EQ(f.Kind(), 0);
  const std::filesystem::path current = std::filesystem::current_path();
  // A built-in name taken as a relative path would create a file in the current folder, so that is
  // switched to the still empty scratch folder. It is switched back before TearDown deletes the
  // scratch folder; an ASSERT in between could leave the test before that.
  std::filesystem::current_path(m_folder);
  EXPECT_EQ(f.Write(L"Autocad DXF", &error), 1);
  EXPECT_TRUE(std::filesystem::is_empty(m_folder));
  std::filesystem::current_path(current);
  EXPECT_EQ(f.Write(L"/no/such/folder/x.fd3", &error), 0);
  EXPECT_EQ(error, party3_DestinationError);
}

TEST_F(Fd3Test, AFailedRewriteLeavesTheOldFile)
{
  C3rdPartyFormat f;
  FillEveryKind(f);
  party3_Error error = party3_NoError;
  ASSERT_EQ(f.Write(Path("keep.fd3").c_str(), &error), 1);
  const std::string before = Bytes("keep.fd3");
  // Without write permission on the folder no entry can be created, renamed or removed in it,
  // while keep.fd3 itself stays writable. The failure expected below therefore depends on Write
  // needing a new entry in the folder. The permissions are restored before the checks so that
  // TearDown can delete the files.
  std::filesystem::permissions(m_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  f.SetName(L"Changed");
  const int written = f.Write(Path("keep.fd3").c_str(), &error);
  std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all);
  // Root is not held back by the permissions, so its write may succeed, and a failure cannot be
  // demanded.
  if (::geteuid() != 0) {
    EXPECT_EQ(written, 0);
    EXPECT_EQ(error, party3_DestinationError);
  }
  if (!written) {
    EXPECT_EQ(Bytes("keep.fd3"), before);
  }
}

TEST_F(Fd3Test, LineItemsSwapWithTheirFields)
{
  C3rdPartyFormat f;
  EXPECT_EQ(f.SwapLineitems(0, party3_SwapDown), -1);
  f.AddNEZLineItem(party3_ItemName, Item(12, -1, ',', 0).data());
  f.AddNEZLineItem(party3_ItemNorthing, Item(C3rdPartyFormat::kDelimited, 1, ' ', 3).data());
  // A swap needs a neighbour on the side it goes to: the last item cannot go down, the first
  // cannot go up, and -1 is no item.
  EXPECT_EQ(f.SwapLineitems(1, party3_SwapDown), -1);
  EXPECT_EQ(f.SwapLineitems(0, party3_SwapUp), -1);
  EXPECT_EQ(f.SwapLineitems(-1, party3_SwapUp), -1);
  // The whole item moves: width 12 goes with the name to index 1, the space and precision 3 with
  // the northing to index 0.
  EXPECT_EQ(f.SwapLineitems(0, party3_SwapDown), 1);
  EXPECT_EQ(f.NthNEZLineItemType(0), party3_ItemNorthing);
  EXPECT_EQ(f.NthNEZLineItemType(1), party3_ItemName);
  EXPECT_EQ(f.NthNEZLineItemWidth(1), 12);
  EXPECT_EQ(f.NthNEZLineItemDelimiter(0), ' ');
  EXPECT_EQ(f.NthNEZLineItemPrecision(0), 3);
  EXPECT_EQ(f.SetNthNEZLineItemType(5, party3_ItemText), 0);
  EXPECT_EQ(f.SetNthNEZLineItemType(1, party3_ItemText), 1);
  EXPECT_EQ(f.NthNEZLineItemWidth(1), 0); // re-created empty
  f.DeleteNthNEZLineItem(7);
  f.DeleteNthNEZLineItem(0);
  EXPECT_EQ(f.NumberOfNEZLineItems(), 1);
}

namespace {

// A comma-separated format: name, northing, easting, elevation, description.
void CommaFormat(C3rdPartyFormat& f, bool descriptionLast = true)
{
  f.AddNEZLineItem(party3_ItemName, Item(C3rdPartyFormat::kDelimited, 0, ',', 0).data());
  f.AddNEZLineItem(party3_ItemNorthing, Item(C3rdPartyFormat::kDelimited, 0, ',', 3).data());
  f.AddNEZLineItem(party3_ItemEasting, Item(C3rdPartyFormat::kDelimited, 0, ',', 3).data());
  f.AddNEZLineItem(party3_ItemElevation, Item(C3rdPartyFormat::kDelimited, 0, ',', 3).data());
  if (descriptionLast)
    f.AddNEZLineItem(party3_ItemDescription, Item(C3rdPartyFormat::kDelimited, 0, ',', 0).data());
}

} // namespace

TEST_F(Fd3Test, LinesAreParsedByTheFormat)
{
  C3rdPartyFormat comma;
  CommaFormat(comma);
  C3rdPartyFormat noDescription;
  CommaFormat(noDescription, false);
  C3rdPartyFormat fixed;
  // Two columns without a delimiter: characters 0 to 3 are the name and 4 to 11 the northing, so a
  // line needs 12 characters. In the matching case below the northing column holds two spaces and
  // 1234.5, and the final 0 lies beyond it; the short line has only 8 characters.
  fixed.AddNEZLineItem(party3_ItemName, Item(4, -1, 0, 0).data());
  fixed.AddNEZLineItem(party3_ItemNorthing, Item(8, 1, 0, 2).data());
  struct Case {
    const char* name;
    const C3rdPartyFormat* format;
    std::string line;
    int matched;
    double north;
    const wchar_t* description;
  };
  // A trailing description may be absent, but a trailing number may not. The overlong line has 9 +
  // 495 = 504 characters. North and description are compared only in the cases that match, so
  // their values in the other rows are placeholders.
  const std::vector<Case> cases = {
      {"all columns", &comma, "P1,100.5,200,3,kerb stone", 1, 100.5, L"kerb stone"},
      {"missing last description", &comma, "P1,100.5,200,3", 1, 100.5, L""},
      {"missing elevation column", &noDescription, "P1,100.5,200", 0, GEO_UNSET, L""},
      {"letters after a number", &comma, "P1,100.5x,200,3,d", 0, GEO_UNSET, L""},
      {"a space after a number", &comma, "P1,100.5 ,200,3,d", 1, 100.5, L"d"},
      {"fixed width", &fixed, "P1    1234.50", 1, 1234.5, L""},
      {"fixed width past the end", &fixed, "P1    12", 0, GEO_UNSET, L""},
      {"line over 499 characters", &comma, "P1,1,2,3," + std::string(495, 'x'), 0, GEO_UNSET, L""},
  };
  for (const Case& c : cases) {
    geo_nee nee{};
    geo_llh llh{};
    CString name, description, layer, attributes[6];
    party3_Error err = party3_NoError;
    EXPECT_EQ(c.format->ParseNEZLine(c.line.c_str(), nee, llh, name, description, layer, err, attributes), c.matched)
        << c.name;
    if (c.matched) {
      EXPECT_EQ(nee.north, c.north) << c.name;
      EXPECT_EQ(description, CString(c.description)) << c.name;
      EXPECT_EQ(name, CString(L"P1")) << c.name;
    } else {
      EXPECT_EQ(err, party3_LineMismatch) << c.name;
    }
    // The format target's input: the format's file, the marker FF FE, then the line.
    testsupport::LeaveFuzzSeed("wendlo-fd3", "line-" + std::to_string(&c - cases.data()),
                               c.format->ToBytes() + "\xFF\xFE" + c.line);
  }
}

TEST_F(Fd3Test, ASpaceDelimitedTextWithSpacesIsQuotedAndReadBackWhole)
{
  C3rdPartyFormat f;
  f.AddNEZLineItem(party3_ItemName, Item(C3rdPartyFormat::kDelimited, 0, ' ', 0).data());
  f.AddNEZLineItem(party3_ItemDescription, Item(C3rdPartyFormat::kDelimited, 0, ' ', 0).data());
  f.AddNEZLineItem(party3_ItemNorthing, Item(C3rdPartyFormat::kDelimited, 0, ' ', 3).data());
  // Right-justified in 10 characters, 7.25 gets six spaces in front, after the one that delimits
  // the northing. It has no delimiter of its own, so the literal END follows directly.
  f.AddNEZLineItem(party3_ItemEasting, Item(10, 1, 0, 2).data());
  std::string literal = Item(C3rdPartyFormat::kDelimited, 0, 0, 0) + "END" + std::string(30, '\0');
  f.AddNEZLineItem(party3_ItemText, literal.data());
  const geo_nee point{12.5, 7.25, 0.0};
  std::string line;
  ASSERT_EQ(f.FormatNEZLine(line, L"P 1", L"top of kerb", nullptr, &point, nullptr, 0, nullptr), 1);
  EXPECT_EQ(line, "\"P 1\" \"top of kerb\" 12.500       7.25END");
  geo_nee nee{};
  geo_llh llh{};
  CString name, description, layer, attributes[6];
  party3_Error err = party3_NoError;
  ASSERT_EQ(f.ParseNEZLine(line.c_str(), nee, llh, name, description, layer, err, attributes), 1);
  EXPECT_EQ(name, CString(L"P 1"));
  EXPECT_EQ(description, CString(L"top of kerb"));
  EXPECT_EQ(nee.north, 12.5);
  EXPECT_EQ(nee.east, 7.25);

  C3rdPartyFormat empty;
  // The line still holds the text from above, so the check also shows that old contents are
  // replaced and not appended to.
  ASSERT_EQ(empty.FormatNEZLine(line, L"P", nullptr, nullptr, &point, nullptr, 0, nullptr), 1);
  EXPECT_EQ(line, "");
  EXPECT_EQ(C3rdPartyFormat::IsLineBlank("   "), 1);
  EXPECT_EQ(C3rdPartyFormat::IsLineBlank(""), 1);
  EXPECT_EQ(C3rdPartyFormat::IsLineBlank(" x "), 0);
}

// A fixed-width format's texts come back without the padding the export put on either side, in
// a format of fixed columns alone and in one whose other columns are space-delimited.
TEST_F(Fd3Test, FixedWidthTextsReadBackWithoutTheirPaddingWhateverTheJustification)
{
  struct Case {
    const char* what;
    std::int32_t justification;
    char numberDelimiter; // 0: fixed-width numbers as well
  };
  const Case cases[] = {
      {"right-justified, all fixed", 1, 0},
      {"left-justified, all fixed", -1, 0},
      {"right-justified, space-delimited numbers", 1, ' '},
      {"left-justified, space-delimited numbers", -1, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C3rdPartyFormat f;
    // Both forms write three decimals, and the coordinates below end in .125, .5 and .25, which
    // three decimals and a binary double hold exactly. That is why the results can be compared
    // with EXPECT_EQ.
    const std::string number =
        c.numberDelimiter ? Item(C3rdPartyFormat::kDelimited, 0, c.numberDelimiter, 3) : Item(14, 1, 0, 3);
    // MH 12 fills 5 of 12 characters, so 7 spaces go before or after it, depending on the
    // justification. Only this padding may be removed; the space inside the text has to stay.
    f.AddNEZLineItem(party3_ItemName, Item(12, c.justification, 0, 0).data());
    f.AddNEZLineItem(party3_ItemNorthing, number.data());
    f.AddNEZLineItem(party3_ItemEasting, number.data());
    f.AddNEZLineItem(party3_ItemElevation, number.data());
    f.AddNEZLineItem(party3_ItemLayer, Item(14, c.justification, 0, 0).data());
    f.AddNEZLineItem(party3_ItemDescription, Item(16, c.justification, 0, 0).data());
    const geo_nee point{6123456.125, 512345.5, 101.25};
    std::string line;
    ASSERT_EQ(f.FormatNEZLine(line, L"MH 12", L"top of lid", L"Storm drain", &point, nullptr, 0, nullptr), 1);
    geo_nee nee{};
    geo_llh llh{};
    CString name, description, layer, attributes[6];
    party3_Error err = party3_NoError;
    ASSERT_EQ(f.ParseNEZLine(line.c_str(), nee, llh, name, description, layer, err, attributes), 1) << line;
    EXPECT_EQ(name, CString(L"MH 12")) << line;
    EXPECT_EQ(layer, CString(L"Storm drain")) << line;
    EXPECT_EQ(description, CString(L"top of lid")) << line;
    EXPECT_EQ(nee.north, 6123456.125);
    EXPECT_EQ(nee.east, 512345.5);
    EXPECT_EQ(nee.elev, 101.25);
  }
}

// A point's grid values go out in the user's distance units and come back as they went; one the
// point lacks (a control point without an elevation) goes out as an empty column, which the
// reader takes as no value, never as a 0 that would come back as a height.
TEST_F(Fd3Test, GridValuesGoOutInTheUsersUnitsAndMissingOnesStayMissing)
{
  C3rdPartyFormat f;
  CommaFormat(f, false);
  CQuantityUnits* units = CQuantityUnits::LocalInstance();
  ASSERT_NE(units, nullptr);
  // A US survey foot is 1200/3937 m, so 1200 m becomes 3937 feet, and 30.48 m is 100 international
  // feet. Different units for the two directions reveal a mix-up, and whole results lose nothing
  // to the three decimals.
  units->SetHorizontalDistance(hdist_USSurveyFeet);
  units->SetVerticalDistance(vdist_IntFeet);
  f.SetUnits(units);
  struct Case {
    const char* what;
    geo_nee point;
    const char* line;
  };
  const Case cases[] = {
      {"every value", {1200.0, 2400.0, 30.48}, "C1,3937.000,7874.000,100.000,"},
      {"no elevation", {1200.0, 2400.0, GEO_UNSET}, "C1,3937.000,7874.000,,"},
      {"no grid position", {GEO_UNSET, GEO_UNSET, 30.48}, "C1,,,100.000,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string line;
    ASSERT_EQ(f.FormatNEZLine(line, L"C1", nullptr, nullptr, &c.point, nullptr, 0, nullptr), 1);
    EXPECT_EQ(line, c.line);
    geo_nee nee{};
    geo_llh llh{};
    CString name, description, layer, attributes[6];
    party3_Error err = party3_NoError;
    ASSERT_EQ(f.ParseNEZLine(line.c_str(), nee, llh, name, description, layer, err, attributes), 1) << line;
    const double* written[] = {&c.point.north, &c.point.east, &c.point.elev};
    const double* read[] = {&nee.north, &nee.east, &nee.elev};
    for (int i = 0; i < 3; ++i) {
      // A missing value has to come back as exactly the marker; the others went through two unit
      // conversions and get a small tolerance.
      if (*written[i] == GEO_UNSET)
        EXPECT_EQ(*read[i], GEO_UNSET) << i;
      else
        EXPECT_NEAR(*read[i], *written[i], 1e-9) << i;
    }
  }
  CQuantityUnits::DestroyLocalInstance(units);
}

TEST(Fd3Names, UniqueNamesCountUp)
{
  // A number after the last dash is counted up, also from 9 to 10. Where no number follows the
  // dash, as in A-B, a new -0 is appended. The doubled dash of A--3 comes out as one.
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> cases = {
      {L"P7", L"P7-0"}, {L"P7-0", L"P7-1"}, {L"P7-9", L"P7-10"}, {L"A-B", L"A-B-0"}, {L"A--3", L"A-4"},
      {L"", L"-0"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(C3rdPartyFormat::GenerateUniqueName(name), CString(expected)) << name;
  std::vector<CString> parts;
  EXPECT_EQ(C3rdPartyFormat::SplitString(L"a--b", L"-", parts, true), 2);
  // Without a separator in the text the count is 0, yet the text itself is still stored as the
  // last piece.
  EXPECT_EQ(C3rdPartyFormat::SplitString(L"ab", L"-", parts, true), 0);
  EXPECT_EQ(parts.back(), CString(L"ab"));
  EXPECT_EQ(C3rdPartyFormat::SplitString(L"", L"-", parts, true), 0);
}
