#include "velmora/cameras/CameraReply.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using velmora::cameras::CameraReply;
using velmora::cameras::ImageSizeFromReply;
using velmora::cameras::PresetsFromReplies;
using velmora::cameras::SteppedZoomLevel;
using velmora::cameras::ZoomLevelFromValue;
using velmora::cameras::ZoomValueForLevel;

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

Pairs Read(const wchar_t* text)
{
  CameraReply reply;
  reply.Parse(text);
  Pairs pairs;
  for (const auto& [k, v] : reply.Pairs())
    pairs.emplace_back(k.GetString(), v.GetString());
  return pairs;
}

CameraReply Parsed(const wchar_t* text)
{
  CameraReply reply;
  reply.Parse(text);
  return reply;
}

} // namespace

TEST(CameraReply, ReadsKeyValueLinesWhateverTheirEnds)
{
  struct Case {
    const wchar_t* text;
    Pairs pairs;
  };
  const Case cases[] = {
      {L"a=1\r\nb=2\r\n", {{L"a", L"1"}, {L"b", L"2"}}},
      {L"a=1\nb=2", {{L"a", L"1"}, {L"b", L"2"}}},
      {L"a=1\rb=2\r", {{L"a", L"1"}, {L"b", L"2"}}},
      {L"no pair here\r\na=1\r\n", {{L"a", L"1"}}},
      {L"a=\r\nb=2\r\n", {{L"b", L"2"}}},
      {L"=x\r\nb=2", {{L"b", L"2"}}},
      {L"a=1=2\r\n", {{L"a", L"1"}}},
      {L"pan=-10.5\r\nzoom=4999\r\nautofocus=on\r\n",
       {{L"pan", L"-10.5"}, {L"zoom", L"4999"}, {L"autofocus", L"on"}}},
      {L"\r\n\r\na=1", {{L"a", L"1"}}},
      {L"a=1\n\rb=2", {{L"a", L"1"}, {L"b", L"2"}}},
      {L"", {}},
      {L"=", {}},
      {L"just text", {}},
      {L"# Error: no such group\r\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.text), c.pairs) << testing::PrintToString(std::wstring(c.text));
    CameraReply reply;
    EXPECT_EQ(reply.Parse(c.text), !c.pairs.empty());
  }
}

TEST(CameraReply, ValueIsTheFirstOfTheKeyWithoutRegardToCase)
{
  const CameraReply reply = Parsed(L"Zoom=10\r\nzoom=20\r\nfocus=near\r\n");
  EXPECT_EQ(reply.Value(L"ZOOM"), L"10");
  EXPECT_EQ(reply.Value(L"Focus"), L"near");
  EXPECT_EQ(reply.Value(L"iris"), L"");
  CameraReply again = reply;
  EXPECT_FALSE(again.Parse(L"")) << "an empty reply empties the pairs";
  EXPECT_EQ(again.Count(), 0u);
}

TEST(CameraReply, KeepsAtMostItsBoundOfPairs)
{
  std::wstring text;
  for (std::size_t i = 0; i < CameraReply::kMaxPairs + 10; ++i)
    text += L"k" + std::to_wstring(i) + L"=v\n";
  CameraReply reply;
  EXPECT_TRUE(reply.Parse(CString(text.c_str())));
  EXPECT_EQ(reply.Count(), CameraReply::kMaxPairs);
}

// A reply of a million characters, nearly all empty lines or lines without '=' and with no
// carriage return, is read through once: the pair after them is found (reading each line's
// marks from its own start on took minutes here).
TEST(CameraReply, ManyLinesWithoutPairsAreReadThroughToThePairAfterThem)
{
  for (const wchar_t* filler : {L"\n", L"no pair here\n"}) {
    std::wstring text;
    while (text.size() < static_cast<std::size_t>(CameraReply::kMaxText) - 64)
      text += filler;
    text += L"zoom=4999\n";
    CameraReply reply;
    ASSERT_TRUE(reply.Parse(CString(text.c_str())));
    EXPECT_EQ(reply.Count(), 1u);
    EXPECT_EQ(reply.Value(L"zoom"), CString(L"4999"));
  }
}

TEST(CameraReply, ImageSizeFromResolutionSquarePixelsAndVideoType)
{
  struct Case {
    const wchar_t* type;
    const wchar_t* square;
    const wchar_t* resolution;
    bool read;
    int width, height;
  };
  const Case cases[] = {
      {L"NTSC", L"no", L"2CIF", true, 704, 480},   {L"PAL", L"yes", L"QCIF", true, 160, 144},
      {L"pal", L"no", L"4cif", true, 704, 576},    {L"ntsc", L"YES", L"2CIFEXP", true, 640, 480},
      {L"PAL", L"no", L"CIF", true, 352, 288},     {L"NTSC", L"yes", L"CIF", true, 320, 240},
      {L"PAL", L"no", L"1280x720", false, -1, -1}, {L"PAL", L"no", L"CIFX", false, -1, -1},
  };
  for (const Case& c : cases) {
    CString text;
    text.Format(L"ImageSource.I0.Video.DetectedType=%s\r\nImage.I0.Appearance.SquarePixelEnabled=%s\r\n"
                L"Image.I0.Appearance.Resolution=%s\r\n",
                c.type, c.square, c.resolution);
    int width = -1, height = -1;
    EXPECT_EQ(ImageSizeFromReply(Parsed(text), width, height), c.read) << c.resolution;
    EXPECT_EQ(width, c.width) << c.resolution;
    EXPECT_EQ(height, c.height) << c.resolution;
  }
  int width = -1, height = -1;
  EXPECT_FALSE(ImageSizeFromReply(Parsed(L"Image.I0.Appearance.Resolution=4CIF\r\n"), width, height))
      << "three pairs or nothing";
  EXPECT_FALSE(
      ImageSizeFromReply(Parsed(L"a=1\nb=2\nc=3\nImage.I0.Appearance.Resolution=4CIF\n"), width, height));
  EXPECT_EQ(width, -1);
}

TEST(CameraReply, PresetListWithTheHomePreset)
{
  struct Case {
    const wchar_t* presets;
    const wchar_t* home;
    bool read;
    std::vector<std::wstring> names;
    int homeIndex;
  };
  const Case cases[] = {
      {L"presetposno1=Gate\r\npresetposno2=Yard%20East\r\npresetposno3=Pit\r\n",
       L"PTZ.Preset.P0.HomePosition=2\r\n",
       true,
       {L"Gate", L"Yard East", L"Pit"},
       1},
      {L"presetposno1=Gate\r\npresetposno2=Pit\r\n",
       L"PTZ.Preset.P0.HomePosition=7\r\n",
       true,
       {L"Gate", L"Pit"},
       -1},
      // Once the home preset is found the keys are no longer read.
      {L"presetposno1=Gate\r\nother=Pit\r\n",
       L"PTZ.Preset.P0.HomePosition=1\r\n",
       true,
       {L"Gate", L"Pit"},
       0},
      {L"presetposno1=Gate\r\nother=Pit\r\n", L"PTZ.Preset.P0.HomePosition=2\r\n", false, {L"Gate"}, -1},
      {L"presetposno1234567890123456789012345678901=Gate\r\n",
       L"PTZ.Preset.P0.HomePosition=1\r\n",
       false,
       {},
       -1},
      {L"presetposno123456789012345678901234567890=Gate\r\n",
       L"PTZ.Preset.P0.HomePosition=123456789012345678901234567890\r\n",
       true,
       {L"Gate"},
       0},
      {L"presetposno=Gate\r\n", L"PTZ.Preset.P0.HomePosition=1\r\n", false, {}, -1},
      {L"presetposno1=a%26b%3Dc\r\n", L"PTZ.Preset.P0.HomePosition=1\r\n", true, {L"a&b=c"}, 0},
      {L"presetposno1=Gate\r\n", L"a=1\r\nb=2\r\n", false, {L"untouched"}, 5},
      {L"", L"PTZ.Preset.P0.HomePosition=1\r\n", false, {L"untouched"}, 5},
  };
  for (const Case& c : cases) {
    std::vector<CString> names = {L"untouched"};
    int home = 5;
    EXPECT_EQ(PresetsFromReplies(Parsed(c.presets), Parsed(c.home), names, home), c.read) << c.presets;
    std::vector<std::wstring> got;
    for (const CString& n : names)
      got.emplace_back(n.GetString());
    EXPECT_EQ(got, c.names) << c.presets;
    EXPECT_EQ(home, c.homeIndex) << c.presets;
  }
}

TEST(CameraZoom, LevelsAndCameraValues)
{
  const std::pair<int, int> sent[] = {{0, 1}, {1, 100}, {49, 4900}, {50, 5000}, {99, 9899}, {100, 9999}};
  for (const auto& [level, value] : sent)
    EXPECT_EQ(ZoomValueForLevel(level), value) << level;
  struct Read {
    const wchar_t* value;
    bool ok;
    int level;
  };
  const Read read[] = {{L"4999", true, 49},   {L"5000", true, 50}, {L"1", true, 0},
                       {L"9999", true, 100},  {L"9998", true, 99}, {L"0", true, 0},
                       {L"19999", true, 100}, {L"-5", false, -1},  {L"12a", false, -1},
                       {L"", false, -1},      {L" 12", false, -1}, {L"99999999999", false, -1}};
  for (const Read& r : read) {
    int level = -1;
    EXPECT_EQ(ZoomLevelFromValue(r.value, level), r.ok) << r.value;
    EXPECT_EQ(level, r.level) << r.value;
  }
}

TEST(CameraZoom, StepsGrowWithTheLevelAndStopAtTheEnds)
{
  struct Case {
    int level, direction, next;
  };
  const Case cases[] = {
      {7, 1, 8},    {8, 1, 10},   {13, 1, 15},  {14, 1, 17},   {19, 1, 22},  {20, 1, 25},
      {39, 1, 44},  {40, 1, 50},  {95, 1, 100}, {100, 1, 100}, {0, 1, 1},    {8, -1, 7},
      {9, -1, 7},   {15, -1, 13}, {16, -1, 13}, {22, -1, 19},  {23, -1, 18}, {44, -1, 39},
      {45, -1, 35}, {3, -1, 2},   {0, -1, 0},   {100, -1, 90}, {5, 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SteppedZoomLevel(c.level, c.direction), c.next) << c.level << " " << c.direction;
}
