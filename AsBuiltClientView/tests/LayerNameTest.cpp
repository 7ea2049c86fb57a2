/*
 * Checks both directions of the layer name text, which joins a type code, a project, a surface and
 * a function code with double tabs. Building encodes the wide strings as UTF-8 and parsing decodes
 * them again, while codes that are not four bytes long are refused with an exception.
 */
#include "AsBuiltClientView/LayerName.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace asbuilt_client_view;

TEST(LayerName, BuildsTheTabJoinedFourCCText)
{
  // Codes are written lowest byte first, so 0x74696E6D becomes the bytes 6D 6E 69 74, read as
  // mnit.
  const std::string name = BuildLayerName(0x74696E6D, L"job7", L"pad", 0x68676874);
  EXPECT_EQ(name, "mnit\t\tjob7\t\tpad\t\tthgh");
  EXPECT_EQ(name.size(), 21u);
  // An empty surface keeps its separators, which leaves four tabs in a row.
  EXPECT_EQ(BuildLayerName(0x61626C74, L"Fl\u00fcgel", L"", 0x68676874), "tlba\t\tFl\xc3\xbcgel\t\t\t\tthgh");
}

TEST(LayerName, SplitsWhatItHasAndLeavesTheRest)
{
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t type;
    std::wstring project, surface;
    std::uint32_t function;
  };
  // The values old and 1 are the presets, expected wherever the text has no such piece. Pieces
  // after the fourth are ignored.
  const Case cases[] = {
      {"example", "mnit\t\tjob7\t\tpad\t\tthgh", 0x74696E6D, L"job7", L"pad", 0x68676874},
      {"empty project", "mnit\t\t\t\tpad\t\tthgh", 0x74696E6D, L"", L"pad", 0x68676874},
      {"type only", "tlba", 0x61626C74, L"old", L"old", 1},
      {"two pieces", "tlba\t\tjob", 0x61626C74, L"job", L"old", 1},
      {"single tab is text", "mnit\t\tjo\tb7\t\tpad\t\tthgh\t\textra", 0x74696E6D, L"jo\tb7", L"pad",
       0x68676874},
      {"utf-8", "mnit\t\tFl\xc3\xbcgel\t\tpad\t\tthgh", 0x74696E6D, L"Fl\u00fcgel", L"pad", 0x68676874},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t type = 0, function = 1;
    std::wstring project = L"old", surface = L"old";
    ParseLayerName(c.text, type, project, surface, function);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(project, c.project);
    EXPECT_EQ(surface, c.surface);
    EXPECT_EQ(function, c.function);
  }
}

TEST(LayerName, RefusesPartsThatAreNotFourBytes)
{
  std::uint32_t type = 0, function = 0;
  std::wstring project, surface;
  // The first text has seven bytes and no separator; the second ends in a code of three.
  const std::pair<const char*, const char*> cases[] = {
      {"tinmesh", "Expected surface type component of layer name as fourcc in string form"},
      {"mnit\t\tjob7\t\tpad\t\tthg", "Expected function component of layer name as fourcc in string form"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseLayerName(text, type, project, surface, function);
      FAIL() << text;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}
