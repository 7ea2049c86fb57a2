/*
 * Plays a Motion-JPEG camera on the loopback address for tests, and makes the single-colour JPEGs
 * it can send. One thread accepts connections and starts a thread for each, which answers requests
 * with a login challenge or with an endless multipart reply. Pushed pictures go into a shared list
 * that each stream walks with its own index, woken by a condition variable. One mutex guards the
 * settings, the list and the request log; stopping wakes the threads and joins them before their
 * sockets are closed.
 */
#include "platform/media/tests/support/MjpegPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace mediatest {

// The picture is one row of pixels written height times. JPEG is lossy even at quality 95, so
// decoded colours come back near r, g and b, not always equal to them.
std::string SolidJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive)
{
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 the library allocates the output itself and may move it as it
  // grows, so out and size hold the result only after jpeg_finish_compress. Destroying the
  // compressor does not release it, hence the free below.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

namespace {

// Three bytes make a 24-bit number that is read as four 6-bit digits: "Man" is 0x4D616E, digits
// 19, 22, 5, 46, giving "TWFu". The casts to unsigned char keep bytes over 0x7F from spreading
// sign bits.
std::string Base64(std::string_view in)
{
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  // One byte left gives two digits and two pads: "M" becomes "TQ==". Two bytes left give three
  // digits and one pad.
  if (i + 1 == in.size()) {
    const unsigned v = static_cast<unsigned char>(in[i]) << 16;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned v =
        (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a client
// that has hung up into a false return instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, std::string_view bytes)
{
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

} // namespace

MjpegPeer::MjpegPeer()
{
  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    return;
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in the address is zero, so the system picks a free one and getsockname reads it back.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0)
      ::close(fd);
    return;
  }
  port_ = ntohs(address.sin_port);
  listener_ = fd;
  acceptor_ = std::thread(&MjpegPeer::AcceptLoop, this);
}

MjpegPeer::~MjpegPeer()
{
  Stop();
  if (wakeRead_ >= 0)
    ::close(wakeRead_);
  if (wakeWrite_ >= 0)
    ::close(wakeWrite_);
}

// A repeated call returns at once. The joins run without the lock, because the serving threads
// need it to see stopping_.
void MjpegPeer::Stop()
{
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_)
      return;
    stopping_ = true;
    // Shutdown wakes a thread blocked in recv or send but keeps the descriptor number taken;
    // closing waits until the threads are joined, so none can touch a reused number.
    for (int fd : connections_)
      ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  if (wakeWrite_ >= 0)
    static_cast<void>(::write(wakeWrite_, "x", 1));
  // The acceptor goes first, since it is what adds to servers_ and connections_.
  if (acceptor_.joinable())
    acceptor_.join();
  for (std::thread& t : servers_)
    t.join();
  servers_.clear();
  for (int fd : connections_)
    ::close(fd);
  connections_.clear();
  if (listener_ >= 0)
    ::close(listener_);
  listener_ = -1;
}

// With digest set, Basic is still offered and accepted beside it.
void MjpegPeer::RequireLogin(std::string user, std::string password, bool digest)
{
  std::lock_guard<std::mutex> guard(lock_);
  digest_ = digest;
  user_ = std::move(user);
  password_ = std::move(password);
  login_ = true;
}

void MjpegPeer::SetContentType(std::string type)
{
  std::lock_guard<std::mutex> guard(lock_);
  contentType_ = std::move(type);
}

void MjpegPeer::Push(std::string jpeg)
{
  {
    std::lock_guard<std::mutex> guard(lock_);
    parts_.push_back("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
                     "\r\n\r\n" + jpeg + "\r\n");
  }
  changed_.notify_all();
}

std::vector<MjpegPeer::Request> MjpegPeer::Requests() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

int MjpegPeer::Streams() const
{
  std::lock_guard<std::mutex> guard(lock_);
  return streams_;
}

void MjpegPeer::AcceptLoop()
{
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents)
      return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    std::lock_guard<std::mutex> guard(lock_);
    // Stop has already walked connections_ by now, so a socket added here would never be shut down
    // and its thread could block the join.
    if (stopping_) {
      ::close(fd);
      return;
    }
    connections_.push_back(fd);
    servers_.emplace_back(&MjpegPeer::Serve, this, fd);
  }
}

void MjpegPeer::Serve(int fd)
{
  std::string in;
  char block[4096];
  for (;;) {
    // One request's head.
    std::size_t end;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, block, sizeof block, 0);
      if (n <= 0 || in.size() > 65536)
        return; // the socket is closed by Stop
      in.append(block, static_cast<std::size_t>(n));
    }
    const std::string head = in.substr(0, end);
    in.erase(0, end + 4);
    Request request;
    const std::size_t space = head.find(' ');
    const std::size_t space2 = head.find(' ', space + 1);
    if (space != std::string::npos && space2 != std::string::npos)
      request.path = head.substr(space + 1, space2 - space - 1);
    const std::size_t auth = head.find("\r\nAuthorization: ");
    if (auth != std::string::npos) {
      // 17 is the length of the searched text, line break included. When this is the last header
      // no line break follows, and substr stops at the end of head.
      const std::size_t from = auth + 17;
      request.authorization = head.substr(from, head.find("\r\n", from) - from);
    }
    std::unique_lock<std::mutex> guard(lock_);
    requests_.push_back(request);
    // Basic must match whole; Digest is matched by its opening, so username has to be its first
    // field.
    const bool allowed =
        !login_ || request.authorization == "Basic " + Base64(user_ + ":" + password_) ||
        (digest_ && request.authorization.rfind("Digest username=\"" + user_ + "\"", 0) == 0);
    if (!allowed) {
      const std::string challenge =
          std::string(digest_
                          ? "WWW-Authenticate: Digest realm=\"camera\", nonce=\"5e1d7a\", qop=\"auth\"\r\n"
                          : "") +
          "WWW-Authenticate: Basic realm=\"camera\"\r\n";
      guard.unlock();
      if (!SendAll(fd, "HTTP/1.1 401 Unauthorized\r\n" + challenge +
                           "Content-Type: text/plain\r\nContent-Length: 12\r\n\r\nUnauthorized"))
        return;
      // The connection stays open, so the client can repeat the request with its login on it.
      continue;
    }
    ++streams_;
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType_ +
                              "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n";
    // A new stream starts with the latest picture: with three parts stored next is 2, and with
    // none it is 0 and waits for the first.
    std::size_t next = parts_.empty() ? 0 : parts_.size() - 1;
    guard.unlock();
    if (!SendAll(fd, reply))
      return;
    for (;;) {
      guard.lock();
      changed_.wait(guard, [&] { return stopping_ || next < parts_.size(); });
      if (stopping_)
        return;
      // Copied under the lock, since a Push during the send may move the list's strings.
      const std::string part = parts_[next++];
      guard.unlock();
      if (!SendAll(fd, part))
        return;
    }
  }
}

} // namespace mediatest
