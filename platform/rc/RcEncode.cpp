/*
 * Turns parsed dialogs, menus, accelerator tables and strings into the byte vectors that become
 * resource data. An encoder fills a single Writer from the first byte of its resource to the last,
 * and helpers append to that same Writer, because padding is measured from the start of its
 * vector. Text goes through ToUtf16 on its way in. String blocks are the exception in shape: there
 * one Writer serves each block of 16 ids.
 */
#include "platform/rc/RcEncode.h"

#include <algorithm>
#include <cctype>

namespace velmora_rc {

namespace {

class Writer {
public:
  std::vector<std::uint8_t> bytes;

  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v)
  {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v)
  {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Text(const std::string& utf8)
  {
    for (char16_t c : ToUtf16(utf8))
      U16(c);
    U16(0);
  }
  void Align4()
  {
    while (bytes.size() % 4)
      U8(0);
  }
  // A text or, when `ordinal` is set, 0xFFFF and the ordinal; nothing at all is one 0.
  void NameOrOrdinal(const std::optional<ResId>& id)
  {
    if (!id) {
      U16(0);
    } else if (id->isNumber) {
      U16(0xFFFF);
      U16(id->number);
    } else {
      Text(id->text);
    }
  }
};

// The position in kAtoms is the encoding, so the order of the names must not change: "listbox"
// matches index 3 and becomes ordinal 0x83. Matching ignores case, while a name that isn't in the
// table is passed on with its original spelling.
std::optional<ResId> ClassId(const std::string& name)
{
  static const char* const kAtoms[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (std::uint16_t i = 0; i < 6; ++i)
    if (upper == kAtoms[i])
      return ResId{true, static_cast<std::uint16_t>(0x80 + i), {}};
  return ResId{false, 0, name};
}

// An ordinal wins over the text. Without one, even an empty text is returned as a name, which
// NameOrOrdinal writes as the single terminating 0.
std::optional<ResId> ControlText(const Control& c)
{
  if (c.textOrdinal)
    return ResId{true, *c.textOrdinal, {}};
  return ResId{false, 0, c.text};
}

void Rect(Writer& w, int x, int y, int cx, int cy)
{
  w.U16(static_cast<std::uint16_t>(x));
  w.U16(static_cast<std::uint16_t>(y));
  w.U16(static_cast<std::uint16_t>(cx));
  w.U16(static_cast<std::uint16_t>(cy));
}

// Keeps the 16-bit casts in Rect free of loss for controls: within these bounds a negative value
// survives as two's complement, so -1 is stored as 0xFFFF.
void CheckRange(const Control& c)
{
  for (int v : {c.x, c.y, c.cx, c.cy})
    if (v < -32768 || v > 32767)
      throw RcError(c.where, "control position or size out of range");
}

// Writes one level depth first. A pop-up has no id field; its children follow its text directly,
// and the 0x80 on the last item is what ends their level. A pop-up that is itself last in its
// level thus gets 0x90 on top of its own flags.
void MenuLevel(Writer& w, const std::vector<MenuItem>& items)
{
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    std::uint16_t flags = static_cast<std::uint16_t>(item.flags);
    if (item.popup)
      flags |= 0x10;
    if (i + 1 == items.size())
      flags |= 0x80;
    w.U16(flags);
    if (!item.popup)
      w.U16(static_cast<std::uint16_t>(item.id));
    w.Text(item.separator ? std::string() : item.text);
    if (item.popup)
      MenuLevel(w, item.children);
  }
}

// Differs from the classic form in that ids stay 32 bits wide and items are aligned, since the
// text before may end on an odd word. The help id exists for pop-ups alone and needs its own
// alignment after the text.
void MenuExLevel(Writer& w, const std::vector<MenuItem>& items)
{
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    w.Align4();
    w.U32(item.flags);
    w.U32(item.state);
    w.U32(item.id);
    w.U16(static_cast<std::uint16_t>((item.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0)));
    w.Text(item.text);
    if (item.popup) {
      w.Align4();
      w.U32(item.helpId);
      MenuExLevel(w, item.children);
    }
  }
}

} // namespace

