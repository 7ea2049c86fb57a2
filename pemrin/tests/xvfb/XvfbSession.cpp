#include "pemrin/tests/xvfb/XvfbSession.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace xvfbtest {

using namespace std::chrono_literals;

std::map<std::string, std::string> WaitForReport(const fs::path& path, const std::string& key,
                                                 std::chrono::milliseconds timeout)
{
  std::map<std::string, std::string> report;
  for (auto end = std::chrono::steady_clock::now() + timeout;
       !report.count(key) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(100ms);
    std::istringstream lines(ReadAll(path));
    for (std::string line; std::getline(lines, line);)
      if (const size_t eq = line.find('='); eq != std::string::npos)
        report[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return report;
}

bool WaitForValue(const fs::path& path, const std::string& key, const std::string& value,
                  std::chrono::milliseconds timeout)
{
  for (auto end = std::chrono::steady_clock::now() + timeout;;) {
    const auto report = WaitForReport(path, key, std::chrono::milliseconds(100));
    if (auto at = report.find(key); at != report.end() && at->second == value)
      return true;
    if (std::chrono::steady_clock::now() > end)
      return false;
  }
}

Box ParseBox(const std::string& text)
{
  Box b;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4)
    return {};
  return b;
}

xgrab::Picture LoadPng(const fs::path& path)
{
  xgrab::Picture out;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(png);
    out.width = cairo_image_surface_get_width(png);
    out.height = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(png);
  return out;
}

bool IsDark(uint32_t c)
{
  return (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 3 * 90;
}

int DarkPixels(const xgrab::Picture& p, const Box& b)
{
  int dark = 0;
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, p.height); ++y)
    for (int x = std::max(b.left, 0); x < std::min(b.right, p.width); ++x)
      dark += IsDark(p.At(x, y));
  return dark;
}

bool XDo(const XServer& server, const std::string& args)
{
  const std::string command = "DISPLAY=" + server.Name() + " xdotool " + args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::string XDoOutput(const XServer& server, const std::string& args)
{
  const std::string command = "DISPLAY=" + server.Name() + " xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    pclose(pipe);
  }
  return out;
}

Origin ScreenWindowOrigin(const XServer& server)
{
  Origin o;
  const std::string geometry = XDoOutput(server, "search --sync --name '^Velmora$' getwindowgeometry");
  if (const size_t at = geometry.find("Position: "); at != std::string::npos)
    std::sscanf(geometry.c_str() + at, "Position: %d,%d", &o.x, &o.y);
  return o;
}

bool ClickAt(const XServer& server, Origin origin, int x, int y)
{
  return XDo(server, "mousemove --sync " + std::to_string(origin.x + x) + " " + std::to_string(origin.y + y) +
                         " click 1");
}

bool HaveXDo()
{
  return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

} // namespace xvfbtest
