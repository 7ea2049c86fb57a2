// Where the parts of a camera window go: the video on the left at the camera's aspect, the page
// selector, the PTZ panel and the close button in a column on the right.
#pragma once

namespace velmora::cameras {

class CameraConnection;

struct LayoutSize {
  int width = 0;
  int height = 0;
  bool operator==(const LayoutSize&) const = default;
};

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// The outer sizes of the column's parts.
struct LayoutColumn {
  LayoutSize selector;
  LayoutSize ptz;
  LayoutSize closeButton;
};

struct CameraViewPlaces {
  LayoutRect video;
  LayoutRect selector;
  LayoutRect ptz;
  LayoutRect closeButton;
  bool operator==(const CameraViewPlaces&) const = default;
};

// The smallest client area: the column beside a video as high as the column (and 10 pixels).
LayoutSize MinimumClientSize(const LayoutColumn& column, float aspect);
// The places in a client area of the given size; the column's parts keep their sizes.
CameraViewPlaces LayOutCameraView(LayoutSize client, const LayoutColumn& column, float aspect);
// Width over height of the camera's video, from its image size; 4/3 when that cannot be read.
float VideoAspect(CameraConnection& camera);

} // namespace velmora::cameras
