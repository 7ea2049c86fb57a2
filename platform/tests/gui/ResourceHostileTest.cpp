// Truncated, corrupted and hostile compiled resources are refused without a crash.
#include "platform/gui/ResourceAccelerator.h"
#include "platform/gui/ResourceDialog.h"
#include "platform/gui/ResourceImage.h"
#include "platform/gui/ResourceMenu.h"
#include "platform/gui/ResourceWave.h"

#include "data/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Parse = std::function<bool(const BYTE*, size_t)>;

struct Kind {
  const char* what;
  LPCWSTR name;
  LPCWSTR type;
  Parse parse;
};

std::vector<Kind> Kinds()
{
  using namespace platform::gui;
  return {
      {"extended dialog", MAKEINTRESOURCE(IDD_KEYPAD), RT_DIALOG,
       [](const BYTE* d, size_t n) {
         DialogTemplate t;
         return ParseDialogTemplate(d, n, t);
       }},
      {"classic dialog", MAKEINTRESOURCE(IDD_CLASSIC), RT_DIALOG,
       [](const BYTE* d, size_t n) {
         DialogTemplate t;
         return ParseDialogTemplate(d, n, t);
       }},
      {"classic menu", MAKEINTRESOURCE(IDR_MAIN_MENU), RT_MENU,
       [](const BYTE* d, size_t n) {
         MenuTemplate m;
         return ParseMenuTemplate(d, n, m);
       }},
      {"extended menu", MAKEINTRESOURCE(IDR_EXT_MENU), RT_MENU,
       [](const BYTE* d, size_t n) {
         MenuTemplate m;
         return ParseMenuTemplate(d, n, m);
       }},
      {"accelerators", MAKEINTRESOURCE(IDR_KEYS), RT_ACCELERATOR,
       [](const BYTE* d, size_t n) {
         std::vector<AcceleratorEntry> t;
         return ParseAcceleratorTable(d, n, t);
       }},
      {"bitmap", MAKEINTRESOURCE(IDB_TINY), RT_BITMAP,
       [](const BYTE* d, size_t n) {
         BitmapResource b;
         return ParseBmpFile(d, n, b);
       }},
      {"cursor", MAKEINTRESOURCE(IDC_TINY), RT_GROUP_CURSOR,
       [](const BYTE* d, size_t n) {
         IconResource i;
         std::vector<std::uint32_t> pixels;
         return ParseIconFile(d, n, true, i) && DecodeIconImage(i.images[0], pixels);
       }},
      {"wave", L"BEEP", L"WAVE",
       [](const BYTE* d, size_t n) {
         WaveResource w;
         return ParseWaveFile(d, n, w);
       }},
  };
}

std::vector<BYTE> Bytes(const Kind& k)
{
  auto found = platform::gui::FindResourceBytes(nullptr, k.name, k.type);
  return found ? std::vector<BYTE>(found->data, found->data + found->size) : std::vector<BYTE>();
}

void PutU16(std::vector<BYTE>& b, size_t at, unsigned v)
{
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

void PutU32(std::vector<BYTE>& b, size_t at, std::uint32_t v)
{
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

} // namespace

TEST(ResourceHostile, EveryTruncationIsRefused)
{
  for (const Kind& k : Kinds()) {
    const std::vector<BYTE> full = Bytes(k);
    ASSERT_FALSE(full.empty()) << k.what;
    ASSERT_TRUE(k.parse(full.data(), full.size())) << k.what;
    for (size_t n = 0; n < full.size(); ++n) {
      // A copy of exactly n bytes, so that a read past the end is caught by the sanitizers.
      std::vector<BYTE> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(k.parse(cut.empty() ? nullptr : cut.data(), n)) << k.what << " cut to " << n;
    }
  }
}

TEST(ResourceHostile, RandomCorruptionNeverCrashes)
{
  std::mt19937 random(1234);
  for (const Kind& k : Kinds()) {
    const std::vector<BYTE> full = Bytes(k);
    ASSERT_FALSE(full.empty()) << k.what;
    for (int round = 0; round < 3000; ++round) {
      std::vector<BYTE> bytes = full;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f)
        bytes[random() % bytes.size()] = static_cast<BYTE>(random());
      k.parse(bytes.data(), bytes.size()); // any answer, but no crash and no overread
    }
  }
}

