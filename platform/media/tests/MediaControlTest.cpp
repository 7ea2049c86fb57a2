// The media control window against a Motion-JPEG peer on loopback: the frame's colour in the
// client area, the login only after the challenge, the snapshot's bytes, the recording and its
// status bit, "Video not available" with event 1 when there is no stream, the frame time-out on
// the test clock, the dispatch interface's answers, and a teardown while frames arrive.
#include "platform/media/MediaControl.h"

#include "platform/base/WinTime.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Dialog.h"
#include "platform/media/MjpegStream.h"
#include "platform/media/tests/support/MjpegPeer.h"
#include "testsupport/ServeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace platform::gui {
// Declared here by hand, so this signature has to keep matching the definition it links to. SetUp
// calls it before it creates any window.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

namespace fs = std::filesystem;
namespace dispid = platform::media::dispid;
using testsupport::ServeUntil;

// The container's side of the events: each one as it arrived, on the window thread.
class Sink final : public platform::com::ComObject<Sink, IDispatch> {
public:
  // For a status change, first is the new status and second the one before it. For an error, first
  // is the code and text the message. What an event does not carry stays zero or empty.
  struct Seen {
    DISPID id;
    LONG first;
    LONG second;
    std::wstring text;
  };
  // Never cleared during a test, so a test that expects one more event takes Count beforehand and
  // waits for it to grow.
  std::vector<Seen> seen;
  // What the container does on an event once it is recorded (the camera view's handlers).
  std::function<void(const Seen&)> then;

  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
  {
    Seen s{id, 0, 0, {}};
    // The arguments are decoded only when there are exactly two; an event of another shape is
    // still recorded, by its id alone.
    if (params && params->cArgs == 2) {
      s.first = params->rgvarg[1].lVal; // reversed order: the first argument is last
      if (id == dispid::kOnStatusChange)
        s.second = params->rgvarg[0].lVal;
      else if (params->rgvarg[0].vt == VT_BSTR && params->rgvarg[0].bstrVal)
        s.text = params->rgvarg[0].bstrVal;
    }
    seen.push_back(s);
    // The handler gets the local copy and not the element of seen: an event raised from inside the
    // handler may grow the vector and move its elements.
    if (then)
      then(s);
    return S_OK;
  }
  int Count(DISPID id) const
  {
    int n = 0;
    for (const Seen& s : seen)
      n += s.id == id ? 1 : 0;
    return n;
  }
  // Searches from the newest event back and gives null when none has this id. The pointer goes
  // into seen, so it must be read before another event can be recorded.
  const Seen* Last(DISPID id) const
  {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->id == id)
        return &*it;
    return nullptr;
  }

private:
  // With the destructor private, a test cannot delete the sink or put it on the stack; the friend
  // base can reach it, and the fixture lets go through Release.
  ~Sink() override = default;
  friend class platform::com::ComObject<Sink, IDispatch>;
};

// A refusal by the dispatch layer shows in hr alone. A failure of the operation itself gives
// DISP_E_EXCEPTION in hr and its cause in code, which otherwise stays S_OK.
struct CallResult {
  HRESULT hr;
  HRESULT code; // EXCEPINFO's scode for DISP_E_EXCEPTION
  _variant_t value;
};

// Takes the arguments in their natural order and turns them round for Invoke. The result owns the
// returned value, so a test may read a string from it while the result lives.
CallResult Call(IDispatch* control, DISPID id, WORD kind, std::vector<_variant_t> args = {})
{
  // IDispatch wants the last argument first: for a snapshot called with {0, path}, rgvarg[0] is
  // the path and rgvarg[1] the 0.
  std::vector<_variant_t> reversed(args.rbegin(), args.rend());
  // A property put has to name its value argument with this id; the other kinds of call pass no
  // named arguments.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(),
                    kind == DISPATCH_PROPERTYPUT ? &named : nullptr, static_cast<UINT>(reversed.size()),
                    kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
  EXCEPINFO info{};
  CallResult out{S_OK, S_OK, {}};
  out.hr = control->Invoke(id, IID_NULL, 0, kind, &params, &out.value, &info, nullptr);
  out.code = info.scode;
  // The caller owns the strings in EXCEPINFO. SysFreeString accepts null, so this also holds after
  // a call that filled in nothing.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  return out;
}

// JPEG is lossy, so a solid colour may come back slightly off. Each channel may differ by 8: a
// served red of 220 passes from 212 to 228.
bool Near(COLORREF c, int r, int g, int b)
{
  return std::abs(GetRValue(c) - r) <= 8 && std::abs(GetGValue(c) - g) <= 8 &&
         std::abs(GetBValue(c) - b) <= 8;
}

