// The legacy MB3 machine description into a machine header: its name and machine type, the
// directory's bounds, blocks beyond the file, and old position logs that carry one.
#include "rigvane/machine/XMLMB3Converter.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <vector>

using namespace positionlogtest;

namespace mb3_converter_test {
namespace {

// One directory entry and its payload. The two defaulted fields use marker values, so a test
// cannot ask for a declared size of exactly 0xFFFFFFFF or for an offset of 0: both would be
// replaced by computed values.
struct Block {
  std::uint16_t type;
  std::string bytes;
  std::uint32_t declaredSize = 0xFFFFFFFF; // the block's own length unless given
  std::uint32_t offset = 0;                // after the directory unless given
};

// An MB3 file: signature, versions, name and a directory of `blocks` (count `count`, or the
// number of blocks), the blocks' bytes after the directory.
std::string MB3(const std::wstring& name, const std::vector<Block>& blocks, std::uint32_t major = 1,
                std::uint32_t minor = 0, int count = -1)
{
  // The explicit length keeps the zero byte and the five bytes behind it; without it the string
  // would end at the zero. The text takes 10 bytes, the zero is byte 10 and the whole is 16 long.
  std::string out("Halvex MB3\0\x11\x22\x33\x44\x55", 16);
  out += LE(major) + LE(minor) + LE<std::uint32_t>(0) + LE<std::uint16_t>(33);
  // Always 33 units, padded with zeros. A name of 33 or more characters fills the field and leaves
  // no terminating zero, which the long-name tests rely on.
  for (int i = 0; i < 33; ++i)
    out += LE<std::uint16_t>(i < static_cast<int>(name.size()) ? static_cast<std::uint16_t>(name[i]) : 0);
  // A given count changes only the number stored in the file; the entries written below still
  // follow the blocks, so the two can be made to disagree.
  const int entries = count < 0 ? static_cast<int>(blocks.size()) : count;
  out += LE<std::uint16_t>(static_cast<std::uint16_t>(entries));
  // Versions from 1.4 on, and all from 2.0, carry a second directory; 1.0 to 1.3 do not.
  const bool second = major >= 2 || minor >= 4;
  // Offsets count from the start of the file. The head is 16 + 14 + 66 + 2 = 98 bytes and an entry
  // is 10, so the data of a single block starts at 108, or at 120 when the 12 bytes of the second
  // directory come between.
  std::uint32_t next = static_cast<std::uint32_t>(out.size() + 10 * blocks.size() + (second ? 2 + 10 : 0));
  std::string data;
  for (const Block& b : blocks) {
    const std::uint32_t size =
        b.declaredSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(b.bytes.size()) : b.declaredSize;
    const std::uint32_t offset = b.offset ? b.offset : next;
    out += LE(b.type) + LE(size) + LE(offset);
    // A block with its own offset has only its entry written; its bytes are dropped and take no
    // room, so the blocks after it stay where their entries say. A false declared size does not
    // move them either, since the step is the real length.
    if (!b.offset) {
      next += static_cast<std::uint32_t>(b.bytes.size());
      data += b.bytes;
    }
  }
  // One entry of type 7 with size and offset 0, placed before the data as the offsets above
  // assume.
  if (second)
    out += LE<std::uint16_t>(1) + LE<std::uint16_t>(7) + LE<std::uint32_t>(0) + LE<std::uint32_t>(0);
  return out + data;
}

// Runs each file through a real file on disk and a fresh converter and document, so no case
// inherits state from the one before it.
class MB3Converter : public ::testing::Test {
protected:
  MB3Converter() : folder("mb3converter") {}

  // Converts the bytes; the header the document then holds.
  bool Convert(const std::string& bytes, XMLMachine& header)
  {
    WriteBytes(folder.Path("m.mb3"), bytes);
    CXMLMachineFile file;
    file.NewDocument();
    CXMLMB3Converter converter;
    const bool converted = converter.LoadAndConvert(folder.PathText("m.mb3"), file);
    // Checked for failing files too: a failed conversion is told by the false return alone and
    // leaves no error string id.
    EXPECT_EQ(converter.GetErrorStringID(), 0u);
    // Cleared first, because some tests pass the same header to several conversions and would
    // otherwise read the type left by the last one.
    header = XMLMachine();
    headerMade = file.ExtractHeader(header, 0);
    return converted;
  }

