// The system icons (application, error, question, warning, information) and the shapes of
// the system cursors, drawn with plain vector shapes at the size asked for.
#include "platform/gui/IconInternal.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

using namespace platform::gui::detail;

namespace {

// Draws the stock icons and cursor shapes with cairo on first request and hands out shared,
// read-only results. SystemIcon turns an id into a drawing function, Render runs it at the wanted
// size and converts the pixels, and a ShapeCache keeps the outcome. SystemCursorShape goes the
// same way through CursorShape at a fixed 32 pixels. Each has its own cache, because icon and
// cursor ids overlap: 32513 is the error icon in one and the I-beam in the other.
constexpr int kApplication = 32512, kHand = 32513, kQuestion = 32514, kExclamation = 32515, kAsterisk = 32516,
              kWinLogo = 32517, kShield = 32518;

// Draws in a unit square (0..1) onto a size x size surface and reads the pixels back as
// straight alpha.
IconData Render(int size, const std::function<void(cairo_t*)>& draw)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // From here on one unit is the whole picture, line widths included: a width of 0.12 comes out as
  // 3.84 pixels at size 32.
  cairo_scale(cr, size, size);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo chooses the row length, so rows are stepped by the stride and not by 4 * size.
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint32_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      std::uint32_t p;
      std::memcpy(&p, data + static_cast<size_t>(y) * stride + 4 * x, 4);
      const std::uint32_t a = p >> 24;
      // Cairo stores colour multiplied by alpha; this divides it out with rounding: 64 at alpha
      // 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 yields 0 without dividing.
      const auto channel = [a](std::uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
      pixels[static_cast<size_t>(y) * size + x] =
          (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
    }
  cairo_surface_destroy(surface);
  return IconFromPixels(size, size, pixels.data());
}

// Leaves the source colour white, which the callers rely on for the symbol they draw over the
// disc.
void Disc(cairo_t* cr, double r, double g, double b)
{
  cairo_arc(cr, 0.5, 0.5, 0.46, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
}

// Fills with the current colour: white after Disc, black in DrawWarning. The path must be empty on
// entry, or the arc would be joined to it.
void Dot(cairo_t* cr, double x, double y)
{
  cairo_arc(cr, x, y, 0.07, 0, 2 * M_PI);
  cairo_fill(cr);
}

void DrawError(cairo_t* cr)
{
  Disc(cr, 0.80, 0.10, 0.10);
  cairo_set_line_width(cr, 0.12);
  cairo_move_to(cr, 0.32, 0.32);
  cairo_line_to(cr, 0.68, 0.68);
  cairo_move_to(cr, 0.68, 0.32);
  cairo_line_to(cr, 0.32, 0.68);
  cairo_stroke(cr);
}

void DrawWarning(cairo_t* cr)
{
  cairo_move_to(cr, 0.5, 0.05);
  cairo_line_to(cr, 0.96, 0.92);
  cairo_line_to(cr, 0.04, 0.92);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.98, 0.80, 0.10);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0.44, 0.30, 0.12, 0.36);
  cairo_fill(cr);
  Dot(cr, 0.5, 0.79);
}

void DrawInformation(cairo_t* cr)
{
  Disc(cr, 0.10, 0.35, 0.80);
  Dot(cr, 0.5, 0.27);
  cairo_rectangle(cr, 0.44, 0.40, 0.12, 0.36);
  cairo_fill(cr);
}

void DrawQuestion(cairo_t* cr)
{
  Disc(cr, 0.10, 0.35, 0.80);
  cairo_set_line_width(cr, 0.11);
  // Angles grow clockwise on screen because y points down: the hook starts at the left, passes
  // over the top and ends 72 degrees (0.4 pi) past the right side, where the stem begins.
  cairo_arc(cr, 0.5, 0.38, 0.14, M_PI, 2.4 * M_PI);
  cairo_line_to(cr, 0.5, 0.62);
  cairo_stroke(cr);
  Dot(cr, 0.5, 0.77);
}

// A window with a title bar.
void DrawApplication(cairo_t* cr)
{
  cairo_rectangle(cr, 0.06, 0.12, 0.88, 0.76);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  cairo_fill(cr);
  cairo_rectangle(cr, 0.10, 0.30, 0.80, 0.54);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_rectangle(cr, 0.10, 0.16, 0.80, 0.12);
  cairo_set_source_rgb(cr, 0.10, 0.30, 0.65);
  cairo_fill(cr);
}

