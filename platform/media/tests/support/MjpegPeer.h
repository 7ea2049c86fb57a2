// A camera's video end on loopback for the media control's tests: an HTTP server on a port the
// OS chooses that answers every GET with a multipart/x-mixed-replace Motion-JPEG stream and
// sends it the frames the test pushes. It can ask for a login first (a 401 with a Basic
// challenge until the request carries the right one), and it records what it was asked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mediatest {

// A solid picture of `width` x `height` in one colour, as JPEG bytes (libjpeg); in several scans
// when `progressive`.
std::string SolidJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      bool progressive = false);

class MjpegPeer {
public:
  MjpegPeer();
  ~MjpegPeer();
  MjpegPeer(const MjpegPeer&) = delete;
  MjpegPeer& operator=(const MjpegPeer&) = delete;

  bool Started() const { return listener_ >= 0; }
  std::uint16_t Port() const { return port_; }
  // Ends every connection and refuses new ones (the port then answers nothing).
  void Stop();

  // Asks for this login before streaming. With `digest`, the challenge offers Digest before
  // Basic, and a Digest answer naming the user is let in (its hash is not checked: the tests
  // look at which scheme the client chose).
  void RequireLogin(std::string user, std::string password, bool digest = false);
  // The Content-Type of the stream's reply (default: the multipart type with boundary "frame").
  void SetContentType(std::string type);
  // Sends one frame as a part (with its Content-Length) to every stream, now and to streams
  // that start later (which begin with the latest frame).
  void Push(std::string jpeg);

  struct Request {
    std::string path;
    std::string authorization; // the Authorization header's value, empty without one
  };
  std::vector<Request> Requests() const;
  int Streams() const; // replies of 200 so far

private:
  void AcceptLoop();
  void Serve(int fd);

  int listener_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::string user_, password_;
  bool login_ = false;
  bool digest_ = false;
  std::string contentType_ = "multipart/x-mixed-replace; boundary=frame";
  std::vector<std::string> parts_;
  std::vector<Request> requests_;
  std::vector<int> connections_;
  int streams_ = 0;
  std::vector<std::thread> servers_;
  std::thread acceptor_;
};

} // namespace mediatest
