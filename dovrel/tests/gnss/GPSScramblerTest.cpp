// The receiver's command scrambling: what the receiver takes back, what it leaves in place, the key
// bytes that count, the bytes it puts on the line, and the installation's own tables.
#include "dovrel/gnss/GPSScrambler.h"

#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using gnss::ScramblerTables;

std::string Scrambled(std::string text, const char* key, const ScramblerTables& tables = gnss::DefaultScramblerTables())
{
  gnss::ScrambleText(text.data(), text.size(), key, tables);
  return text;
}

std::string Unscrambled(std::string text, const char* key,
                        const ScramblerTables& tables = gnss::DefaultScramblerTables())
{
  gnss::UnscrambleText(text.data(), text.size(), key, tables);
  return text;
}

bool CarriesAValue(char c, const ScramblerTables& tables)
{
  const std::string punctuation = ":;<=>?@[\\]^_`";
  return (c >= '0' && c <= 'o' && punctuation.find(c) == std::string::npos) ||
         tables.Substitutes.find(c) != std::string::npos;
}

TEST(GPSScrambler, TheReceiverTakesBackEveryTextWithTheSameKey)
{
  const ScramblerTables tables = gnss::DefaultScramblerTables();
  ASSERT_TRUE(tables.Valid());
  const char* texts[] = {
      "",
      "a",
      "ab",             // two values: passes, but nothing to mix
      "abcd",           // the fewest values a pass mixes
      "%123%set,pos/pd/sorvik/mode,on",
      "%7%set,/par/ref/sorvik/2/geo/fix,{W84,0.500000000000000000r,0.250000000000000000r,101.250}",
      "%12%print,/par/ref/sorvik//xyz/slf",
      "punctuation :;<=>?@[\\]^_` and substitutes pqrstuvwxyz!& side by side",
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000",
  };
  const char* keys[] = {"Zq81mKx0Lp2Vn7Rt", "short", "", "Zq81mKx0Lp2Vn7RtEXTRA"};
  for (const char* key : keys)
    for (const char* text : texts) {
      const std::string out = Scrambled(text, key);
      ASSERT_EQ(out.size(), std::string(text).size());
      EXPECT_EQ(Unscrambled(out, key), text) << "key \"" << key << "\": " << text;
    }
}

TEST(GPSScrambler, OnlyValueCharactersChangeAndTheyStayValueCharacters)
{
  const ScramblerTables tables = gnss::DefaultScramblerTables();
  const std::string text = "%123%set,pos/pd/sorvik/mode,on :;<=> {}~ \x01";
  const std::string out = Scrambled(text, "Zq81mKx0Lp2Vn7Rt");
  ASSERT_EQ(out.size(), text.size());
  EXPECT_NE(out, text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(CarriesAValue(out[i], tables), CarriesAValue(text[i], tables)) << "at " << i;
    if (!CarriesAValue(text[i], tables)) {
      EXPECT_EQ(out[i], text[i]) << "at " << i;
    }
  }
}

TEST(GPSScrambler, OnlyTheFirstSixteenKeyBytesCount)
{
  const std::string text = "%123%set,pos/pd/sorvik/mode,on";
  EXPECT_EQ(Scrambled(text, "Zq81mKx0Lp2Vn7RtAAAA"), Scrambled(text, "Zq81mKx0Lp2Vn7RtBBBB"));
  EXPECT_NE(Scrambled(text, "Zq81mKx0Lp2Vn7Rt"), Scrambled(text, "Zq81mKx0Lp2Vn7Rs"));
  // A key shorter than 16 bytes counts as padded with zeros.
  EXPECT_EQ(Scrambled(text, "short"), Scrambled(text, std::string("short\0\0\0", 8).c_str()));
  // Another key is not taken back as the text.
  EXPECT_NE(Unscrambled(Scrambled(text, "Zq81mKx0Lp2Vn7Rt"), "Zq81mKx0Lp2Vn7Rs"), text);
}

// The bytes on the line for one row and key with this system's tables: a change to the tables or
// the mixing that a receiver would no longer take fails here.
TEST(GPSScrambler, TheBytesOfARowOnTheLine)
{
  EXPECT_EQ(Scrambled("%123%set,pos/pd/sorvik/mode,on", "Zq81mKx0Lp2Vn7Rt"), "%VvI%DUC,CM6/2C/TfKwhq/nvDj,fM");
}

class InstalledTables : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const char* old = std::getenv("VELMORA_REGISTRY_FILE"))
      m_saved = old;
    m_file = ::testing::TempDir() + "scrambler-registry-" + std::to_string(::getpid()) + ".dat";
    std::remove(m_file.c_str());
    ::setenv("VELMORA_REGISTRY_FILE", m_file.c_str(), 1);
    platform::RegistryReloadForTest();
  }
  void TearDown() override
  {
    if (m_saved)
      ::setenv("VELMORA_REGISTRY_FILE", m_saved->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    std::remove(m_file.c_str());
  }
  static void Set(const wchar_t* name, const std::wstring& value)
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\GPS", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  std::string m_file;
  std::optional<std::string> m_saved;
};

TEST_F(InstalledTables, WithoutSettingsTheDefaultsHold)
{
  const ScramblerTables installed = gnss::InstalledScramblerTables();
  EXPECT_EQ(installed.Substitutes, gnss::DefaultScramblerTables().Substitutes);
  EXPECT_EQ(installed.KeyText, gnss::DefaultScramblerTables().KeyText);
}

TEST_F(InstalledTables, UsableSettingsReplaceTheDefaultsAndUnusableOnesLeaveThem)
{
  const std::wstring keyText(64, L'k');
  const struct {
    const wchar_t* substitutes;
    const wchar_t* keyText;
    bool taken;
  } cases[] = {
      {L"!#&pqrstuvwxy", keyText.c_str(), true},
      {L"!#&pqrstuvwx", keyText.c_str(), false},   // twelve substitutes
      {L"!#&pqrstuvwxA", keyText.c_str(), false},  // 'A' lies in the value range
      {L"!!&pqrstuvwxy", keyText.c_str(), false},  // one twice
      {L"!#&pqrstuvwxy", L"too short", false},
  };
  for (const auto& c : cases) {
    Set(L"ScramblerSubstitutes", c.substitutes);
    Set(L"ScramblerKeyText", c.keyText);
    const ScramblerTables installed = gnss::InstalledScramblerTables();
    const ScramblerTables expected =
        c.taken ? ScramblerTables{"!#&pqrstuvwxy", std::string(64, 'k')} : gnss::DefaultScramblerTables();
    EXPECT_EQ(installed.Substitutes, expected.Substitutes);
    EXPECT_EQ(installed.KeyText, expected.KeyText);
  }
}

} // namespace