void DrawShield(cairo_t* cr)
{
  cairo_move_to(cr, 0.5, 0.05);
  cairo_line_to(cr, 0.88, 0.2);
  cairo_curve_to(cr, 0.88, 0.6, 0.7, 0.85, 0.5, 0.95);
  cairo_curve_to(cr, 0.3, 0.85, 0.12, 0.6, 0.12, 0.2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.15, 0.45, 0.80);
  cairo_fill(cr);
}

std::function<void(cairo_t*)> Drawing(int id)
{
  switch (id) {
  case kHand:
    return DrawError;
  case kQuestion:
    return DrawQuestion;
  case kExclamation:
    return DrawWarning;
  case kAsterisk:
    return DrawInformation;
  case kShield:
    return DrawShield;
  case kApplication:
  case kWinLogo:
    return DrawApplication;
  default:
    return nullptr;
  }
}

// An outlined arrow (the arrow and most other cursors), an I-beam or a cross.
IconData CursorShape(int id)
{
  constexpr int kIBeam = 32513, kCross = 32515;
  IconData shape = Render(32, [id](cairo_t* cr) {
    cairo_set_line_width(cr, 1.0 / 32);
    if (id == kIBeam || id == kCross) {
      if (id == kIBeam) {
        cairo_rectangle(cr, 15.0 / 32, 4.0 / 32, 2.0 / 32, 24.0 / 32);
        cairo_rectangle(cr, 11.0 / 32, 4.0 / 32, 10.0 / 32, 2.0 / 32);
        cairo_rectangle(cr, 11.0 / 32, 26.0 / 32, 10.0 / 32, 2.0 / 32);
      } else {
        cairo_rectangle(cr, 15.0 / 32, 4.0 / 32, 2.0 / 32, 24.0 / 32);
        cairo_rectangle(cr, 4.0 / 32, 15.0 / 32, 24.0 / 32, 2.0 / 32);
      }
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_fill(cr);
      return;
    }
    // Half-pixel corners centre the one-pixel outline on the pixel grid: the left edge at 0.5 / 32
    // covers just column 0.
    cairo_move_to(cr, 0.5 / 32, 0.5 / 32);
    cairo_line_to(cr, 0.5 / 32, 17.5 / 32);
    cairo_line_to(cr, 4.5 / 32, 13.5 / 32);
    cairo_line_to(cr, 8.0 / 32, 20.0 / 32);
    cairo_line_to(cr, 10.5 / 32, 19.0 / 32);
    cairo_line_to(cr, 7.5 / 32, 12.5 / 32);
    cairo_line_to(cr, 12.5 / 32, 12.5 / 32);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the path, so the same outline can be stroked in black over the white fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  });
  shape.isIcon = false;
  shape.hotspot = (id == kIBeam || id == kCross) ? POINT{16, 16} : POINT{0, 0};
  return shape;
}

template <class Key> class ShapeCache {
public:
  std::shared_ptr<const IconData> Get(const Key& key, const std::function<std::shared_ptr<IconData>()>& make)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = shapes_.find(key);
    if (it != shapes_.end())
      return it->second;
    // Runs under the lock, so threads asking for the same key draw it once. `make` must not call
    // Get on this cache, as the mutex is not recursive.
    auto made = make();
    // A null result is not stored; the next call for the key tries again.
    if (made)
      shapes_[key] = made;
    return made;
  }

private:
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<const IconData>> shapes_;
};

} // namespace

namespace platform::gui::detail {

std::shared_ptr<const IconData> SystemIcon(int id, int size)
{
  static ShapeCache<std::pair<int, int>> cache;
  const auto draw = Drawing(id);
  // Unknown ids and sizes outside 1 to 256 are refused before the cache is touched, which bounds
  // the number of entries.
  if (!draw || size <= 0 || size > 256)
    return nullptr;
  return cache.Get({id, size}, [&] { return std::make_shared<IconData>(Render(size, draw)); });
}

std::shared_ptr<const IconData> SystemCursorShape(int id)
{
  static ShapeCache<int> cache;
  return cache.Get(id, [id] { return std::make_shared<IconData>(CursorShape(id)); });
}

} // namespace platform::gui::detail