// Reads in binary mode, since the tests compare pictures byte for byte. A file that cannot be
// opened gives an empty string.
std::string Slurp(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MediaControl : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    ASSERT_TRUE(platform::media::RegisterMediaControlClass());
    ASSERT_TRUE(peer.Started());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"MediaControlTestHost";
    RegisterClassExW(&wc); // a second fixture finds it registered
    host = CreateWindowExW(0, L"MediaControlTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                           300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // The pixel positions in the tests rest on this size of 160 by 120: the last column is 159 and
    // the last row 119.
    control =
        CreateWindowExW(0, platform::media::kMediaControlClassName, L"", WS_CHILD | WS_VISIBLE, 10, 10, 160,
                        120, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(659)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    dispatch = platform::media::MediaControlDispatch(control);
    ASSERT_NE(dispatch, nullptr);
    // This reference is the fixture's own and is released in TearDown, so the recorded events stay
    // readable after a test has destroyed the control.
    sink = new Sink;
    ASSERT_EQ(platform::media::AdviseMediaControl(control, sink, &cookie), S_OK);
    settings.pollMs = 5;
    settings.retryPauseMs = 5;
    settings.connectTimeoutMs = 5000;
    settings.frameTimeoutMs = 1000;
    // Time-outs follow the fixture's clock, not real time. The lambda holds this, so TearDown
    // destroys the control while the fixture still exists.
    settings.clock = [this] { return clock.load(); };
    ASSERT_TRUE(platform::media::SetMediaControlSettings(control, settings));
    // The process id and the test's name keep test processes that run side by side out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("media_control_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // Runs even when an ASSERT in SetUp failed, so the handles and pointers may still be null. Tests
  // that destroy the control or release the dispatch themselves set the member to null to keep
  // this from doing it twice.
  void TearDown() override
  {
    if (control && IsWindow(control))
      DestroyWindow(control);
    if (dispatch)
      dispatch->Release();
    if (sink)
      sink->Release();
    DestroyWindow(host);
    peer.Stop();
    fs::remove_all(folder);
  }

  // An empty address stands for the fixture's peer. User and password are written each time, so a
  // login from an earlier case does not linger. A failed ASSERT in here leaves only this helper,
  // and the calling test goes on.
  void Play(const std::wstring& user = L"", const std::wstring& password = L"",
            const std::wstring& address = L"")
  {
    const std::wstring media =
        address.empty() ? L"http://127.0.0.1:" + std::to_wstring(peer.Port()) + L"/video/1/stream" : address;
    ASSERT_EQ(Call(dispatch, dispid::kMediaAddress, DISPATCH_PROPERTYPUT, {_variant_t(media.c_str())}).hr,
              S_OK);
    ASSERT_EQ(Call(dispatch, dispid::kUserName, DISPATCH_PROPERTYPUT, {_variant_t(user.c_str())}).hr, S_OK);
    ASSERT_EQ(Call(dispatch, dispid::kPassword, DISPATCH_PROPERTYPUT, {_variant_t(password.c_str())}).hr,
              S_OK);
    ASSERT_EQ(Call(dispatch, dispid::kPlay, DISPATCH_METHOD).hr, S_OK);
  }
  // UpdateWindow has a pending paint done first, so the pixel read is not from before the last
  // invalidation. The coordinates are those of the client area.
  COLORREF Pixel(int x, int y)
  {
    UpdateWindow(control);
    HDC dc = GetDC(control);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(control, dc);
    return c;
  }
  // Waits until the whole client area shows the colour.
  bool Shows(int r, int g, int b)
  {
    // Three corners and the centre are sampled, each corner one pixel in from the edge. A 64 by 48
    // picture drawn unscaled at the origin would miss (80, 60) and (158, 118), so a match means it
    // was stretched.
    const bool ok = ServeUntil([&] {
      return Near(Pixel(1, 1), r, g, b) && Near(Pixel(158, 118), r, g, b) && Near(Pixel(80, 60), r, g, b) &&
             Near(Pixel(158, 1), r, g, b);
    });
    if (!ok)
      ADD_FAILURE() << "shows " << std::hex << Pixel(1, 1) << " " << Pixel(80, 60) << " video "
                    << platform::media::MediaControlShowsVideo(control);
    return ok;
  }
  // Takes snapshots over and over until the file equals the given bytes. A call that fails because
  // no frame has come yet simply counts as not there yet, so tests also use this to wait until a
  // certain frame has been taken.
  bool LastSnapshotIs(const std::string& jpeg)
  {
    const fs::path file = folder / "probe.jpg";
    return ServeUntil([&] {
      return Call(dispatch, dispid::kSaveCurrentImage, DISPATCH_METHOD,
                  {_variant_t(0), _variant_t(file.wstring().c_str())})
                     .hr == S_OK &&
             Slurp(file) == jpeg;
    });
  }

  mediatest::MjpegPeer peer;
  HWND host = nullptr;
  HWND control = nullptr;
  IDispatch* dispatch = nullptr;
  Sink* sink = nullptr;
  DWORD cookie = 0;
  // In milliseconds, like the time-outs; it moves only where a test adds to it. It is atomic so
  // that it can be read on another thread while the test changes it.
  std::atomic<std::uint64_t> clock{1000};
  platform::media::MediaControlSettings settings;
  fs::path folder;
};

TEST_F(MediaControl, ShowsEachServedFrameScaledIntoTheClientArea)
{
  peer.Push(mediatest::SolidJpeg(64, 48, 220, 20, 20));
  Play();
  ASSERT_TRUE(Shows(220, 20, 20));
  EXPECT_TRUE(platform::media::MediaControlShowsVideo(control));
  // The status is raised by the frame's message, which may come after a paint for another cause
  // has already drawn the frame the reader handed over.
  const LONG playingVideo = platform::media::kStatusPlaying | platform::media::kStatusVideo;
  EXPECT_TRUE(ServeUntil([&] {
    const Sink::Seen* status = sink->Last(dispid::kOnStatusChange);
    return status && status->first == playingVideo;
  })) << "the status did not become playing with video";

  peer.Push(mediatest::SolidJpeg(32, 24, 10, 200, 40));
  EXPECT_TRUE(Shows(10, 200, 40)) << "a smaller frame fills the client area too";
  // Both frames have to come over a single connection: a second request here would mean that the
  // control had reconnected between them.
  EXPECT_EQ(peer.Requests().size(), 1u);
  EXPECT_EQ(peer.Requests()[0].path, "/video/1/stream");
  EXPECT_TRUE(peer.Requests()[0].authorization.empty()) << "no login was set";
  EXPECT_EQ(sink->Count(dispid::kOnError), 0);

  ASSERT_EQ(Call(dispatch, dispid::kStop, DISPATCH_METHOD).hr, S_OK);
  EXPECT_FALSE(platform::media::MediaControlShowsVideo(control));
  // Read without waiting, so the status event has to be delivered before the stop call returns.
  EXPECT_EQ(sink->Last(dispid::kOnStatusChange)->first, 0);
}

TEST_F(MediaControl, SendsTheLoginOnlyAfterTheChallengeDigestBeforeBasic)
{
  struct Case {
    bool digest;
    const wchar_t* user;
    // The right password holds a colon. Basic joins user and password with one, and only the first
    // colon separates them, so the rest must reach the peer intact.
    const wchar_t* password;
    const char* scheme; // of the answer to the challenge; null: no video
  } cases[] = {
      {false, L"operator", L"pa:ss word", "Basic "},
      {true, L"operator", L"pa:ss word", "Digest "},
      {false, L"operator", L"wrong", nullptr},
      {false, L"", L"", nullptr},
  };
  // Pushed once for all the cases: each login that succeeds is expected to be served this same
  // frame on its new connection.
  peer.Push(mediatest::SolidJpeg(16, 16, 30, 30, 230));
  for (const Case& c : cases) {
    peer.RequireLogin("operator", "pa:ss word", c.digest);
    // The peer's list of requests grows from case to case. If earlier cases left two, this case's
    // bare request is at index 2 and its answer to the challenge at index 3.
    const std::size_t before = peer.Requests().size();
    const int errors = sink->Count(dispid::kOnError);
    Play(c.user, c.password);
    if (c.scheme) {
      ASSERT_TRUE(Shows(30, 30, 230)) << c.scheme;
      const auto requests = peer.Requests();
      ASSERT_GE(requests.size(), before + 2);
      EXPECT_TRUE(requests[before].authorization.empty()) << "the first request carries no login";
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(requests[before + 1].authorization.rfind(c.scheme, 0), 0u)
          << requests[before + 1].authorization;
    } else {
      ASSERT_TRUE(ServeUntil([&] { return sink->Count(dispid::kOnError) > errors; }));
      EXPECT_EQ(sink->Last(dispid::kOnError)->first, platform::media::kErrorHttpStatus);
      EXPECT_NE(sink->Last(dispid::kOnError)->text.find(L"401"), std::wstring::npos);
      EXPECT_FALSE(platform::media::MediaControlShowsVideo(control));
    }
    ASSERT_EQ(Call(dispatch, dispid::kStop, DISPATCH_METHOD).hr, S_OK);
  }
}

TEST_F(MediaControl, SnapshotWritesTheLastFramesBytesUnchanged)
{
  const fs::path file = folder / "Gate--2024_03_01--10_00_00.jpg";
  // Called before Play, so there is no picture to save; the call has to fail and leave no file
  // behind.
  const auto early = Call(dispatch, dispid::kSaveCurrentImage, DISPATCH_METHOD,
                          {_variant_t(0), _variant_t(file.wstring().c_str())});
  EXPECT_EQ(early.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(early.code, E_FAIL) << "no frame yet";
  EXPECT_FALSE(fs::exists(file));

  const std::string first = mediatest::SolidJpeg(48, 32, 250, 250, 0);
  const std::string second = mediatest::SolidJpeg(48, 32, 0, 250, 250);
  peer.Push(first);
  Play();
  ASSERT_TRUE(LastSnapshotIs(first));
  peer.Push(second);
  ASSERT_TRUE(LastSnapshotIs(second));
  ASSERT_EQ(Call(dispatch, dispid::kSaveCurrentImage, DISPATCH_METHOD,
                 {_variant_t(0), _variant_t(file.wstring().c_str())})
                .hr,
            S_OK);
  // Equal bytes rule out decoding the picture and compressing it again, which would change them.
  EXPECT_EQ(Slurp(file), second);

  struct Case {
    const char* name;
    LONG format;
    fs::path path;
    HRESULT code;
  } cases[] = {
      {"another format", 1, folder / "a.jpg", E_INVALIDARG},
      {"no file named", 0, fs::path(), E_INVALIDARG},
      {"a missing folder", 0, folder / "missing" / "a.jpg", E_ACCESSDENIED},
  };
  // A frame is at hand by now, so each failure comes from the arguments and not from a missing
  // picture.
  for (const Case& c : cases) {
    const auto r = Call(dispatch, dispid::kSaveCurrentImage, DISPATCH_METHOD,
                        {_variant_t(static_cast<int>(c.format)), _variant_t(c.path.wstring().c_str())});
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
  }
}

TEST_F(MediaControl, ADamagedFrameIsPassedOverAndTheLastGoodOneStays)
{
  const std::string good = mediatest::SolidJpeg(32, 32, 250, 120, 0);
  const std::string next = mediatest::SolidJpeg(256, 256, 0, 120, 250);
  peer.Push(good);
  Play();
  ASSERT_TRUE(Shows(250, 120, 0));
  // The recording holds the frames the control took, so it shows which ones those were.
  const fs::path file = folder / "damaged.asf";
  ASSERT_EQ(Call(dispatch, dispid::kStartRecording, DISPATCH_METHOD, {_variant_t(file.wstring().c_str())}).hr,
            S_OK);
  // Whole tables, the picture data cut short: the library would pad it with grey.
  std::string damaged = next.substr(0, next.size() - 300);
  // With the end marker back in place the part ends as a JPEG does, and the stream reader hands it
  // on like a good one. The damage can come to light only in decoding.
  damaged += "\xFF\xD9";
  peer.Push(damaged);
  peer.Push("not a picture at all");
  peer.Push(next);
  ASSERT_TRUE(Shows(0, 120, 250)) << "the stream goes on after the damaged frames";
  EXPECT_TRUE(LastSnapshotIs(next));
  ASSERT_EQ(Call(dispatch, dispid::kStopRecording, DISPATCH_METHOD).hr, S_OK);
  std::vector<std::string> taken;
  // A recording is itself a multipart stream divided by this boundary text, so the stream reader
  // can take it apart into its frames again.
  platform::media::MjpegStream reader("velmora-recording",
                                      [&](std::string_view f) { taken.emplace_back(f); });
  reader.Feed(Slurp(file));
  // The first good frame was taken before the recording began and is rightly absent; either
  // damaged one would show up here as an extra entry.
  EXPECT_EQ(taken, std::vector<std::string>{next});
  EXPECT_EQ(sink->Count(dispid::kOnError), 0) << "a damaged frame does not lose the video";
  EXPECT_EQ(peer.Streams(), 1) << "nor the connection";
}

TEST_F(MediaControl, RecordingWritesTheStreamAndHoldsStatusBit8)
{
  const std::string a = mediatest::SolidJpeg(16, 16, 200, 0, 0);
  const std::string b = mediatest::SolidJpeg(16, 16, 0, 200, 0);
  const std::string c = mediatest::SolidJpeg(16, 16, 0, 0, 200);
  const fs::path file = folder / "Gate--2024_03_01--10_00_00.asf";
  peer.Push(a);
  Play();
  // Waits until the first frame has been taken. If it came in only after the recording had
  // started, it would be in the file and upset the comparison at the end.
  ASSERT_TRUE(LastSnapshotIs(a));

  const auto refused = Call(dispatch, dispid::kStartRecording, DISPATCH_METHOD,
                            {_variant_t((folder / "no" / "x.asf").wstring().c_str())});
  EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(refused.code, E_ACCESSDENIED);
  EXPECT_EQ(Call(dispatch, dispid::kStatus, DISPATCH_PROPERTYGET).value.lVal &
                platform::media::kStatusRecording,
            0);

  ASSERT_EQ(Call(dispatch, dispid::kStartRecording, DISPATCH_METHOD, {_variant_t(file.wstring().c_str())}).hr,
            S_OK);
  // Points into the sink's list, so both fields are checked before the next call to the control.
  const Sink::Seen* began = sink->Last(dispid::kOnStatusChange);
  ASSERT_NE(began, nullptr);
  // The bit is in the new status and missing from the old one, so this event marks the change
  // itself and is not a later report of the same state.
  EXPECT_NE(began->first & 8, 0);
  EXPECT_EQ(began->second & 8, 0);
  EXPECT_EQ(
      Call(dispatch, dispid::kStartRecording, DISPATCH_METHOD, {_variant_t(file.wstring().c_str())}).code,
      E_FAIL)
      << "one recording at a time";
  EXPECT_FALSE(fs::exists(file)) << "the file appears when the recording ends";

  peer.Push(b);
  peer.Push(c);
  // The recording may be stopped only once the last frame has been taken, or that frame could be
  // missing from the file.
  ASSERT_TRUE(LastSnapshotIs(c));
  ASSERT_EQ(Call(dispatch, dispid::kStopRecording, DISPATCH_METHOD).hr, S_OK);
  const Sink::Seen* ended = sink->Last(dispid::kOnStatusChange);
  EXPECT_EQ(ended->first & 8, 0);
  EXPECT_NE(ended->second & 8, 0);
  EXPECT_EQ(Call(dispatch, dispid::kStopRecording, DISPATCH_METHOD).hr, S_OK) << "nothing to stop";

  std::vector<std::string> frames;
  platform::media::MjpegStream reader("velmora-recording",
                                      [&](std::string_view f) { frames.emplace_back(f); });
  reader.Feed(Slurp(file));
  EXPECT_EQ(frames, (std::vector<std::string>{b, c}));
  EXPECT_EQ(reader.Refused(), 0u);
}

TEST_F(MediaControl, WithoutAStreamPaintsVideoNotAvailableAndRaisesEvent1Once)
{
  struct Case {
    const char* name;
    // A non-empty type is what the peer is told to reply with; an empty one leaves the peer
    // running with its own setting.
    const char* contentType; // null: nobody listens
    const wchar_t* address;  // empty: the peer's
    LONG code;
  } cases[] = {
      {"nobody listening", nullptr, L"", platform::media::kErrorNoConnection},
      {"not a Motion-JPEG reply", "text/plain", L"", platform::media::kErrorNotMjpeg},
      {"an address without a host", "", L"http:///video", platform::media::kErrorBadAddress},
  };
  for (const Case& c : cases) {
    // Each case has its own peer, so stopping it does not touch the fixture's.
    mediatest::MjpegPeer other;
    ASSERT_TRUE(other.Started());
    std::wstring address = c.address;
    // The port is read while the peer still runs. Stopping the peer afterwards leaves an address
    // where nobody answers.
    const std::wstring peerAddress = L"http://127.0.0.1:" + std::to_wstring(other.Port()) + L"/video";
    if (address.empty())
      address = peerAddress;
    if (c.contentType && *c.contentType)
      other.SetContentType(c.contentType);
    if (!c.contentType)
      other.Stop();
    const int errors = sink->Count(dispid::kOnError);
    Play(L"", L"", address);
    ASSERT_TRUE(ServeUntil([&] { return sink->Count(dispid::kOnError) > errors; })) << c.name;
    EXPECT_EQ(sink->Last(dispid::kOnError)->first, c.code) << c.name;
    EXPECT_FALSE(sink->Last(dispid::kOnError)->text.empty()) << c.name;
    EXPECT_FALSE(platform::media::MediaControlShowsVideo(control)) << c.name;
    if (c.contentType && *c.contentType) {
      // It keeps trying without raising the event again.
      ASSERT_TRUE(ServeUntil([&] { return other.Requests().size() >= 3; })) << c.name;
      // The condition never holds, so this just serves the message queue up to the limit, giving a
      // repeated event the chance to arrive.
      ServeUntil([] { return false; }, 30);
      EXPECT_EQ(sink->Count(dispid::kOnError), errors + 1) << c.name;
    }
    // The text in white on black: lit pixels in the middle band, none in the corners.
    int lit = 0;
    UpdateWindow(control);
    HDC dc = GetDC(control);
    // These 20 rows lie around the middle of the 120, at row 60. Of their 3200 pixels, more than
    // 20 must be bright, which leaves room for different fonts.
    for (int x = 0; x < 160; ++x)
      for (int y = 50; y < 70; ++y)
        lit += GetRValue(GetPixel(dc, x, y)) > 128 ? 1 : 0;
    // Compared exactly, without Near, because this black is painted and has not been through JPEG.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0)) << c.name;
    EXPECT_EQ(GetPixel(dc, 158, 118), RGB(0, 0, 0)) << c.name;
    ReleaseDC(control, dc);
    EXPECT_GT(lit, 20) << c.name;
    ASSERT_EQ(Call(dispatch, dispid::kStop, DISPATCH_METHOD).hr, S_OK);
  }
}

TEST_F(MediaControl, NoFrameWithinTheFrameTimeOutLosesTheVideo)
{
  Play(); // the peer answers but sends no frame
  ASSERT_TRUE(ServeUntil([&] { return peer.Streams() == 1; }));
  ServeUntil([] { return false; }, 20);
  EXPECT_EQ(sink->Count(dispid::kOnError), 0) << "the test clock has not moved";
  // Goes from 1000 to 2001, one millisecond past the time-out of 1000. The clock then stands still
  // again, so no test time passes for the connection that follows.
  clock += static_cast<std::uint64_t>(settings.frameTimeoutMs) + 1;
  ASSERT_TRUE(ServeUntil([&] { return sink->Count(dispid::kOnError) == 1; }));
  EXPECT_EQ(sink->Last(dispid::kOnError)->first, platform::media::kErrorTimedOut);
  // It connects again and shows the frame that then comes.
  peer.Push(mediatest::SolidJpeg(16, 16, 240, 240, 240));
  EXPECT_TRUE(Shows(240, 240, 240));
}

TEST_F(MediaControl, StopWakesTheWorkerWhereverItWaits)
{
  // Poll period and retry pause of ten minutes: Stop must not wait for either.
  settings.pollMs = 600000;
  settings.retryPauseMs = 600000;
  ASSERT_TRUE(platform::media::SetMediaControlSettings(control, settings));
  struct Case {
    const char* name;
    bool peerAlive;
  } cases[] = {{"waiting for the next frame", true}, {"in the pause before trying again", false}};
  for (const Case& c : cases) {
    mediatest::MjpegPeer other;
    ASSERT_TRUE(other.Started());
    other.Push(mediatest::SolidJpeg(16, 16, 90, 90, 90));
    const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(other.Port()) + L"/video";
    if (!c.peerAlive)
      other.Stop();
    const int errors = sink->Count(dispid::kOnError);
    Play(L"", L"", address);
    // Brings the control to the wait that the case names before Stop is timed: either it has shown
    // its frame and no other comes, or its attempt to connect has failed.
    if (c.peerAlive)
      ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(control); })) << c.name;
    else
      ASSERT_TRUE(ServeUntil([&] { return sink->Count(dispid::kOnError) > errors; })) << c.name;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Call(dispatch, dispid::kStop, DISPATCH_METHOD).hr, S_OK);
    // Far below the ten minutes of either wait, yet wide enough that a slow machine does not fail
    // the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.name;
  }
}

