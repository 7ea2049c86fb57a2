// The command table: every row's text formatted with typed values against the golden table of
// texts, the tag, and the filling rules.
#include "dovrel/gnss/JCommandTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

struct GoldenRow {
  unsigned number = 0;
  std::vector<JFill> fills;
  std::string text;
};

// "0x00B<TAB>s:/dev/ser/b|d:1.13<TAB>expected text": the row's typed values and its text.
std::vector<GoldenRow> ReadGolden()
{
  std::ifstream in(std::string(VELMORA_TEST_DATA) + "/CommandTexts.txt");
  std::vector<GoldenRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos)
      continue;
    GoldenRow row;
    row.number = static_cast<unsigned>(std::stoul(line.substr(0, tab1), nullptr, 16));
    std::stringstream values(line.substr(tab1 + 1, tab2 - tab1 - 1));
    std::string value;
    while (std::getline(values, value, '|')) {
      const char type = value[0];
      const std::string v = value.substr(2);
      switch (type) {
      case 's': row.fills.emplace_back(v); break;
      case 'g': row.fills.emplace_back(v); break;
      case 'i': row.fills.emplace_back(static_cast<long long>(std::stoll(v))); break;
      case 'u': row.fills.emplace_back(static_cast<unsigned long long>(std::stoull(v))); break;
      case 'c': row.fills.emplace_back(v[0]); break;
      case 'd': row.fills.emplace_back(std::stod(v)); break;
      default: break;
      }
    }
    row.text = line.substr(tab2 + 1);
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(JCommandTable, EveryRowFormatsToItsGoldenText)
{
  const std::vector<GoldenRow> golden = ReadGolden();
  ASSERT_FALSE(golden.empty());
  std::size_t count = 0;
  const JCommandRow* rows = JCommandRows(count);
  std::set<unsigned> inTable;
  for (std::size_t i = 0; i < count; ++i)
    inTable.insert(rows[i].Number);
  std::set<unsigned> inGolden;
  for (const GoldenRow& g : golden) {
    SCOPED_TRACE(g.number);
    inGolden.insert(g.number);
    const JCommandRow* row = FindJCommandRow(g.number);
    ASSERT_NE(row, nullptr);
    if (g.number == JGPS_UnknownCommand) {
      // The untagged generic text goes out as it stands.
      EXPECT_EQ(std::get<std::string>(g.fills[0]), g.text);
      continue;
    }
    const bool tagged = !(row->Marks & (JMarkNoTag | JMarkTunnelTag));
    const std::optional<std::string> text = FormatJCommand(row->Template, tagged ? JCommandTag(g.number) : "", g.fills);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, g.text);
  }
  EXPECT_EQ(inTable, inGolden);
}

TEST(JCommandTable, RowsAreInNumberOrderAndFoundByNumber)
{
  std::size_t count = 0;
  const JCommandRow* rows = JCommandRows(count);
  for (std::size_t i = 1; i < count; ++i)
    EXPECT_LT(rows[i - 1].Number, rows[i].Number);
  // Reserved numbers and the generic numbers above the table have no row.
  for (unsigned reserved : {0x025u, 0x040u, 0x091u, 0x1EEu, 0x21Eu, 0xFFFu})
    EXPECT_EQ(FindJCommandRow(reserved), nullptr) << reserved;
  EXPECT_EQ(FindJCommandRow(0x00B)->Kind, JCommandKind::Accepted);
  EXPECT_EQ(FindJCommandRow(0x002)->Kind, JCommandKind::Plain);
  EXPECT_EQ(FindJCommandRow(0x181)->Kind, JCommandKind::None);
  EXPECT_TRUE(FindJCommandRow(0x0B2)->Marks & JMarkScrambled);
  EXPECT_TRUE(FindJCommandRow(0x12E)->Marks & JMarkTunnelTag);
  EXPECT_TRUE(FindJCommandRow(0x0CE)->Marks & JMarkNoTag);
}

TEST(JCommandTable, PasswordAndPinRowsAreMarkedSecret)
{
  std::size_t count = 0;
  const JCommandRow* rows = JCommandRows(count);
  std::set<unsigned> secret;
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].Marks & JMarkSecret)
      secret.insert(rows[i].Number);
  EXPECT_EQ(secret, (std::set<unsigned>{0x05E, 0x074, 0x084, 0x089, 0x08D, 0x094, 0x1C3}));
}

// The modem profile's variable values carry the modem's PIN and the PPP password; the variable
// names that precede them do not.
TEST(JCommandTable, ModemProfileValuesAreSecretAndTheirNamesAreNot)
{
  ASSERT_NE(FindJCommandRow(0x094), nullptr);
  EXPECT_TRUE(FindJCommandRow(0x094)->Marks & JMarkSecret);
  ASSERT_NE(FindJCommandRow(0x093), nullptr);
  EXPECT_FALSE(FindJCommandRow(0x093)->Marks & JMarkSecret);
}

