#include "platform/media/MjpegStream.h"

#include <algorithm>
#include <cctype>

namespace platform::media {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// What may follow the boundary text on its line: nothing but padding, or "--" closing the stream.
bool EndsBoundaryText(char c)
{
  return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '-';
}

constexpr std::size_t kMaxBoundary = 200;

// Whether `text` stands in `s` at `at` (false when `s` ends before it does).
bool HasAt(const std::string& s, std::size_t at, std::string_view text)
{
  return at <= s.size() && s.size() - at >= text.size() &&
         std::string_view(s).substr(at, text.size()) == text;
}

} // namespace

bool BoundaryFromContentType(std::string_view contentType, std::string* boundary)
{
  const std::size_t semi = contentType.find(';');
  if (!EqualNoCase(Trim(contentType.substr(0, semi)), "multipart/x-mixed-replace") ||
      semi == std::string_view::npos)
    return false;
  std::string_view rest = contentType.substr(semi + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view param = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t eq = param.find('=');
    if (eq == std::string_view::npos || !EqualNoCase(Trim(param.substr(0, eq)), "boundary"))
      continue;
    std::string_view value = Trim(param.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.empty() || value.size() > kMaxBoundary)
      return false;
    for (char c : value)
      if (c == '\r' || c == '\n' || c == '\0')
        return false;
    boundary->assign(value);
    return true;
  }
  return false;
}

MjpegStream::MjpegStream(std::string boundary, FrameSink sink, MjpegLimits limits)
    : boundary_("--" + std::move(boundary)), sink_(std::move(sink)), limits_(limits)
{
}

bool MjpegStream::BoundaryAt(std::size_t at, std::size_t* textEnd) const
{
  // The delimiter is "--" and the boundary; a boundary that itself begins with "--" is also
  // taken bare, as some senders write it.
  const std::string_view full(boundary_);
  const std::string_view bare = full.substr(2);
  for (std::string_view text : {full, bare}) {
    if (text.size() < 2 || text.substr(0, 2) != "--")
      continue;
    const std::size_t end = at + text.size();
    if (end < buf_.size() && HasAt(buf_, at, text) && EndsBoundaryText(buf_[end])) {
      *textEnd = end;
      return true;
    }
  }
  return false;
}

std::size_t MjpegStream::FindBoundaryLine(std::size_t from, std::size_t* textEnd) const
{
  for (std::size_t at = from; at < buf_.size(); ++at) {
    const bool lineStart = at == 0 ? atLineStart_ : buf_[at - 1] == '\n';
    if (lineStart && buf_[at] == '-' && BoundaryAt(at, textEnd))
      return at;
  }
  return std::string::npos;
}

void MjpegStream::Emit(std::size_t length)
{
  if (length == 0) {
    Refuse();
    return;
  }
  ++frames_;
  sink_(std::string_view(buf_.data(), length));
}

void MjpegStream::Refuse()
{
  ++refused_;
}

bool MjpegStream::StepSeek()
{
  std::size_t textEnd = 0;
  const std::size_t at = FindBoundaryLine(scanned_, &textEnd);
  if (at == std::string::npos) {
    // Only a boundary line that has not fully arrived can start in the last bytes: keep those.
    const std::size_t keep = boundary_.size() + 1;
    if (buf_.size() > keep) {
      const std::size_t drop = buf_.size() - keep;
      atLineStart_ = buf_[drop - 1] == '\n';
      buf_.erase(0, drop);
    }
    scanned_ = 0;
    return false;
  }
  buf_.erase(0, at);
  atLineStart_ = true;
  scanned_ = 0;
  state_ = State::BoundaryLine;
  return true;
}

bool MjpegStream::StepBoundaryLine()
{
  std::size_t textEnd = 0;
  if (!BoundaryAt(0, &textEnd))
    return false; // cannot happen: the line was found complete
  const std::size_t eol = buf_.find('\n', textEnd);
  if (eol == std::string::npos || eol >= limits_.maxHeaderBytes) {
    if (buf_.size() > limits_.maxHeaderBytes) {
      Refuse();
      buf_.erase(0, 1);
      atLineStart_ = false;
      scanned_ = 0;
      state_ = State::Seek;
      return true;
    }
    return false;
  }
  const bool closing = HasAt(buf_, textEnd, "--");
  buf_.erase(0, eol + 1);
  atLineStart_ = true;
  contentLength_ = -1;
  state_ = closing ? State::Seek : State::Headers;
  return true;
}