TEST_F(MediaControl, AnswersItsDispatchIdsAndNames)
{
  struct Prop {
    DISPID id;
    _variant_t value;
  } props[] = {
      {dispid::kProperty3, _variant_t(L"")},
      {dispid::kProperty16, _variant_t(true)},
      {dispid::kProperty143, _variant_t(false)},
      {dispid::kMediaType, _variant_t(L"mpeg4")},
      {dispid::kPtzAddress, _variant_t(L"http://127.0.0.1:80/cgi/ptz")},
      {dispid::kMediaAddress, _variant_t(L"http://127.0.0.1:81/video")},
      {dispid::kUserName, _variant_t(L"root")},
  };
  // Each value is written and read back at once; type and content must both survive the trip.
  for (const Prop& p : props) {
    ASSERT_EQ(Call(dispatch, p.id, DISPATCH_PROPERTYPUT, {p.value}).hr, S_OK) << p.id;
    const CallResult r = Call(dispatch, p.id, DISPATCH_PROPERTYGET);
    ASSERT_EQ(r.hr, S_OK) << p.id;
    EXPECT_EQ(r.value.vt, p.value.vt) << p.id;
    if (p.value.vt == VT_BSTR)
      EXPECT_EQ(std::wstring(r.value.bstrVal), std::wstring(p.value.bstrVal)) << p.id;
    else
      EXPECT_EQ(r.value.boolVal, p.value.boolVal) << p.id;
  }
  ASSERT_EQ(Call(dispatch, dispid::kPassword, DISPATCH_PROPERTYPUT, {_variant_t(L"secret")}).hr, S_OK);
  EXPECT_EQ(std::wstring(Call(dispatch, dispid::kPassword, DISPATCH_PROPERTYGET).value.bstrVal), L"")
      << "the password is never read back";

  // Here the call is turned down for its id, kind or arguments, so the error stands in hr itself
  // and not behind DISP_E_EXCEPTION.
  struct Bad {
    const char* name;
    DISPID id;
    WORD kind;
    std::vector<_variant_t> args;
    HRESULT hr;
  } bad[] = {
      {"unknown id", 4242, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"a method read as a property", dispid::kPlay, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {"play with an argument", dispid::kPlay, DISPATCH_METHOD, {_variant_t(1)}, DISP_E_BADPARAMCOUNT},
      {"recording without a path", dispid::kStartRecording, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
      {"snapshot with a text format",
       dispid::kSaveCurrentImage,
       DISPATCH_METHOD,
       {_variant_t(L"jpeg"), _variant_t(L"/tmp/x.jpg")},
       DISP_E_TYPEMISMATCH},
      {"status written", dispid::kStatus, DISPATCH_PROPERTYPUT, {_variant_t(1)}, DISP_E_MEMBERNOTFOUND},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(Call(dispatch, b.id, b.kind, b.args).hr, b.hr) << b.name;

  // All in lower case, so the lookup has to ignore case to find the method.
  wchar_t name[] = L"startrecording";
  wchar_t* names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, dispid::kStartRecording);
  wchar_t unknown[] = L"Rewind";
  names[0] = unknown;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(platform::media::MediaControlDispatch(host), nullptr) << "another window is no media control";
  EXPECT_EQ(platform::media::UnadviseMediaControl(control, cookie + 100), E_INVALIDARG);
}

TEST_F(MediaControl, ADialogTemplateNamingTheClassIdMakesTheControl)
{
  // The camera window's template holds the control as a child of that class, id 659.
  alignas(4) std::vector<WORD> t;
  // A template is a run of 16-bit words in which a DWORD is stored low word first.
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // Writes one 16-bit unit per character, whatever the width of wchar_t, and the closing zero.
  // That suffices for the plain names used here.
  auto text = [&t](const wchar_t* s) {
    for (; *s; ++s)
      t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
  dword(0);
  t.push_back(1);
  t.insert(t.end(), {0, 0, 200, 150});
  t.push_back(0); // menu
  t.push_back(0); // class
  text(L"camera");
  // The point size and the typeface after it belong in the header because DS_SETFONT is among the
  // styles; without that style they would be read as the start of the first item.
  t.push_back(8);
  text(L"MS Shell Dlg");
  // An item has to begin on a DWORD boundary, that is at an even word. The header here comes to 32
  // words and needs no padding; a title one letter longer would make it 33 and need one.
  if (t.size() % 2)
    t.push_back(0);
  dword(WS_CHILD | WS_VISIBLE);
  dword(0);
  t.insert(t.end(), {5, 5, 150, 110, 659});
  text(platform::media::kMediaControlClassName);
  text(L"");
  // No creation data follows the item.
  t.push_back(0);
  // A modeless dialog whose procedure leaves every message to the default handling. It is not
  // closed by itself, so the test destroys it below.
  HWND dialog = CreateDialogIndirectParamW(
      nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), host,
      [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  HWND item = GetDlgItem(dialog, 659);
  ASSERT_NE(item, nullptr);
  IDispatch* d = platform::media::MediaControlDispatch(item);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Call(d, dispid::kMediaType, DISPATCH_PROPERTYPUT, {_variant_t(L"mpeg4")}).hr, S_OK);
  d->Release();
  DestroyWindow(dialog);
}

TEST_F(MediaControl, DestroyingTheWindowWhileFramesArriveStopsTheWorkerFirst)
{
  const std::string frames[] = {mediatest::SolidJpeg(64, 48, 250, 0, 0),
                                mediatest::SolidJpeg(64, 48, 0, 0, 250)};
  peer.Push(frames[0]);
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    // The count bounds the thread's work even if the flag is never set. The colours alternate, so
    // a frame mixed from two parts would match neither.
    for (int i = 0; !done && i < 5000; ++i)
      peer.Push(frames[i % 2]);
  });
  const fs::path recording = folder / "cut.asf";
  Play();
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(control); }));
  ASSERT_EQ(
      Call(dispatch, dispid::kStartRecording, DISPATCH_METHOD, {_variant_t(recording.wstring().c_str())}).hr,
      S_OK);
  ServeUntil([] { return false; }, 20);
  // The recording has not been stopped and the pusher may still be sending, so the teardown has to
  // end both the stream and the file.
  DestroyWindow(control);
  control = nullptr;
  done = true;
  pusher.join();
  // The recording running at the end is kept, whole parts only.
  std::vector<std::string> kept;
  platform::media::MjpegStream reader("velmora-recording", [&](std::string_view f) { kept.emplace_back(f); });
  reader.Feed(Slurp(recording));
  // A refused part would mean an empty one in the file. How many frames were kept depends on
  // timing and is not checked.
  EXPECT_EQ(reader.Refused(), 0u);
  for (const std::string& f : kept)
    EXPECT_TRUE(f == frames[0] || f == frames[1]);
  // The dispatch interface outlives its window and refuses to play.
  const CallResult r = Call(dispatch, dispid::kPlay, DISPATCH_METHOD);
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.code, E_FAIL);
}

