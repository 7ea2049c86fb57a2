// Icons and cursors from resources and files: decoding an image, choosing the best image of
// a group, and the shared handles that LoadIcon, LoadCursor and LR_SHARED give.
#include "platform/gui/Icon.h"

#include "platform/base/Path.h"
#include "platform/gui/IconInternal.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>

using namespace platform::gui;
using namespace platform::gui::detail;

namespace {

// Icon and cursor files are small; anything larger is refused before it is read.
constexpr std::uint64_t kMaxIconFileBytes = 4u << 20;
// Both ends are included: IDI_APPLICATION to IDI_SHIELD.
constexpr int kFirstSystemIcon = 32512, kLastSystemIcon = 32518;

// Only integer names can match; a string name is turned away before its pointer is read as a
// number.
bool IsSystemIconId(LPCWSTR name)
{
  if (!IS_INTRESOURCE(name))
    return false;
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  return id >= kFirstSystemIcon && id <= kLastSystemIcon;
}

// The handles given out for shared loads, by module, name, kind and size.
class SharedIcons {
public:
  static SharedIcons& Instance()
  {
    static SharedIcons shared;
    return shared;
  }
  using Key = std::tuple<HINSTANCE, std::wstring, UINT, int, int>;
  // Names are upper-cased so that "app" and "APP" share one handle. An integer name becomes "#"
  // and its number, so 101 and the string "#101" give the same key.
  static Key MakeKey(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy)
  {
    std::wstring text;
    if (IS_INTRESOURCE(name))
      text = L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    else
      for (const wchar_t* p = name; *p; ++p)
        text += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
    return Key{instance, text, type, cx, cy};
  }
  HICON Find(const Key& key)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : it->second;
  }
  // The handle kept for the key: the first one registered wins a race.
  HICON Keep(const Key& key, std::shared_ptr<const IconData> data)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(key);
    if (it != handles_.end())
      return it->second;
    // Registered as shared, so DestroyIcon leaves the entry alive and the handle stored here stays
    // valid.
    HICON icon = RegisterIcon(std::move(data), true);
    if (icon)
      handles_[key] = icon;
    return icon;
  }

private:
  std::mutex mutex_;
  std::map<Key, HICON> handles_;
};