TEST(JCommandTable, TagIsThreeUpperCaseHexDigitsBetweenPercentSigns)
{
  const std::pair<unsigned, const char*> cases[] = {{0x007, "%007%"}, {0x1A3, "%1A3%"}, {0x000, "%000%"},
                                                    {0xFFF, "%FFF%"}, {0x21E, "%21E%"}};
  for (const auto& [number, tag] : cases)
    EXPECT_EQ(JCommandTag(number), tag);
}

TEST(JCommandTable, FillingTakesTypedValuesOnly)
{
  const char* templ = "%sset,/par/ntrip/caster/passwd,\"%s\"";
  // A text holding percent signs and conversions stays text.
  EXPECT_EQ(FormatJCommand(templ, "%074%", {std::string("%s%n%x")}).value(),
            "%074%set,/par/ntrip/caster/passwd,\"%s%n%x\"");
  // A missing value or a value of the wrong type formats nothing.
  EXPECT_FALSE(FormatJCommand(templ, "%074%", {}).has_value());
  EXPECT_FALSE(FormatJCommand("%sset,/par/pos/elm,%i", "%007%", {2.5}).has_value());
  EXPECT_FALSE(FormatJCommand("%sset,/par/pos/elm,%i", "%007%", {std::string("13")}).has_value());
  // Unsigned placeholders take non-negative integers; numbers take integers.
  EXPECT_EQ(FormatJCommand("%sset,/par/cmr/base/svm,%u", "", {20LL}).value(), "set,/par/cmr/base/svm,20");
  EXPECT_FALSE(FormatJCommand("%sset,/par/cmr/base/svm,%u", "", {-1LL}).has_value());
  EXPECT_EQ(FormatJCommand("%sset,hd/len/2,%0.3f", "%098%", {1LL}).value(), "%098%set,hd/len/2,1.000");
  // "%%" is a percent sign; extra values are ignored.
  EXPECT_EQ(FormatJCommand("%%dm", "", {7LL}).value(), "%dm");
}

// The receiver reads a quoted text up to the next double quote and a command up to its line end,
// with no escape for either: a text that holds one would end its field or its command early and
// hand the rest to the receiver as further fields or commands, so it formats nothing.
TEST(JCommandTable, ATextThatWouldEndItsFieldOrItsCommandEarlyFormatsNothing)
{
  const struct {
    unsigned number;
    std::vector<JFill> fills;
    bool formats;
  } cases[] = {
      {0x074, {std::string("pa\"ss")}, false},
      {0x074, {std::string("pw\",/par/ntrip/caster/user,\"other")}, false},
      {0x073, {std::string("\"")}, false},
      {0x070, {std::string("caster\".test")}, false},
      {0x072, {std::string("SITE\"1")}, false},
      {0x05E, {'a', std::string("12\"34")}, false},
      {0x084, {std::string("pw\"")}, false},
      {0x085, {std::string("\"apn")}, false},
      {0x089, {std::string("a\"b")}, false},
      {0x08D, {std::string("a\"b")}, false},
      {0x1C3, {std::string("00\"0")}, false},
      // A line end starts another command, quoted or not.
      {0x074, {std::string("pw\r\n%%set,/par/reset,yes")}, false},
      {0x073, {std::string("user\n")}, false},
      {0x05F, {'a', std::string("0123\rdm")}, false},
      {0x094, {'a', std::string("pw\nset,/par/reset,yes")}, false},
      // What the receiver reads as one text stays.
      {0x074, {std::string("pa'ss,{x};%")}, true},
      {0x05F, {'a', std::string("*99#")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const JCommandRow* row = FindJCommandRow(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(FormatJCommand(row->Template, JCommandTag(c.number), c.fills).has_value(), c.formats);
  }
}

// The modem's number to dial and the profile's variable values go unquoted as one field, which
// the receiver ends at a ',': a text holding one formats nothing, every other text as before.
TEST(JCommandTable, ACommaInABareFieldFormatsNothing)
{
  const struct {
    unsigned number;
    std::vector<JFill> fills;
    std::optional<std::string> text;
  } cases[] = {
      {0x05F, {'a', std::string("0123,456")}, std::nullopt},
      {0x094, {'b', std::string("site,apn")}, std::nullopt},
      {0x094, {'b', std::string(",")}, std::nullopt},
      {0x05F, {'a', std::string("*99#")}, "%05F%set,/par/modem/a/dial,*99#"},
      {0x094, {'b', std::string("site.apn")}, "%094%set,/par/com/b/vvalue,site.apn"},
      // A quoted field holds the comma.
      {0x085, {std::string("site,apn")}, "%085%set,/par/ppp/gprs/pdp/apn,\"site,apn\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const JCommandRow* row = FindJCommandRow(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(FormatJCommand(row->Template, JCommandTag(c.number), c.fills, row->Marks), c.text);
  }
}

} // namespace
