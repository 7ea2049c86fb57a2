/*
 * Turns the bytes of an RT_MENU resource into a tree of MenuTemplateItem. ParseMenuTemplate reads
 * the version word and hands over to ClassicLevel (0) or ExtendedLevel (1), which call themselves
 * for a pop-up and share one ResourceReader, so a pop-up's items must be read to their end mark
 * before the next item of its parent. Failed reads show in the reader's ok(), and a false result
 * passes up through the levels.
 */
#include "platform/gui/ResourceMenu.h"

#include "platform/base/WinError.h"

namespace platform::gui {

namespace {

// Bounds the recursion of both level readers: the nesting comes from the data and could otherwise
// use up the stack.
constexpr int kMaxDepth = 32;
constexpr WORD kClassicEnd = 0x0080;
constexpr WORD kExPopup = 0x01;
constexpr WORD kExEnd = 0x80;
constexpr UINT kTypeBits = kMenuBarBreak | kMenuBreak | kMenuOwnerDraw | kMenuRadioCheck | kMenuSeparator |
                           kMenuRightJustify | 0x0004 /* MFT_BITMAP */ | 0x2000 /* MFT_RIGHTORDER */;

bool ClassicLevel(ResourceReader& r, std::vector<MenuTemplateItem>& items, int depth)
{
  if (depth > kMaxDepth)
    return false;
  for (;;) {
    MenuTemplateItem item;
    const WORD flags = r.U16();
    const bool popup = (flags & kMenuPopup) != 0;
    // Classic pop-ups carry no id; reading one would take the first two bytes of the text.
    if (!popup)
      item.id = r.U16();
    item.text = r.Text();
    if (!r.ok())
      return false;
    // The end mark has the same value as kMenuHilite, so it is taken out before the flags are
    // stored.
    item.flags = flags & ~static_cast<UINT>(kClassicEnd);
    // A plain item without id or text is a separator.
    if (!popup && item.id == 0 && item.text.empty())
      item.flags |= kMenuSeparator;
    item.type = item.flags & kTypeBits;
    item.state = item.flags & (kMenuGrayed | kMenuDisabled | kMenuChecked | kMenuDefault);
    if (popup && !ClassicLevel(r, item.children, depth + 1))
      return false;
    items.push_back(std::move(item));
    if (flags & kClassicEnd)
      return true;
  }
}

bool ExtendedLevel(ResourceReader& r, std::vector<MenuTemplateItem>& items, int depth)
{
  if (depth > kMaxDepth)
    return false;
  for (;;) {
    r.Align4();
    MenuTemplateItem item;
    item.type = r.U32();
    item.state = r.U32();
    item.id = r.U32();
    const WORD resInfo = r.U16();
    item.text = r.Text();
    if (!r.ok())
      return false;
    item.flags = item.type | item.state | ((resInfo & kExPopup) ? kMenuPopup : 0);
    if (resInfo & kExPopup) {
      r.Align4();
      item.helpId = r.U32();
      if (!r.ok() || !ExtendedLevel(r, item.children, depth + 1))
        return false;
    }
    items.push_back(std::move(item));
    if (resInfo & kExEnd)
      return true;
  }
}

} // namespace

bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& out)
{
  out = MenuTemplate{};
  ResourceReader r(data, size);
  const WORD version = r.U16();
  const WORD offset = r.U16();
  if (!r.ok())
    return false;
  if (version == 0) {
    r.Skip(offset);
    if (!r.ok())
      return false;
    return ClassicLevel(r, out.items, 0);
  }
  if (version != 1 || offset < 4)
    return false;
  out.extended = true;
  out.helpId = r.U32();
  // The offset counts from just behind its own field, and the help id has used 4 of those bytes:
  // an offset of 4 skips nothing, 8 skips 4.
  r.Skip(offset - 4u);
  if (!r.ok())
    return false;
  return ExtendedLevel(r, out.items, 0);
}

std::optional<MenuTemplate> LoadMenuTemplate(HINSTANCE module, LPCWSTR name)
{
  const std::optional<ResourceBytes> bytes = FindResourceBytes(module, name, RT_MENU);
  if (!bytes)
    return std::nullopt;
  MenuTemplate menu;
  if (!ParseMenuTemplate(bytes->data, bytes->size, menu)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return menu;
}

} // namespace platform::gui