bool MjpegStream::StepHeaders()
{
  std::size_t pos = 0;
  long long length = -1;
  for (;;) {
    const std::size_t eol = buf_.find('\n', pos);
    if (eol == std::string::npos || eol + 1 > limits_.maxHeaderBytes) {
      if (buf_.size() > limits_.maxHeaderBytes) {
        // An endless header block: the part is refused; the next boundary line may be inside
        // what arrived, so the search starts right here.
        Refuse();
        scanned_ = 0;
        state_ = State::Seek;
        return true;
      }
      return false;
    }
    const std::string_view line = Trim(std::string_view(buf_).substr(pos, eol - pos));
    pos = eol + 1;
    if (line.empty())
      break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !EqualNoCase(Trim(line.substr(0, colon)), "content-length"))
      continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    long long parsed = value.empty() ? -1 : 0;
    for (char c : value) {
      if (c < '0' || c > '9' || parsed > (1LL << 40)) {
        parsed = -1; // not a length: the part is delimited by its boundary
        break;
      }
      parsed = parsed * 10 + (c - '0');
    }
    length = parsed;
  }
  buf_.erase(0, pos);
  atLineStart_ = true;
  scanned_ = 0;
  contentLength_ = length;
  state_ = State::Body;
  return true;
}

bool MjpegStream::StepBody()
{
  if (contentLength_ > static_cast<long long>(limits_.maxFrameBytes))
    contentLength_ = -1; // the search below refuses it when it really is that long
  if (contentLength_ >= 0) {
    // The announced length holds when a boundary line follows it (after a line break, or at once).
    const std::size_t n = static_cast<std::size_t>(contentLength_);
    const std::size_t need = n + 2 + boundary_.size() + 1;
    std::size_t textEnd = 0;
    std::size_t at = n;
    if (HasAt(buf_, n, "\r\n"))
      at = n + 2;
    else if (HasAt(buf_, n, "\n"))
      at = n + 1;
    if (buf_.size() > n && BoundaryAt(at, &textEnd)) {
      Emit(n);
      buf_.erase(0, at);
      atLineStart_ = true;
      state_ = State::BoundaryLine;
      return true;
    }
    // A camera sends the next boundary only with the next frame: a body that ends as a JPEG
    // picture ends (FF D9) at the announced length is taken at once.
    if (buf_.size() >= n && n >= 2 && static_cast<unsigned char>(buf_[n - 2]) == 0xFF &&
        static_cast<unsigned char>(buf_[n - 1]) == 0xD9) {
      Emit(n);
      buf_.erase(0, n);
      // The boundary may follow at once, as after a confirmed length.
      atLineStart_ = true;
      scanned_ = 0;
      state_ = State::Seek;
      return true;
    }
    if (buf_.size() < need)
      return false;
    contentLength_ = -1; // the length was wrong: the boundary decides
  }
  std::size_t textEnd = 0;
  const std::size_t at = FindBoundaryLine(scanned_, &textEnd);
  if (at == std::string::npos) {
    const std::size_t tail = boundary_.size() + 1;
    scanned_ = buf_.size() > tail ? buf_.size() - tail : 0;
    if (buf_.size() > limits_.maxFrameBytes + 2 + tail) {
      Refuse();
      state_ = State::Seek;
      return true;
    }
    return false;
  }
  std::size_t length = at;
  if (length > 0 && buf_[length - 1] == '\n')
    --length;
  if (length > 0 && buf_[length - 1] == '\r')
    --length;
  if (length > limits_.maxFrameBytes)
    Refuse();
  else
    Emit(length);
  buf_.erase(0, at);
  atLineStart_ = true;
  scanned_ = 0;
  state_ = State::BoundaryLine;
  return true;
}

void MjpegStream::Feed(const void* data, std::size_t size)
{
  buf_.append(static_cast<const char*>(data), size);
  for (;;) {
    bool progressed = false;
    switch (state_) {
    case State::Seek:
      progressed = StepSeek();
      break;
    case State::BoundaryLine:
      progressed = StepBoundaryLine();
      break;
    case State::Headers:
      progressed = StepHeaders();
      break;
    case State::Body:
      progressed = StepBody();
      break;
    }
    if (!progressed)
      return;
  }
}

} // namespace platform::media
