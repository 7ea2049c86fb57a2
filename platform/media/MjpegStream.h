// The reader of a Motion-JPEG stream as a camera sends it over HTTP: a multipart/x-mixed-replace
// body, one JPEG picture a part.
//
// The stream is fed in blocks of any size, cut anywhere: the frames that come out do not depend
// on where the cuts fall. Each part starts after a line holding the boundary (with or without
// the leading "--"), then its header lines up to a blank line. A part with a Content-Length ends
// after that many bytes when the boundary follows them, or at once when those bytes end as a
// JPEG picture ends (FF D9: a camera sends the next boundary only with the next frame); without
// a length (or when the length proves wrong) it ends at the line break before the next boundary
// line.
//
// Everything is bounded: a header block longer than `maxHeaderBytes` and a part body longer than
// `maxFrameBytes` are refused and counted, and the reader looks for the next boundary; a refused
// part never costs the good part after it. The reader holds at most about one frame's bytes.
// It never throws (a sink that throws is the sink's own fault and propagates).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::media {

struct MjpegLimits {
  std::size_t maxFrameBytes = std::size_t{8} << 20;
  std::size_t maxHeaderBytes = 8192;
};

// The boundary named by a Content-Type of multipart/x-mixed-replace (quoted or not); false when
// the type is another or names no boundary, or the boundary is longer than 200 characters.
bool BoundaryFromContentType(std::string_view contentType, std::string* boundary);

class MjpegStream {
public:
  // Receives each part's body, valid only during the call.
  using FrameSink = std::function<void(std::string_view frame)>;

  MjpegStream(std::string boundary, FrameSink sink, MjpegLimits limits = {});

  // Takes the next bytes of the stream; calls the sink for each part they complete.
  void Feed(const void* data, std::size_t size);
  void Feed(std::string_view bytes) { Feed(bytes.data(), bytes.size()); }

  // Parts given to the sink, and parts refused (over a bound, or empty).
  std::size_t Frames() const { return frames_; }
  std::size_t Refused() const { return refused_; }

private:
  enum class State { Seek, BoundaryLine, Headers, Body };
  // Each step works on buf_ and returns false when it needs more bytes.
  bool StepSeek();
  bool StepBoundaryLine();
  bool StepHeaders();
  bool StepBody();
  // Where the boundary line that begins at a line start at or after `from` starts, and where its
  // boundary text ends; npos when none is complete in buf_.
  std::size_t FindBoundaryLine(std::size_t from, std::size_t* textEnd) const;
  // Whether a boundary line starts at `at` (a line start); its boundary text's end in `textEnd`.
  bool BoundaryAt(std::size_t at, std::size_t* textEnd) const;
  void Emit(std::size_t length);
  void Refuse();

  std::string boundary_;
  FrameSink sink_;
  MjpegLimits limits_;
  State state_ = State::Seek;
  std::string buf_;
  std::size_t scanned_ = 0;      // bytes of buf_ already searched for a boundary line
  bool atLineStart_ = true;      // whether buf_[0] starts a line of the stream
  long long contentLength_ = -1; // of the current part; -1 unknown
  std::size_t frames_ = 0;
  std::size_t refused_ = 0;
};

} // namespace platform::media