TEST(ResourceHostile, ForgedCountsAndLengthsAreRefused)
{
  using namespace platform::gui;
  {
    // A dialog whose item count promises far more items than there are.
    std::vector<BYTE> d = Bytes(Kinds()[0]);
    PutU16(d, 16, 0xFFFF);
    DialogTemplate t;
    EXPECT_FALSE(ParseDialogTemplate(d.data(), d.size(), t));
  }
  {
    // A classic menu whose items never mark the end of their level.
    std::vector<BYTE> m = {0, 0, 0, 0};
    for (int i = 0; i < 20; ++i) {
      m.insert(m.end(), {0, 0, 1, 0, 'a', 0, 0, 0}); // flags 0, id 1, "a"
    }
    MenuTemplate t;
    EXPECT_FALSE(ParseMenuTemplate(m.data(), m.size(), t));
  }
  {
    // Pop-ups nested thousands deep are refused, not followed down the stack.
    std::vector<BYTE> m = {0, 0, 0, 0};
    for (int i = 0; i < 5000; ++i)
      m.insert(m.end(), {0x90, 0, 'p', 0, 0, 0}); // MF_POPUP | MF_END, "p"
    m.insert(m.end(), {0x80, 0, 1, 0, 0, 0});
    MenuTemplate t;
    EXPECT_FALSE(ParseMenuTemplate(m.data(), m.size(), t));
  }
  {
    // Extended menu header with an offset beyond the data, and an unknown version.
    std::vector<BYTE> m = {1, 0, 0xFF, 0x7F, 0, 0, 0, 0};
    MenuTemplate t;
    EXPECT_FALSE(ParseMenuTemplate(m.data(), m.size(), t));
    m = {7, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ParseMenuTemplate(m.data(), m.size(), t));
  }
  {
    // Accelerators: undefined flag bits; a last entry that is not marked.
    std::vector<AcceleratorEntry> t;
    std::vector<BYTE> a = {0x81 | 0x40, 0, 'A', 0, 1, 0, 0, 0};
    EXPECT_FALSE(ParseAcceleratorTable(a.data(), a.size(), t));
    a = {0x01, 0, 'A', 0, 1, 0, 0, 0};
    EXPECT_FALSE(ParseAcceleratorTable(a.data(), a.size(), t));
  }
  {
    // A bitmap whose size needs more pixel rows than the file holds; one with 2^30 colours.
    std::vector<BYTE> b = Bytes(Kinds()[5]);
    PutU32(b, 18, 30000);
    BitmapResource r;
    EXPECT_FALSE(ParseBmpFile(b.data(), b.size(), r));
    b = Bytes(Kinds()[5]);
    PutU32(b, 46, 1u << 30);
    EXPECT_FALSE(ParseBmpFile(b.data(), b.size(), r));
    b = Bytes(Kinds()[5]);
    PutU32(b, 10, 0xFFFFFFF0u); // pixel offset beyond the file
    EXPECT_FALSE(ParseBmpFile(b.data(), b.size(), r));
  }
  {
    // A cursor image placed beyond the file, and one whose hot spot lies outside the image.
    std::vector<BYTE> c = Bytes(Kinds()[6]);
    PutU32(c, 18, 0xFFFFFFF0u);
    IconResource r;
    EXPECT_FALSE(ParseIconFile(c.data(), c.size(), true, r));
    c = Bytes(Kinds()[6]);
    PutU16(c, 10, 40);
    EXPECT_FALSE(ParseIconFile(c.data(), c.size(), true, r));
  }
  {
    // A wave whose data chunk claims more bytes than there are; one without a format chunk.
    std::vector<BYTE> w = Bytes(Kinds()[7]);
    PutU32(w, 40, 0xFFFFFFF0u);
    WaveResource r;
    EXPECT_FALSE(ParseWaveFile(w.data(), w.size(), r));
    w = Bytes(Kinds()[7]);
    std::copy_n("junk", 4, w.begin() + 12);
    EXPECT_FALSE(ParseWaveFile(w.data(), w.size(), r));
  }
}