  custommachinetest::ScratchFolder folder;
  // Kept apart from the result of Convert, because a conversion can fail and still leave a header
  // in the document.
  bool headerMade = false;
};

TEST_F(MB3Converter, TheNameAndTheTypeBlockGiveTheHeader)
{
  const std::string blade(50, '\x01');
  struct Case {
    std::vector<Block> blocks;
    bool converted;
    const wchar_t* type;
    const char* what;
  };
  const Case cases[] = {
      {{{1, LE<std::uint16_t>(1)}}, true, L"Motor Grader", "a type-1 block with code 1 first"},
      {{{2, blade}, {1, LE<std::uint16_t>(14) + "more"}}, true, L"Light Truck", "after a blade block"},
      {{{2, blade}, {3, std::string(12, '\0')}}, true, L"None", "no type-1 block"},
      {{{1, LE<std::uint16_t>(3)}}, true, L"", "an unknown code: an empty type"},
      {{{4, "x", 4, 0x7FFFFFF0}, {1, LE<std::uint16_t>(0)}},
       true,
       L"BullDozer",
       "a block of type 4 beyond the end is not read"},
      {{{1, LE<std::uint16_t>(5), 2, 0x7FFFFFF0}}, false, L"None", "a known block beyond the end fails"},
      {{{1, LE<std::uint16_t>(2), 5000}}, false, L"None", "a known block longer than the file fails"},
      {{{1, std::string(1, '\x02')}}, false, L"None", "a type block too short for its code"},
      {{{1, LE<std::uint16_t>(2) + std::string(400, '\x7F')}},
       true,
       L"Range Pole",
       "a block larger than its record is read to the record's size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLMachine header;
    EXPECT_EQ(Convert(MB3(L"Grader 7", c.blocks), header), c.converted);
    // Required in the failing cases as well: a bad block fails the conversion after the header
    // exists, so the name stays and the type is None. An unknown code differs from that, since it
    // succeeds and leaves the type empty.
    ASSERT_TRUE(headerMade);
    EXPECT_EQ(header.Name, CString(L"Grader 7"));
    EXPECT_EQ(header.Type, CString(c.type));
    EXPECT_EQ(header.Last2D3DButtonCombo, 0u);
  }
}

TEST_F(MB3Converter, ADirectoryCountAbove10ReadsTenEntries)
{
  // Eleven entries are written; the eleventh names the type but is never read.
  std::vector<Block> blocks(10, Block{2, std::string(50, '\0')});
  blocks.push_back({1, LE<std::uint16_t>(1)});
  // The stored count is 12 although 11 entries follow. Had the eleventh been read, the type would
  // be Motor Grader instead of None.
  std::string bytes = MB3(L"Dozer", blocks, 1, 0, 12);
  XMLMachine header;
  EXPECT_TRUE(Convert(bytes, header));
  EXPECT_EQ(header.Type, CString(L"None"));
}

TEST_F(MB3Converter, ASecondDirectoryIsReadByVersionAndAShortOneFails)
{
  XMLMachine header;
  EXPECT_TRUE(Convert(MB3(L"V2", {{1, LE<std::uint16_t>(5)}}, 2, 0), header));
  EXPECT_EQ(header.Type, CString(L"Generic Elevation"));
  EXPECT_TRUE(Convert(MB3(L"V14", {{1, LE<std::uint16_t>(1)}}, 1, 4), header));
  EXPECT_EQ(header.Type, CString(L"Motor Grader"));
  // A version-2 header cut inside its second directory.
  const std::string whole = MB3(L"Cut", {}, 2, 0);
  // With no blocks the file ends with the second directory, 98 + 12 = 110 bytes, so the cut takes
  // the last entry's offset field. Unlike a bad block, this failure leaves no header at all.
  EXPECT_FALSE(Convert(whole.substr(0, whole.size() - 4), header));
  EXPECT_FALSE(headerMade);
}

TEST_F(MB3Converter, AMissingFileAWrongSignatureOrAShortHeadMakeNoHeader)
{
  // This file has a 30-byte fixed part, 66 bytes of name, a 2-byte count and one 10-byte entry;
  // the cuts below each end inside one of these parts.
  const std::string good = MB3(L"Rig", {{1, LE<std::uint16_t>(1)}});
  std::string wrong = good;
  wrong[10] = 'X'; // the zero byte after the signature text
  struct Case {
    std::string bytes;
    const char* what;
  };
  const Case cases[] = {
      {"", "an empty file"},
      {good.substr(0, 29), "part of the fixed bytes"},
      {wrong, "no zero byte after the signature"},
      {std::string("Halvex MB2\0", 11) + good.substr(11), "another signature"},
      {good.substr(0, 30 + 40), "part of the name"},
      {good.substr(0, 30 + 66 + 2 + 5), "part of the directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLMachine header;
    EXPECT_FALSE(Convert(c.bytes, header));
    EXPECT_FALSE(headerMade);
  }
  CXMLMachineFile file;
  file.NewDocument();
  CXMLMB3Converter converter;
  EXPECT_FALSE(converter.LoadAndConvert(folder.PathText("none.mb3"), file));
}

TEST_F(MB3Converter, ALongNameIsCutToItsBuffer)
{
  XMLMachine header;
  ASSERT_TRUE(Convert(MB3(std::wstring(40, L'N'), {}), header));
  // The file holds 33 units of the 40, and the header keeps 32 of them.
  EXPECT_EQ(header.Name, CString(std::wstring(32, L'N').c_str()));
}

// The name is held in UTF-16: a character beyond the basic plane is a surrogate pair, one
// character of the header's name; a pair that the buffer would cut in half is left out whole.
TEST_F(MB3Converter, ASurrogatePairInTheNameIsOneCharacterNeverCutInHalf)
{
  // Spelled as two units because MB3 writes each wchar_t as 16 bits. The expected names use the
  // single code point, which is one wchar_t where that type is 32 bits wide.
  const std::wstring pair = {wchar_t(0xD834), wchar_t(0xDD1E)}; // U+1D11E as the file holds it
  const struct {
    std::wstring units;
    std::wstring name;
    const char* what;
  } cases[] = {
      {L"Dozer " + pair, L"Dozer \U0001D11E", "at the end"},
      {pair + L" Dozer", L"\U0001D11E Dozer", "at the start"},
      {std::wstring(30, L'N') + pair, std::wstring(30, L'N') + L"\U0001D11E", "filling the buffer"},
      {std::wstring(31, L'N') + pair, std::wstring(31, L'N'), "cut in half by the buffer"},
  };
  // With 30 letters the pair takes units 31 and 32 and just fits. With 31 only its first half
  // would fit, so the name ends after the letters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XMLMachine header;
    ASSERT_TRUE(Convert(MB3(c.units, {}), header));
    EXPECT_EQ(std::wstring(header.Name.GetString()), c.name);
  }
}

TEST_F(MB3Converter, AConverterCopiesItsTables)
{
  CXMLMB3Converter original;
  CXMLMB3Converter copy(original);
  CXMLMB3Converter assigned;
  assigned = copy;
  // The third converter is assigned from the copy, so its answers have passed through both the
  // copy constructor and the assignment. Code 3 has no type and gives an empty string, the same
  // result as in the header test.
  for (const auto* converter : {&original, &copy, &assigned}) {
    EXPECT_EQ(converter->MachineType(0), CString(L"BullDozer"));
    EXPECT_EQ(converter->MachineType(14), CString(L"Light Truck"));
    EXPECT_EQ(converter->MachineType(3), CString());
  }
}

TEST_F(MB3Converter, AVersion2LogCarriesItsMachineAsAnMB3File)
{
  const std::string mb3 = MB3(L"Grader 7", {{1, LE<std::uint16_t>(1)}});
  std::string bytes =
      Head(2, static_cast<std::uint32_t>(mb3.size()), static_cast<std::uint32_t>(mb3.size()), kT0, 44) + mb3 +
      std::string(44, '\0');
  WriteBytes(folder.Path("old.ml3"), bytes);
  testsupport::LeaveFuzzSeed("mb3", "grader.mb3", mb3);
  testsupport::LeaveFuzzSeed("machinepositionlog", "version2_mb3.ml3", bytes);
  CMachinePositionLogFile log;
  ASSERT_EQ(log.Open(folder.PathText("old.ml3"), CFile::modeRead | CFile::shareDenyWrite), 1);
  CXMLMachineFile file;
  ASSERT_TRUE(log.GetMachineXML(file));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  EXPECT_EQ(header.Name, CString(L"Grader 7"));
  EXPECT_EQ(header.Type, CString(L"Motor Grader"));
  CString name;
  std::uint64_t first = 0;
  ASSERT_TRUE(log.GetFileInfo(name, first));
  EXPECT_EQ(name, CString(L"Grader 7"));

  // A version-3 log reads the same bytes as XML, which they are not.
  bytes.replace(4, 4, LE<std::uint32_t>(3));
  WriteBytes(folder.Path("three.ml3"), bytes);
  CMachinePositionLogFile three;
  // Opening still succeeds, as the embedded machine is judged only when it is asked for.
  ASSERT_EQ(three.Open(folder.PathText("three.ml3"), CFile::modeRead | CFile::shareDenyWrite), 1);
  EXPECT_FALSE(three.GetMachineXML(file));
}

} // namespace
} // namespace mb3_converter_test