// Turns the premultiplied pixels of the decoded bitmap into the straight alpha that IconData
// holds. The bitmap is deleted on each path.
bool DecodePng(const IconImage& image, IconData& out)
{
  HBITMAP bitmap = ReadPngMemory(image.data, image.size);
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section, so the size check ensures that
  // bmBits can be read directly.
  if (!bitmap || GetObjectW(bitmap, sizeof(ds), &ds) != static_cast<int>(sizeof(ds)) || !ds.dsBm.bmBits ||
      ds.dsBm.bmWidth > kMaxIconSide || ds.dsBm.bmHeight > kMaxIconSide) {
    if (bitmap)
      DeleteObject(bitmap);
    return false;
  }
  const int width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight;
  const auto* bits = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
  std::vector<std::uint32_t> straight(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < straight.size(); ++i) {
    const std::uint32_t p = bits[i], a = p >> 24;
    // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (64 * 255 + 64) / 128 =
    // 128. A channel larger than its alpha is capped at 255, and alpha 0 gives 0 instead of
    // dividing by zero.
    const auto channel = [a](std::uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
    straight[i] =
        (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
  }
  DeleteObject(bitmap);
  out = IconFromPixels(width, height, straight.data());
  return true;
}

// The scaling target: the size asked for, the system size with LR_DEFAULTSIZE, else 0 (own).
SIZE TargetSize(UINT type, int cx, int cy, UINT flags)
{
  const bool system = (flags & LR_DEFAULTSIZE) != 0;
  const int sx = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CXCURSOR : SM_CXICON);
  const int sy = GetSystemMetrics(type == IMAGE_CURSOR ? SM_CYCURSOR : SM_CYICON);
  // Each side is resolved on its own, and an explicit size wins over LR_DEFAULTSIZE.
  return SIZE{cx ? cx : (system ? sx : 0), cy ? cy : (system ? sy : 0)};
}

// Picks the image of a group for the size asked for, decodes and stretches it.
std::shared_ptr<const IconData> FromGroup(const IconResource& group, UINT type, int cx, int cy, UINT flags)
{
  const SIZE target = TargetSize(type, cx, cy, flags);
  // Choosing an image needs a real size even when none was asked for, so the system size steps in.
  // The target itself stays 0, and the chosen image then keeps its own size.
  const int pickX = target.cx ? target.cx : GetSystemMetrics(type == IMAGE_CURSOR ? SM_CXCURSOR : SM_CXICON);
  const int pickY = target.cy ? target.cy : GetSystemMetrics(type == IMAGE_CURSOR ? SM_CYCURSOR : SM_CYICON);
  const IconImage* image = BestIconImage(group, pickX, pickY);
  IconData data;
  if (!image || !DecodeImage(*image, type == IMAGE_ICON, data)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return std::make_shared<IconData>(
      ScaleIcon(data, target.cx ? target.cx : data.width, target.cy ? target.cy : data.height));
}

std::shared_ptr<const IconData> FromModule(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy,
                                           UINT flags)
{
  auto group = type == IMAGE_CURSOR ? LoadCursorResource(instance, name) : LoadIconResource(instance, name);
  return group ? FromGroup(*group, type, cx, cy, flags) : nullptr;
}

std::shared_ptr<const IconData> FromFile(LPCWSTR path, UINT type, int cx, int cy, UINT flags)
{
  // Opened at the end so that tellg gives the file size.
  std::ifstream in(platform::MapPath(path), std::ios::binary | std::ios::ate);
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // A failed tellg gives -1, which becomes a huge unsigned value and is refused by the size limit
  // below.
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  std::vector<BYTE> bytes(size <= kMaxIconFileBytes ? size : 0);
  in.seekg(0);
  IconResource group;
  // The size test comes first, so an oversized file is neither allocated for nor read.
  if (size > kMaxIconFileBytes ||
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)) ||
      !ParseIconFile(bytes.data(), bytes.size(), type == IMAGE_CURSOR, group)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return FromGroup(group, type, cx, cy, flags);
}

// Sizes are resolved before the key is made, so a request for 0 and one for the system size itself
// share a handle. With cy 0 the icon is square.
HICON SystemIconHandle(LPCWSTR name, int cx, int cy)
{
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  const int size = cx ? cx : GetSystemMetrics(SM_CXICON);
  auto key = SharedIcons::MakeKey(nullptr, name, IMAGE_ICON, size, cy ? cy : size);
  if (HICON icon = SharedIcons::Instance().Find(key))
    return icon;
  auto data = SystemIcon(id, size);
  // SystemIcon takes a single size, so 48 x 24 is drawn at 48 and then squeezed to half its
  // height.
  if (data && cy && cy != size)
    data = std::make_shared<IconData>(ScaleIcon(*data, size, cy));
  return data ? SharedIcons::Instance().Keep(key, data) : nullptr;
}

// Loading and decoding run without the cache lock. Two threads may therefore decode the same icon,
// but Keep gives both the handle registered first and drops the other data.
HICON LoadShared(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
  auto key = SharedIcons::MakeKey(instance, name, type, cx, cy);
  if (HICON icon = SharedIcons::Instance().Find(key))
    return icon;
  auto data = FromModule(instance, name, type, cx, cy, flags);
  return data ? SharedIcons::Instance().Keep(key, std::move(data)) : nullptr;
}

// A single image: its own header gives the size (the PNG decoder checks its own).
bool ImageFromBits(const BYTE* bits, size_t size, IconImage& image)
{
  static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  image.data = bits;
  image.size = size;
  // The length is tested before the compare, so short data is not read past its end. For a PNG,
  // width and height stay unset here.
  if (size >= 8 && std::memcmp(bits, kPng, 8) == 0) {
    image.png = true;
    return true;
  }
  ResourceReader r(bits, size);
  // Skips the header's own size field.
  r.U32();
  image.width = static_cast<std::int32_t>(r.U32());
  // The header's height counts the colour rows and the mask rows together: 64 means an icon 32
  // high.
  image.height = static_cast<std::int32_t>(r.U32()) / 2;
  // Skips the plane count, which stands before the bit count.
  r.U16();
  image.bitCount = r.U16();
  // Checked after the reads, so a header that ends too early is refused along with empty sizes.
  return r.ok() && image.width > 0 && image.height > 0;
}

} // namespace

