/*
 * Works out, in pixels, where a camera window's parts go and how small its client area may get.
 * Both calculations share the same 5-pixel margins and column sums, so a changed gap has to be
 * changed in both. The aspect passed in is normally width over height, as VideoAspect returns it.
 */
#include "velmora/cameras/CameraViewLayout.h"

#include "velmora/cameras/CameraConnection.h"

#include <algorithm>

namespace velmora::cameras {

namespace {

int ColumnWidth(const LayoutColumn& c)
{
  return std::max({c.closeButton.width, c.ptz.width, c.selector.width});
}

int ColumnHeight(const LayoutColumn& c)
{
  return c.closeButton.height + c.ptz.height + c.selector.height;
}

} // namespace

LayoutSize MinimumClientSize(const LayoutColumn& column, float aspect)
{
  const int c = ColumnHeight(column);
  const int video = static_cast<int>(static_cast<float>(c + 10) * aspect);
  return {ColumnWidth(column) + video + 15, c + 20};
}

CameraViewPlaces LayOutCameraView(LayoutSize client, const LayoutColumn& column, float aspect)
{
  CameraViewPlaces places;
  const int k = ColumnWidth(column);
  const int l = client.width - k - 15;
  const int m = client.height - 10;
  LayoutRect& video = places.video;
  // The limiting side decides: with l = 640 and m = 490, aspect 1 gives 490 x 490 at x = 80, while
  // aspect 2 gives 640 x 320 at y = 90. Testing m first keeps the division from a zero height.
  if (m > 0 && aspect < static_cast<float>(l) / static_cast<float>(m)) {
    video.height = m;
    video.width = static_cast<int>(static_cast<float>(m) * aspect);
    video.x = (l - video.width) / 2 + 5;
    video.y = 5;
  } else {
    video.width = l;
    video.height = aspect > 0 ? static_cast<int>(static_cast<float>(l) / aspect) : 0;
    video.x = 5;
    video.y = (m - video.height) / 2 + 5;
  }
  const LayoutSize& s = column.selector;
  const LayoutSize& p = column.ptz;
  const LayoutSize& b = column.closeButton;
  places.selector = {client.width - s.width - 5, 5, s.width, s.height};
  // The 10 is the margin above the selector plus the gap below it.
  places.ptz = {client.width - p.width - 5, s.height + 10, p.width, p.height};
  places.closeButton = {client.width - b.width - 5, client.height - b.height - 5, b.width, b.height};
  return places;
}

float VideoAspect(CameraConnection& camera)
{
  int width = 0, height = 0;
  if (camera.GetImageSize(width, height) && height > 0)
    return static_cast<float>(width) / static_cast<float>(height);
  return 4.0f / 3.0f;
}

} // namespace velmora::cameras
