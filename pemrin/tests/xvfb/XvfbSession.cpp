/*
 * Starts a demo program against a private X server and works it through two channels: clicks go in
 * through the server, and key=value lines come back in the file that takes the program's output. A
 * test waits for a key in that report, turns the reported box into a rectangle and clicks its
 * centre, then waits for the next key. Each poll reads the report again, so nothing is kept
 * between calls. Saved screens are loaded as 0xRRGGBB pixels and checked by counting the dark
 * ones.
 */
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace xvfbtest {

namespace {

std::vector<std::string> DemoArguments(const std::string& program, const fs::path& shot,
                                       const std::vector<std::string>& moreArgs)
{
  std::vector<std::string> argv{program, shot.string()};
  argv.insert(argv.end(), moreArgs.begin(), moreArgs.end());
  return argv;
}

} // namespace

std::string MissingTools(bool clicks)
{
  if (!XServer::Installed())
    return "Xvfb is not installed";
  if (clicks && !XServer::XDoInstalled())
    return "built without the X test extension";
  return {};
}

// The members are built in the order the class declares them: the folder, the two paths made from
// it, then the child that needs all three. They go in reverse, so the child is destroyed before
// its folder. Moving m_child up in the class would hand it paths not yet built.
Demo::Demo(const XServer& server, const std::string& program, const std::string& stem,
           const std::vector<std::string>& moreArgs)
    : m_temp("velmora-demo", testsupport::TempFolder::OnFailure::Keep),
      shot(m_temp.Path() / (stem + "-screen.png")), out(m_temp.Path() / (stem + "-output.txt")),
      m_child(DemoArguments(program, shot, moreArgs),
              {"DISPLAY=" + server.Display(), "VELMORA_DISPLAY=sdl", "VELMORA_SCREEN=1280x800",
               "TMPDIR=" + m_temp.Path().string(), "VELMORA_SESSION=demo-" + m_temp.Tag()},
              out)
{
}

void Demo::Release() const
{
  // The unnamed stream closes at the end of the statement, so the newline is flushed before
  // Release returns.
  std::ofstream(shot.string() + ".release").put('\n');
}

std::map<std::string, std::string> WaitForReport(const fs::path& path, const std::string& key,
                                                 std::chrono::milliseconds timeout)
{
  std::map<std::string, std::string> report;
  // The result of the wait is dropped: after a timeout the last report read is returned without
  // the key, so callers must check for it.
  testsupport::WaitFor(
      [&] {
        report = testsupport::ReadReport(path);
        return report.count(key) > 0;
      },
      timeout);
  return report;
}

bool WaitForValue(const fs::path& path, const std::string& key, const std::string& value,
                  std::chrono::milliseconds timeout)
{
  return testsupport::WaitFor(
      [&] {
        const auto report = testsupport::ReadReport(path);
        const auto at = report.find(key);
        return at != report.end() && at->second == value;
      },
      timeout);
}

Box ParseBox(const std::string& text)
{
  Box b;
  // A text such as "12,30" fills left and top before the scan stops, so a fresh box is returned
  // instead of the half-filled one.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4)
    return {};
  return b;
}

bool ClickReported(const XServer& x, XServer::Origin origin, const std::map<std::string, std::string>& report,
                   const std::string& key)
{
  const auto box = report.find(key);
  if (box == report.end())
    return false;
  const Box b = ParseBox(box->second);
  // The width test stops the empty box of an unreadable text from becoming a click at 0,0.
  return b.Width() > 0 && x.ClickAt(origin, b.CentreX(), b.CentreY());
}

xgrab::Picture LoadPng(const fs::path& path)
{
  xgrab::Picture out;
  // Cairo returns an error surface rather than null on failure, so both the status check and the
  // destroy below work for a file that cannot be read.
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    // Cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(png);
    out.width = cairo_image_surface_get_width(png);
    out.height = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    // The stride counts bytes and may exceed four per pixel, so the row is found in bytes before
    // the cast. The mask drops the top byte.
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(png);
  return out;
}

bool IsDark(uint32_t c)
{
  // The three channels must average below 90: 0x404040 adds up to 192 and is dark, 0x808080 to 384
  // and is not.
  return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 3 * 90;
}

int DarkPixels(const xgrab::Picture& p, const Box& b)
{
  int dark = 0;
  // The box is clamped to the picture, so parts of it outside are not counted and never read.
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); ++y)
    for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); ++x)
      dark += IsDark(p.At(x, y));
  return dark;
}

std::string ProgramWindow(const XServer& x)
{
  // The anchors keep out windows whose title merely contains the name. Of several matches, the
  // first line is taken.
  std::istringstream lines(x.XDoOutput("search --name '^Velmora$'"));
  std::string window;
  std::getline(lines, window);
  return window;
}

XServer::Origin ShownOrigin(const XServer& x, const Box& control, std::chrono::milliseconds timeout)
{
  const XServer::Origin origin = x.ScreenWindowOrigin();
  // Without a way to grab the window there is nothing to compare, so the origin is returned at
  // once, without waiting.
  if (!xgrab::Available())
    return origin;
  // The window shows the program's screen pixel for pixel.
  const int cx = control.CentreX(), cy = control.CentreY();
  testsupport::WaitFor(
      [&] {
        const xgrab::Picture p = xgrab::GrabNamedWindow(x.Display(), "Velmora");
        // The bounds come first because a grab may be smaller than the box expects; At is then
        // called only inside the picture.
        return cx >= 0 && cy >= 0 && cx < p.width && cy < p.height && p.At(cx, cy) != p.At(1, 1);
      },
      timeout);
  return origin;
}

std::string TapInTurn(const XServer& x, const std::map<std::string, std::string>& report, const fs::path& out,
                      const std::vector<std::pair<std::string, std::string>>& keysAndTyped)
{
  // The origin is read once for all taps, so the window must stay where it is until the last one.
  const XServer::Origin origin = x.ScreenWindowOrigin();
  for (const auto& [key, typed] : keysAndTyped) {
    const auto box = report.find(key);
    if (box == report.end())
      return "no box reported for " + key;
    const Box b = ParseBox(box->second);
    if (b.Width() <= 0 || !x.ClickAt(origin, b.CentreX(), b.CentreY()))
      return "no tap on " + key;
    if (!WaitForValue(out, "typed", typed, std::chrono::seconds(30)))
      return "after " + key + " no \"" + typed + "\"\n" + ReadAll(out);
  }
  return {};
}

} // namespace xvfbtest
