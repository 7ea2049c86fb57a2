// The replies of a site camera's CGI programs: lines of key=value, read into pairs in their order,
// and the three replies the program reads more of (the image size, the preset list, the zoom).
#pragma once

#include "platform/base/String.h"

#include <utility>
#include <vector>

namespace velmora::cameras {

class CameraReply {
public:
  // Reads `text` into pairs; true when at least one pair was found. A line is read up to the
  // later of its carriage return and line feed; its key is the text before the first "=", its
  // value the text after it up to the next "=" or line end. A line without "=", or whose key or
  // value is empty, adds nothing, and neither does a "=" that starts the reply. At most
  // kMaxPairs pairs are kept; the reply is read up to kMaxText characters.
  bool Parse(const CString& text);
  // The value of the first pair whose key equals `key` without regard to case; empty when none.
  const CString& Value(const CString& key) const;
  const std::vector<std::pair<CString, CString>>& Pairs() const { return m_pairs; }
  std::size_t Count() const { return m_pairs.size(); }

  static constexpr std::size_t kMaxPairs = 4096;
  static constexpr int kMaxText = 1 << 20;

private:
  std::vector<std::pair<CString, CString>> m_pairs;
  CString m_empty;
};

// The video size from the image parameters' reply (three pairs: detected video type, square
// pixels, resolution); false, with the outputs untouched, for another reply or resolution.
bool ImageSizeFromReply(const CameraReply& reply, int& width, int& height);

// The preset names from the preset list's reply and the home position's reply (one pair);
// `home` is the index of the home preset among the names, -1 when none. False when either reply
// has the wrong form or a preset key is not "presetposno" and a number of at most 30 characters
// read before the home preset was found (the names gathered so far stay).
bool PresetsFromReplies(const CameraReply& presets, const CameraReply& home, std::vector<CString>& names,
                        int& homeIndex);

// The zoom level (0 to 100) from a camera zoom value (1 to 9999), the inverse of the value sent
// for a level (ZoomValueForLevel); false when the text is not one decimal integer or is
// negative. Values past 9999 read as 100, 0 as 0.
bool ZoomLevelFromValue(const CString& value, int& level);
// The camera zoom value for a level of 0 to 100: 0 -> 1, 100 -> 9999.
int ZoomValueForLevel(int level);
// The next zoom level from `level` one step in (+1) or out (any other direction), 0 to 100.
int SteppedZoomLevel(int level, int direction);

} // namespace velmora::cameras
