#include "velmora/cameras/CameraNames.h"

#include "platform/base/Path.h"

#include <gtest/gtest.h>

#include <string>

using velmora::cameras::DecodePresetName;
using velmora::cameras::EncodePresetName;
using velmora::cameras::SafeFileNamePart;

TEST(CameraNames, PresetNamesGoOutAsOneQueryValue)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* sent;
  };
  const Case cases[] = {
      {L"Gate", L"Gate"},
      {L"Yard East 2", L"Yard%20East%202"},
      {L"pit-1_b", L"pit-1_b"},
      {L"a&home=yes", L"a%26home%3Dyes"},
      {L"x?y#z", L"x%3Fy%23z"},
      {L"50%", L"50%25"},
      {L"Br\u00fccke", L"Br%C3%BCcke"},
      {L"cam\U0001F4F7", L"cam%F0%9F%93%B7"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(EncodePresetName(c.name).GetString()), c.sent) << c.sent;
    EXPECT_EQ(std::wstring(DecodePresetName(c.sent).GetString()), c.name) << "back from " << c.sent;
  }
}

TEST(CameraNames, ListedNamesKeepWhatIsNoEscape)
{
  struct Case {
    const wchar_t* listed;
    const wchar_t* name;
  };
  const Case cases[] = {{L"Yard%20East", L"Yard East"}, {L"100%", L"100%"}, {L"a%2", L"a%2"},
                        {L"a%zzb", L"a%zzb"},           {L"%41%42", L"AB"}, {L"plain", L"plain"}};
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(DecodePresetName(c.listed).GetString()), c.name) << c.listed;
}

TEST(CameraNames, TheCameraNameIsOneSafeFileNamePart)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* part;
  };
  const Case cases[] = {
      {L"Gate", L"Gate"},
      {L"Gate North 2", L"Gate North 2"},
      {L"../../etc/passwd", L"__._etc_passwd"},
      {L"..", L"camera"},
      {L".", L"camera"},
      {L"...hidden", L"_hidden"},
      {L"a\\b/c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
      {L"tab\there", L"tab_here"},
      {L"  spaced  ", L"spaced"},
      {L"ends with dots...", L"ends with dots"},
      {L"v1..2", L"v1.2"},
      {L"", L"camera"},
      {L"Br\u00fccke", L"Br\u00fccke"},
  };
  for (const Case& c : cases) {
    const CString part = SafeFileNamePart(c.name);
    EXPECT_EQ(std::wstring(part.GetString()), c.part) << c.part;
    EXPECT_EQ(part.Find(L".."), -1);
    EXPECT_EQ(part.FindOneOf(L"/\\"), -1);
  }
  const CString longName(L'x', 300);
  EXPECT_EQ(SafeFileNamePart(longName).GetLength(), velmora::cameras::kMaxFileNamePart);
}

// A file name holds at most 255 bytes, and a CJK character takes three of them in UTF-8: the part
// is cut on a whole character at its byte share, and every name within the share stays as it is.
TEST(CameraNames, ALongNameIsCutOnAWholeCharacterWithinTheBytesAFileNameTakes)
{
  using velmora::cameras::kMaxFileNamePartBytes;
  const CString cjk3(L'\u6E2F', 1), umlaut2(L'\u00FC', 1), camera4(L'\U0001F4F7', 1);
  auto times = [](const CString& text, int n) {
    CString out;
    for (int i = 0; i < n; ++i)
      out += text;
    return out;
  };
  struct Case {
    const char* what;
    CString name;
    CString part;
  };
  const Case cases[] = {
      {"90 CJK", times(cjk3, 90), times(cjk3, 66)},
      {"66 CJK fit", times(cjk3, 66), times(cjk3, 66)},
      {"67 CJK", times(cjk3, 67), times(cjk3, 66)},
      {"one byte, then CJK", L"a" + times(cjk3, 70), L"a" + times(cjk3, 66)},
      {"two bytes, then CJK up to the share", L"ab" + times(cjk3, 70), L"ab" + times(cjk3, 66)},
      {"four-byte characters", times(camera4, 60), times(camera4, 50)},
      {"100 two-byte characters fit", times(umlaut2, 100), times(umlaut2, 100)},
      {"a blank inside stays", times(cjk3, 40) + L" " + times(cjk3, 40),
       times(cjk3, 40) + L" " + times(cjk3, 26)},
      {"no blank or dot left at the cut", times(cjk3, 66) + L". " + cjk3, times(cjk3, 66)},
      {"ASCII keeps its hundred characters", CString(L'x', 150), CString(L'x', 100)},
  };
  for (const Case& c : cases) {
    const CString part = SafeFileNamePart(c.name);
    EXPECT_EQ(std::wstring(part.GetString()), std::wstring(c.part.GetString())) << c.what;
    const std::string bytes = platform::PathToUtf8(part.GetString());
    EXPECT_LE(bytes.size(), kMaxFileNamePartBytes) << c.what;
    EXPECT_EQ(platform::PathFromUtf8(bytes), std::wstring(part.GetString()))
        << c.what << ": a character split";
  }
}
