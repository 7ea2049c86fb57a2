/*
 * Cuts a polygon down to the window by passing it through four half-planes in turn, each pass
 * reading what the one before it wrote. The two buffers in ClipRect take turns as target, so a
 * pass does not overwrite its own input. The result stays there until the next call, so calls
 * running at once each need a ClipRect of their own.
 */
#include "AsBuiltCore/ClipRect.h"

namespace asbuilt_core {

// For width 10 the second plane is (-1, 0, -10): x = 4 gives -4 + 10 = 6, inside, and x = 12 gives
// -2, outside.
ClipRect::ClipRect(std::uint32_t width, std::uint32_t height)
    : planes{{1, 0, 0}, {-1, 0, -float(width)}, {0, 1, 0}, {0, -1, -float(height)}}
{
}

namespace {

float Distance(const float* plane, const float* point)
{
  float sum = point[1] * plane[1] + point[0] * plane[0];
  return sum - plane[2];
}

// One pass of the polygon against one half-plane; -1 when the output would not fit.
int ClipPass(const float* plane, const float (*in)[2], const float* inAttributes, int count, float (*out)[2],
             float* outAttributes, int attributesPerPoint)
{
  int written = 0;
  // Starting at the last point makes the closing edge the first one handled.
  int s = count - 1;
  float ds = Distance(plane, in[s]);
  for (int p = 0; p < count; ++p) {
    float dp = Distance(plane, in[p]);
    // A point exactly on the border counts as outside; an edge reaching it from inside is cut at t
    // = 1, which yields that point.
    bool sInside = ds > 0, pInside = dp > 0;
    if (sInside) {
      if (written == ClipRect::kCapacity)
        return -1;
      out[written][0] = in[s][0];
      out[written][1] = in[s][1];
      for (int a = 0; a < attributesPerPoint; ++a)
        outAttributes[written * attributesPerPoint + a] = inAttributes[s * attributesPerPoint + a];
      ++written;
    }
    if (sInside != pInside) {
      if (written == ClipRect::kCapacity)
        return -1;
      // The ends lie on different sides, so the divisor is not zero; ds = 6 and dp = -2 give t =
      // 0.75.
      float t = -ds / (dp - ds);
      out[written][0] = in[s][0] + (in[p][0] - in[s][0]) * t;
      out[written][1] = in[s][1] + (in[p][1] - in[s][1]) * t;
      for (int a = 0; a < attributesPerPoint; ++a) {
        float as = inAttributes[s * attributesPerPoint + a], ap = inAttributes[p * attributesPerPoint + a];
        outAttributes[written * attributesPerPoint + a] = as + t * (ap - as);
      }
      ++written;
    }
    s = p;
    ds = dp;
  }
  return written;
}

} // namespace

int ClipPolygonToRect(const float (*points)[2], const float* attributes, int count, ClipRect& clip,
                      int attributesPerPoint)
{
  if (count < 1 || count > ClipRect::kCapacity || attributesPerPoint < 1 ||
      attributesPerPoint > ClipRect::kMaxAttributes)
    return 0;
  const float(*in)[2] = points;
  const float* inAttributes = attributes;
  for (int pass = 0; pass < 4; ++pass) {
    int target = pass % 2;
    count = ClipPass(clip.planes[pass], in, inAttributes, count, clip.points[target], clip.attributes[target],
                     attributesPerPoint);
    clip.result = target;
    // An overflow (-1) and an empty polygon both come back as 0.
    if (count <= 0)
      return 0;
    in = clip.points[target];
    inAttributes = clip.attributes[target];
  }
  return count;
}

int ClipTriangleToRect(const float (*points)[2], ClipRect& clip, const float* attributes)
{
  return ClipPolygonToRect(points, attributes, 3, clip, 1);
}

} // namespace asbuilt_core
