#include "dovrel/gnss/GPSScrambler.h"

#include "platform/base/Registry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace gnss {

namespace {

constexpr char kFirst = '0';
constexpr char kLast = 'o'; // '0' + 63
constexpr std::string_view kPunctuation = ":;<=>?@[\\]^_`";
constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\GPS";
constexpr std::size_t kKeyBytes = 16;

bool InRange(char c)
{
  return c >= kFirst && c <= kLast;
}

// The 6-bit value a character carries, or -1 when it carries none.
int ValueOf(char c, const ScramblerTables& tables)
{
  if (InRange(c))
    return kPunctuation.find(c) == std::string_view::npos ? c - kFirst : -1;
  const std::size_t sub = tables.Substitutes.find(c);
  return sub == std::string::npos ? -1 : kPunctuation[sub] - kFirst;
}

char CharacterOf(int value, const ScramblerTables& tables)
{
  const char c = static_cast<char>(kFirst + value);
  const std::size_t punct = kPunctuation.find(c);
  return punct == std::string_view::npos ? c : tables.Substitutes[punct];
}

// Takes the values out of the text, leaving '0' where each was.
std::vector<int> TakeValues(char* text, std::size_t length, const ScramblerTables& tables)
{
  std::vector<int> values;
  values.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
    if (const int v = ValueOf(text[i], tables); v >= 0) {
      values.push_back(v);
      text[i] = kFirst;
    }
  return values;
}

void PutValues(char* text, std::size_t length, const std::vector<int>& values, const ScramblerTables& tables)
{
  std::size_t next = 0;
  for (std::size_t i = 0; i < length && next < values.size(); ++i)
    if (text[i] == kFirst)
      text[i] = CharacterOf(values[next++], tables);
}

std::array<unsigned char, kKeyBytes> KeyBytes(const char* key)
{
  std::array<unsigned char, kKeyBytes> bytes{};
  for (std::size_t i = 0; key && i < kKeyBytes && key[i]; ++i)
    bytes[i] = static_cast<unsigned char>(key[i]);
  return bytes;
}

int Passes(std::size_t n)
{
  const long passes = static_cast<long>(n) * 7 / 3 - 2;
  return passes > 0 ? static_cast<int>(passes) : 0;
}

// One pass's masks depend only on the last three elements, which the pass leaves alone, so
// applying it twice gives the values back.
void MixPass(std::vector<int>& a, const std::array<unsigned char, kKeyBytes>& key, const std::string& keyText)
{
  const std::size_t n = a.size();
  if (n < 4)
    return;
  const int last = a[n - 1], secondLast = a[n - 2], thirdLast = a[n - 3];
  for (std::size_t j = 0; j + 4 <= n; ++j) {
    const int shifted = last >> ((j / 8) % 32);
    const int mask = (shifted | thirdLast) ^ static_cast<unsigned char>(keyText[(j ^ secondLast) % 64]) ^ key[j % kKeyBytes];
    a[j] ^= mask & 0x3F;
  }
}

std::string ReadSetting(HKEY key, const wchar_t* name)
{
  WCHAR value[128] = {};
  DWORD size = sizeof value - sizeof(WCHAR);
  DWORD type = 0;
  if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  std::string text;
  for (const WCHAR* c = value; *c; ++c)
    text.push_back(*c < 0x80 ? static_cast<char>(*c) : '\0');
  return text;
}

} // namespace

bool ScramblerTables::Valid() const
{
  if (Substitutes.size() != kPunctuation.size() || KeyText.size() != 64)
    return false;
  for (std::size_t i = 0; i < Substitutes.size(); ++i) {
    const char c = Substitutes[i];
    if (c <= ' ' || c > '~' || InRange(c) || Substitutes.find(c) != i)
      return false;
  }
  return true;
}

ScramblerTables DefaultScramblerTables()
{
  return {"pqrstuvwxyz!&", "Jq7Vd2LmX9fRk4Tz1WcHs8NbY6gPe3QaZ0uMv5KiB7rFx2DnE9hUt4OyGw1SjC6l"};
}

ScramblerTables InstalledScramblerTables()
{
  ScramblerTables tables = DefaultScramblerTables();
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return tables;
  ScramblerTables installed = tables;
  if (std::string subs = ReadSetting(key, L"ScramblerSubstitutes"); !subs.empty())
    installed.Substitutes = subs;
  if (std::string text = ReadSetting(key, L"ScramblerKeyText"); !text.empty())
    installed.KeyText = text;
  RegCloseKey(key);
  // A setting that does not make a usable table leaves the defaults for both.
  return installed.Valid() ? installed : tables;
}

void ScrambleText(char* text, std::size_t length, const char* key, const ScramblerTables& tables)
{
  std::vector<int> values = TakeValues(text, length, tables);
  const auto bytes = KeyBytes(key);
  for (int pass = Passes(values.size()); pass > 0; --pass) {
    MixPass(values, bytes, tables.KeyText);
    std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
  }
  PutValues(text, length, values, tables);
}

void UnscrambleText(char* text, std::size_t length, const char* key, const ScramblerTables& tables)
{
  std::vector<int> values = TakeValues(text, length, tables);
  const auto bytes = KeyBytes(key);
  for (int pass = Passes(values.size()); pass > 0; --pass) {
    if (!values.empty())
      std::rotate(values.begin(), values.begin() + 1, values.end());
    MixPass(values, bytes, tables.KeyText);
  }
  PutValues(text, length, values, tables);
}

} // namespace gnss