namespace platform::gui::detail {

// Brings PNG, 32-bit and lower-depth images to the same IconData form, then sets kind and hot
// spot. On false `out` may already have been written and must not be used.
bool DecodeImage(const IconImage& image, bool isIcon, IconData& out)
{
  if (image.png) {
    if (!DecodePng(image, out))
      return false;
  } else {
    std::vector<std::uint32_t> pixels;
    // The count must match, because later code indexes the pixels by width and height without
    // further checks.
    if (!DecodeIconImage(image, pixels) || pixels.size() != static_cast<size_t>(image.width) * image.height)
      return false;
    if (image.bitCount == 32) {
      out = IconFromPixels(image.width, image.height, pixels.data());
    } else {
      // Masked pixels keep their colour, which XOR-draws over the screen.
      out = IconData{};
      out.width = image.width;
      out.height = image.height;
      out.color = pixels;
      out.andMask.resize(pixels.size());
      for (size_t i = 0; i < pixels.size(); ++i) {
        // For these depths alpha 0 from the decoder stands for a set mask bit; it moves to andMask
        // and the top byte is cleared.
        out.andMask[i] = (pixels[i] >> 24) == 0 ? 1 : 0;
        out.color[i] &= 0xFFFFFFu;
      }
    }
  }
  out.isIcon = isIcon;
  // Comes last because both branches replace `out` as a whole.
  out.hotspot = isIcon ? POINT{out.width / 2, out.height / 2} : image.hotspot;
  // Refuses a cursor whose hot spot lies outside: x = 32 fails in a 32-wide image. An icon's
  // centre passes for any positive size.
  return out.hotspot.x < out.width && out.hotspot.y < out.height;
}

} // namespace platform::gui::detail

namespace platform::gui {

// Tries the sources in a fixed order: file, system icon, system cursor, shared resource, private
// resource. Handles from files and private resources belong to the caller, who destroys them.
HANDLE LoadIconImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
  if (!name || (type != IMAGE_ICON && type != IMAGE_CURSOR) || cx < 0 || cy < 0 || cx > kMaxIconSide ||
      cy > kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (flags & LR_LOADFROMFILE) {
    // An integer name is no path and must not be read as a string.
    if (IS_INTRESOURCE(name)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto data = FromFile(name, type, cx, cy, flags);
    return data ? RegisterIcon(std::move(data), false) : nullptr;
  }
  if (!instance && type == IMAGE_ICON && IsSystemIconId(name))
    return SystemIconHandle(name, cx, cy);
  // If there is no such system cursor, the name goes on to the resource lookup below.
  if (!instance && type == IMAGE_CURSOR && IS_INTRESOURCE(name))
    if (HCURSOR system = LoadCursorW(nullptr, name))
      return system;
  if (flags & LR_SHARED)
    return LoadShared(instance, name, type, cx, cy, flags);
  auto data = FromModule(instance, name, type, cx, cy, flags);
  return data ? RegisterIcon(std::move(data), false) : nullptr;
}

// Gives a shared handle at the system cursor size. A null name gives null without setting the last
// error.
HCURSOR LoadModuleCursor(HINSTANCE instance, LPCWSTR name)
{
  if (!name)
    return nullptr;
  return LoadShared(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
}

} // namespace platform::gui

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // With a null module, names outside the system range fall through to the resource lookup.
  if (!instance && IsSystemIconId(name))
    return SystemIconHandle(name, 0, 0);
  return LoadShared(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
}

HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT flags)
{
  IconImage image;
  // Cursor data starts with two 16-bit hot spot values, 4 bytes in all. A cursor thus needs at
  // least 12 bytes and an icon 8, enough to hold a PNG signature.
  const size_t skip = icon ? 0 : 4;
  if (!bits || size < skip + 8 || cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!icon) {
    // Read before decoding, since DecodeImage copies the hot spot from the image and checks it
    // against the size.
    ResourceReader r(bits, size);
    image.hotspot.x = r.U16();
    image.hotspot.y = r.U16();
  }
  IconData data;
  if (!ImageFromBits(bits + skip, size - skip, image) || !DecodeImage(image, icon != FALSE, data)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const SIZE target = TargetSize(icon ? IMAGE_ICON : IMAGE_CURSOR, cx, cy, flags);
  // ScaleIcon moves the hot spot along with the pixels. The handle is not shared, so the caller
  // destroys it.
  return RegisterIcon(std::make_shared<IconData>(ScaleIcon(data, target.cx ? target.cx : data.width,
                                                           target.cy ? target.cy : data.height)),
                      false);
}

HICON CreateIconFromResource(PBYTE bits, DWORD size, BOOL icon, DWORD version)
{
  return CreateIconFromResourceEx(bits, size, icon, version, 0, 0, LR_DEFAULTSIZE);
}
