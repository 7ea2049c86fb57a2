// The point-of-interest name table: names match exactly, several share one text, an unknown name
// gives 0 and an empty text without entering the table, and "None" shows "None".
#include "rigvane/views/POINameToTransStr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(POINameToTransStr, NamesGiveTheirIdAndTheIdsText)
{
  const CPOIName_To_TransStr table;
  const struct {
    const wchar_t* name;
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {L"Blade", 13140, L"Blade"},
      {L"Fixed Blade", 13140, L"Blade"},
      {L"Vodozori Blade", 13140, L"Blade"},
      {L"Mold", 13923, L"Mold"},
      {L"Loader Bucket", 13183, L"Attachment"},
      {L"Implement Left", 13568, L"Left"},
      {L"Left", 13568, L"Left"},
      {L"Scraper - Front", 13918, L"Front Scraper"},
      {L"MixerDrum", 13871, L"Rotary Mixer"},
      {L"Drill Tip", 13367, L"Tip"},
      {L"Excavator bucket base", 14335, L"Bottom of bucket"},
      {L"Payload", 14454, L"Payload"},
      // The id of "None" is a caption about materials: the name shows as itself.
      {L"None", 13393, L"None"},
      // Exact matches only.
      {L"blade", 0, L""},
      {L"Left Edge", 0, L""},
      {L"left", 0, L""},
      {L"", 0, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table.GetResourceID(c.name), c.id);
    EXPECT_EQ(std::wstring(table.GetTransString(c.name).GetString()), c.text);
  }
}

TEST(POINameToTransStr, TheTableHoldsItsFortyOneNamesAndUnknownNamesDoNotEnterIt)
{
  const CPOIName_To_TransStr table;
  EXPECT_EQ(table.Table().size(), 41u) << "\"Mold\" is entered twice";
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(table.GetResourceID(L"blade"), 0u);
    EXPECT_TRUE(table.GetTransString(L"blade").IsEmpty());
  }
  EXPECT_EQ(table.Table().size(), 41u);
  EXPECT_EQ(table.Table().count(L"blade"), 0u);
}

} // namespace