std::u16string ToUtf16(const std::string& utf8)
{
  std::u16string out;
  for (char32_t c : DecodeUtf8(utf8, {"<text>", 0})) {
    // Characters beyond 16 bits become a surrogate pair: for U+1F600 the remainder 0xF600 splits
    // into 0x3D and 0x200, giving 0xD83D 0xDE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::vector<std::uint8_t> EncodeDialog(const Dialog& d)
{
  // The count field has 16 bits, so a larger number would be cut off and no longer match the items
  // written.
  if (d.controls.size() > 0xFFFF)
    throw RcError(d.controls.front().where, "too many controls in one dialog");
  Writer w;
  // Readers decide from this style bit whether a font block is present, so the block must be
  // written exactly when the bit is set.
  const bool font = (d.style & 0x40) != 0;
  if (d.extended) {
    // The 0xFFFF in the second word is how a reader tells an extended template from a classic one.
    w.U16(1);
    w.U16(0xFFFF);
    w.U32(d.helpId);
    w.U32(d.exStyle);
    w.U32(d.style);
  } else {
    w.U32(d.style);
    w.U32(d.exStyle);
  }
  w.U16(static_cast<std::uint16_t>(d.controls.size()));
  Rect(w, d.x, d.y, d.cx, d.cy);
  w.NameOrOrdinal(d.menu);
  w.NameOrOrdinal(d.windowClass);
  w.Text(d.caption);
  if (font) {
    w.U16(static_cast<std::uint16_t>(d.pointSize));
    if (d.extended) {
      w.U16(static_cast<std::uint16_t>(d.weight));
      w.U8(d.italic ? 1 : 0);
      w.U8(static_cast<std::uint8_t>(d.charset));
    }
    w.Text(d.face);
  }
  for (const Control& c : d.controls) {
    CheckRange(c);
    w.Align4();
    // The two forms order style and extended style differently, and the classic id is cut to 16
    // bits, so 0xFFFFFFFF is stored as 0xFFFF.
    if (d.extended) {
      w.U32(c.helpId);
      w.U32(c.exStyle);
      w.U32(c.style);
      Rect(w, c.x, c.y, c.cx, c.cy);
      w.U32(c.id);
    } else {
      w.U32(c.style);
      w.U32(c.exStyle);
      Rect(w, c.x, c.y, c.cx, c.cy);
      w.U16(static_cast<std::uint16_t>(c.id));
    }
    w.NameOrOrdinal(ClassId(c.className));
    w.NameOrOrdinal(ControlText(c));
    w.U16(0); // no creation data
  }
  return w.bytes;
}

std::vector<std::uint8_t> EncodeMenu(const Menu& menu)
{
  Writer w;
  if (menu.extended) {
    w.U16(1);
    w.U16(4);
    w.U32(menu.helpId);
    MenuExLevel(w, menu.items);
  } else {
    w.U16(0);
    w.U16(0);
    MenuLevel(w, menu.items);
  }
  return w.bytes;
}

std::vector<std::uint8_t> EncodeAccelerators(const std::vector<Accelerator>& table)
{
  Writer w;
  for (size_t i = 0; i < table.size(); ++i) {
    w.U16(static_cast<std::uint16_t>(table[i].flags | (i + 1 == table.size() ? 0x80 : 0)));
    w.U16(table[i].key);
    w.U16(table[i].command);
    w.U16(0);
  }
  return w.bytes;
}

std::map<std::uint16_t, std::vector<std::uint8_t>>
EncodeStringBlocks(const std::map<std::uint16_t, std::string>& strings)
{
  std::map<std::uint16_t, std::vector<std::uint8_t>> blocks;
  std::map<std::uint16_t, std::map<int, std::u16string>> grouped;
  // Id 15 goes to block 1, slot 15, and id 16 to block 2, slot 0. Blocks without any string are
  // not created.
  for (const auto& [id, text] : strings)
    grouped[static_cast<std::uint16_t>(id / 16 + 1)][id % 16] = ToUtf16(text);
  for (const auto& [block, entries] : grouped) {
    Writer w;
    // A reader finds a string by skipping the counted ones before it, so an unused slot must still
    // be written, as a count of 0.
    for (int slot = 0; slot < 16; ++slot) {
      auto it = entries.find(slot);
      const std::u16string text = it == entries.end() ? std::u16string() : it->second;
      // The count and the loop below stop at the same limit; otherwise the following slots would
      // be read from the wrong place.
      w.U16(static_cast<std::uint16_t>(std::min<size_t>(text.size(), 0xFFFF)));
      for (size_t k = 0; k < text.size() && k < 0xFFFF; ++k)
        w.U16(text[k]);
    }
    blocks[block] = w.bytes;
  }
  return blocks;
}

} // namespace velmora_rc