TEST_F(MediaControl, AContainerClosingTheWindowFromAnEventLeavesTheControlWhole)
{
  // The camera view tells its user of a lost video in a modal box, and a Close click or a refresh
  // of the camera list inside that box destroys the window, and with it the container's last
  // reference to the control, while the control is still delivering the event.
  struct Case {
    const char* name;
    bool peerAlive;
    // The event upon which the handler destroys the window. With a bit of 0, the first event of
    // this id is enough.
    DISPID closesOn;
    LONG bit; // of the status change's new status that closes it
  } cases[] = {
      {"on the error of a lost video", false, dispid::kOnError, 0},
      {"on the status change of the first frame", true, dispid::kOnStatusChange,
       platform::media::kStatusVideo},
  };
  for (const Case& c : cases) {
    // The case before has destroyed the control, so a new one is made and given the same sink and
    // settings. The first case uses the one from SetUp.
    if (!control) {
      control = CreateWindowExW(0, platform::media::kMediaControlClassName, L"", WS_CHILD | WS_VISIBLE, 10,
                                10, 160, 120, host, nullptr, nullptr, nullptr);
      ASSERT_NE(control, nullptr);
      dispatch = platform::media::MediaControlDispatch(control);
      ASSERT_NE(dispatch, nullptr);
      ASSERT_EQ(platform::media::AdviseMediaControl(control, sink, &cookie), S_OK);
      ASSERT_TRUE(platform::media::SetMediaControlSettings(control, settings));
    }
    mediatest::MjpegPeer other;
    ASSERT_TRUE(other.Started());
    other.Push(mediatest::SolidJpeg(16, 16, 60, 60, 60));
    if (!c.peerAlive)
      other.Stop();
    bool closed = false;
    sink->then = [&](const Sink::Seen& s) {
      // Once closed is set the handler does nothing more, so a further event during the
      // destruction cannot release the dispatch or destroy the window a second time.
      if (closed || s.id != c.closesOn || (c.bit && !(s.first & c.bit)))
        return;
      closed = true;
      dispatch->Release();
      // Set to null so that TearDown does not release the same reference again.
      dispatch = nullptr;
      DestroyWindow(control);
    };
    Play(L"", L"", L"http://127.0.0.1:" + std::to_wstring(other.Port()) + L"/video");
    EXPECT_TRUE(ServeUntil([&] { return closed; })) << c.name;
    // The handler holds references to this round's locals, closed and c, so it has to be removed
    // before they go out of scope.
    sink->then = nullptr;
    EXPECT_FALSE(IsWindow(control)) << c.name;
    // Null makes the next round create a new control, and after the last round keeps TearDown from
    // using the dead handle.
    control = nullptr;
  }
}

} // namespace
