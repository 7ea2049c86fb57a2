#include "platform/media/MediaControl.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Utf8.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Font.h"
#include "platform/gui/GdiObjects.h"
#include "platform/media/JpegDecode.h"
#include "platform/net/CurlSupport.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {

namespace {

constexpr UINT kFrameMessage = WM_APP + 0x3A1; // a new frame to paint
constexpr UINT kEventMessage = WM_APP + 0x3A2; // events queued by the worker
constexpr char kRecordingBoundary[] = "velmora-recording";

std::string Narrow(const std::wstring& text)
{
  return platform::ToUtf8(text.data(), text.size());
}

std::wstring Widen(const std::string& text)
{
  return std::wstring(text.begin(), text.end());
}

// Host, port and path of a media address "<scheme>://<host>[:<port>]/<path>"; the port is 80
// when absent or 0. False when no host is named.
bool SplitAddress(const std::wstring& address, std::string* host, int* port, std::string* path)
{
  std::string text = Narrow(address);
  const std::size_t scheme = text.find("://");
  if (scheme != std::string::npos)
    text = text.substr(scheme + 3);
  const std::size_t slash = text.find('/');
  std::string authority = text.substr(0, slash);
  *path = slash == std::string::npos ? "/" : text.substr(slash);
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos)
    authority = authority.substr(at + 1);
  *port = 80;
  std::size_t colon = authority.rfind(':');
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos)
      return false;
    colon = authority.find(':', close);
    *host = authority.substr(0, close + 1);
  } else {
    *host = authority.substr(0, colon);
  }
  if (colon != std::string::npos) {
    const std::string digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const int value = std::stoi(digits);
    if (value > 65535)
      return false;
    *port = value == 0 ? 80 : value;
  }
  for (char c : *path)
    if (static_cast<unsigned char>(c) <= ' ')
      return false;
  return !host->empty();
}

struct Event {
  DISPID id;
  LONG first;
  LONG second;
  std::wstring text;
};

// What one Play hands its worker.
struct StreamTarget {
  std::string url;
  std::string user;
  std::string password;
  MediaControlSettings settings;
};

class MediaControlObject final : public platform::com::ComObject<MediaControlObject, IDispatch> {
public:
  explicit MediaControlObject(HWND window) : window_(window) {}

  HRESULT GetIDsOfNames(REFIID, wchar_t** names, UINT count, LCID, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT* argError) override;

  void SetSettings(const MediaControlSettings& settings) { settings_ = settings; }
  HRESULT Advise(IDispatch* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);
  bool ShowsVideo();
  void Paint(HDC dc, const RECT& client);
  void OnFrameMessage();
  void DeliverEvents();
  // The window goes: the worker is joined, a recording kept, the sinks let go.
  void Detach();

private:
  ~MediaControlObject() override = default;
  friend class platform::com::ComObject<MediaControlObject, IDispatch>;

  HRESULT Play(platform::com::DispatchCall& call);
  void StopWorker();
  HRESULT StartRecording(platform::com::DispatchCall& call, const std::wstring& path);
  HRESULT StopRecording(platform::com::DispatchCall* call);
  HRESULT SaveImage(platform::com::DispatchCall& call, LONG format, const std::wstring& path);
  void SetStatus(LONG status);
  void Fire(const Event& event);

  // Worker side.
  void Worker(StreamTarget target);
  // One connection; the reason it ended when it was not the stop flag.
  bool RunOnce(const StreamTarget& target, LONG* code, std::wstring* text);
  void TakeFrame(std::string_view jpeg);
  void QueueEvent(Event event);
  std::uint64_t Now(const StreamTarget& target) const;

  HWND window_;
  MediaControlSettings settings_;
  std::wstring address_, property3_, user_, password_, mediaType_, ptzAddress_;
  bool property16_ = false, property143_ = false;
  LONG status_ = 0;
  std::map<DWORD, IDispatch*> sinks_;
  DWORD nextCookie_ = 1;

  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex wakeLock_; // guards multi_ and the stop wait below
  std::condition_variable wake_;
  CURLM* multi_ = nullptr;

  std::atomic<bool> framePosted_{false};
  std::mutex frameLock_; // guards the fields down to recording_
  std::string lastJpeg_;
  DecodedImage image_;
  bool available_ = false;
  std::unique_ptr<platform::AtomicFile> recording_;
  std::deque<Event> events_;
  bool eventPosted_ = false;
};

std::uint64_t MediaControlObject::Now(const StreamTarget& target) const
{
  if (target.settings.clock)
    return target.settings.clock();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

struct NamedId {
  const wchar_t* name;
  DISPID id;
};
constexpr NamedId kNames[] = {
    {L"MediaAddress", dispid::kMediaAddress},
    {L"Property3", dispid::kProperty3},
    {L"UserName", dispid::kUserName},
    {L"Password", dispid::kPassword},
    {L"MediaType", dispid::kMediaType},
    {L"Property16", dispid::kProperty16},
    {L"PtzAddress", dispid::kPtzAddress},
    {L"Property143", dispid::kProperty143},
    {L"Play", dispid::kPlay},
    {L"Stop", dispid::kStop},
    {L"StartRecording", dispid::kStartRecording},
    {L"StopRecording", dispid::kStopRecording},
    {L"SaveCurrentImage", dispid::kSaveCurrentImage},
    {L"Status", dispid::kStatus},
};

HRESULT MediaControlObject::GetIDsOfNames(REFIID, wchar_t** names, UINT count, LCID, DISPID* ids)
{
  if (!names || !ids || count == 0)
    return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (i > 0 || !names[i]) {
      hr = DISP_E_UNKNOWNNAME;
      continue;
    }
    std::wstring asked(names[i]);
    for (const NamedId& n : kNames) {
      std::wstring name(n.name);
      if (name.size() == asked.size() &&
          std::equal(name.begin(), name.end(), asked.begin(),
                     [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }))
        ids[i] = n.id;
    }
    if (ids[i] == DISPID_UNKNOWN)
      hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT MediaControlObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* info, UINT* argError)
{
  static DISPPARAMS none{nullptr, nullptr, 0, 0};
  const DISPPARAMS& given = params ? *params : none;
  const bool method = id == dispid::kPlay || id == dispid::kStop || id == dispid::kStartRecording ||
                      id == dispid::kStopRecording || id == dispid::kSaveCurrentImage;
  WORD kind = DISPATCH_PROPERTYGET;
  if (method) {
    if (!(flags & DISPATCH_METHOD))
      return DISP_E_MEMBERNOTFOUND;
    kind = DISPATCH_METHOD;
  } else if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    kind = DISPATCH_PROPERTYPUT;
  } else if (!(flags & DISPATCH_PROPERTYGET)) {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (given.cNamedArgs > 0 && !(kind == DISPATCH_PROPERTYPUT && given.cNamedArgs == 1 &&
                                given.rgdispidNamedArgs && given.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
    return DISP_E_NONAMEDARGS;
  if (kind == DISPATCH_PROPERTYPUT && given.cArgs == 0)
    return DISP_E_PARAMNOTOPTIONAL;
  platform::com::DispatchCall call(kind, given, result, info, argError, L"MediaControl");
  const bool put = kind == DISPATCH_PROPERTYPUT;

  auto text = [&](std::wstring* field) -> HRESULT {
    if (call.Count() != 0)
      return DISP_E_BADPARAMCOUNT;
    if (put)
      return call.ValueText(field);
    return call.Return(_variant_t(field->c_str()));
  };
  auto flag = [&](bool* field) -> HRESULT {
    if (call.Count() != 0)
      return DISP_E_BADPARAMCOUNT;
    if (put)
      return call.ValueBoolean(field);
    return call.Return(_variant_t(*field));
  };
  auto arguments = [&](UINT n) { return call.Count() == n; };

  switch (id) {
  case dispid::kMediaAddress:
    return text(&address_);
  case dispid::kProperty3:
    return text(&property3_);
  case dispid::kUserName:
    return text(&user_);
  case dispid::kPassword: {
    if (put)
      return text(&password_);
    std::wstring hidden;
    return text(&hidden);
  }
  case dispid::kMediaType:
    return text(&mediaType_);
  case dispid::kPtzAddress:
    return text(&ptzAddress_);
  case dispid::kProperty16:
    return flag(&property16_);
  case dispid::kProperty143:
    return flag(&property143_);
  case dispid::kStatus:
    if (put)
      return DISP_E_MEMBERNOTFOUND;
    if (!arguments(0))
      return DISP_E_BADPARAMCOUNT;
    return call.Return(_variant_t(static_cast<int>(status_)));
  case dispid::kPlay:
    if (!arguments(0))
      return DISP_E_BADPARAMCOUNT;
    return Play(call);
  case dispid::kStop:
    if (!arguments(0))
      return DISP_E_BADPARAMCOUNT;
    StopWorker();
    StopRecording(nullptr);
    SetStatus(status_ & ~(kStatusPlaying | kStatusVideo));
    return S_OK;
  case dispid::kStartRecording: {
    if (!arguments(1))
      return DISP_E_BADPARAMCOUNT;
    std::wstring path;
    if (HRESULT hr = call.Text(0, &path); FAILED(hr))
      return hr;
    return StartRecording(call, path);
  }
  case dispid::kStopRecording:
    if (!arguments(0))
      return DISP_E_BADPARAMCOUNT;
    return StopRecording(&call);
  case dispid::kSaveCurrentImage: {
    if (!arguments(2))
      return DISP_E_BADPARAMCOUNT;
    LONG format = 0;
    std::wstring path;
    if (HRESULT hr = call.Integer(0, &format); FAILED(hr))
      return hr;
    if (HRESULT hr = call.Text(1, &path); FAILED(hr))
      return hr;
    return SaveImage(call, format, path);
  }
  default:
    return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT MediaControlObject::Advise(IDispatch* sink, DWORD* cookie)
{
  if (!sink || !cookie)
    return E_INVALIDARG;
  sink->AddRef();
  *cookie = nextCookie_++;
  sinks_[*cookie] = sink;
  return S_OK;
}

HRESULT MediaControlObject::Unadvise(DWORD cookie)
{
  auto it = sinks_.find(cookie);
  if (it == sinks_.end())
    return E_INVALIDARG;
  IDispatch* sink = it->second;
  sinks_.erase(it);
  sink->Release();
  return S_OK;
}

void MediaControlObject::Fire(const Event& event)
{
  // Arguments in reversed order, as automation passes them.
  _variant_t args[2];
  if (event.id == dispid::kOnStatusChange) {
    args[0] = _variant_t(static_cast<int>(event.second));
    args[1] = _variant_t(static_cast<int>(event.first));
  } else {
    args[0] = _variant_t(event.text.c_str());
    args[1] = _variant_t(static_cast<int>(event.first));
  }
  // A sink may unsubscribe (or the window go) from inside its handler: each sink is held while
  // it is called.
  std::vector<IDispatch*> sinks;
  for (auto& [cookie, sink] : sinks_) {
    sink->AddRef();
    sinks.push_back(sink);
  }
  for (IDispatch* sink : sinks) {
    DISPPARAMS params{args, nullptr, 2, 0};
    sink->Invoke(event.id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

void MediaControlObject::SetStatus(LONG status)
{
  if (status == status_)
    return;
  const LONG previous = status_;
  status_ = status;
  Fire(Event{dispid::kOnStatusChange, status, previous, {}});
}

HRESULT MediaControlObject::Play(platform::com::DispatchCall& call)
{
  if (!window_)
    return call.Raise(E_FAIL, L"The control's window is gone");
  StopWorker();
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    available_ = false;
  }
  StreamTarget target;
  target.settings = settings_;
  std::string host, path;
  int port = 80;
  const bool valid = SplitAddress(address_, &host, &port, &path);
  if (valid)
    target.url = platform::net::curl::Url("http", host, static_cast<unsigned>(port), path);
  target.user = Narrow(user_);
  target.password = Narrow(password_);
  SetStatus((status_ | kStatusPlaying) & ~kStatusVideo);
  ::InvalidateRect(window_, nullptr, FALSE);
  if (!valid) {
    Fire(Event{dispid::kOnError, kErrorBadAddress, 0, L"The media address names no camera"});
    return S_OK;
  }
  stop_ = false;
  worker_ = std::thread(&MediaControlObject::Worker, this, std::move(target));
  return S_OK;
}

void MediaControlObject::StopWorker()
{
  if (!worker_.joinable())
    return;
  {
    std::lock_guard<std::mutex> guard(wakeLock_);
    stop_ = true;
    if (multi_)
      curl_multi_wakeup(multi_);
  }
  wake_.notify_all();
  worker_.join();
  std::lock_guard<std::mutex> guard(frameLock_);
  available_ = false;
  events_.clear();
}

HRESULT MediaControlObject::StartRecording(platform::com::DispatchCall& call, const std::wstring& path)
{
  if (path.empty())
    return call.Raise(E_INVALIDARG, L"No file to record into");
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    if (recording_)
      return call.Raise(E_FAIL, L"A recording is running");
    auto file = std::make_unique<platform::AtomicFile>();
    if (!file->Open(path))
      return call.Raise(E_ACCESSDENIED, L"The recording file cannot be written");
    recording_ = std::move(file);
  }
  // Fired outside the lock: a sink may call back into the control.
  SetStatus(status_ | kStatusRecording);
  return S_OK;
}

HRESULT MediaControlObject::StopRecording(platform::com::DispatchCall* call)
{
  std::unique_ptr<platform::AtomicFile> file;
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    file = std::move(recording_);
  }
  if (!file)
    return S_OK;
  const std::string closing = std::string("--") + kRecordingBoundary + "--\r\n";
  const bool written = file->Write(closing) && file->Commit();
  SetStatus(status_ & ~kStatusRecording);
  if (!written && call)
    return call->Raise(E_ACCESSDENIED, L"The recording file could not be written");
  return S_OK;
}

HRESULT MediaControlObject::SaveImage(platform::com::DispatchCall& call, LONG format,
                                      const std::wstring& path)
{
  if (format != 0 || path.empty())
    return call.Raise(E_INVALIDARG, L"Only JPEG pictures are saved, to a named file");
  std::string jpeg;
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    jpeg = lastJpeg_;
  }
  if (jpeg.empty())
    return call.Raise(E_FAIL, L"No picture has arrived yet");
  if (!platform::WriteFileAtomically(path, jpeg))
    return call.Raise(E_ACCESSDENIED, L"The picture file cannot be written");
  return S_OK;
}

bool MediaControlObject::ShowsVideo()
{
  std::lock_guard<std::mutex> guard(frameLock_);
  return available_ && image_.width > 0;
}

void MediaControlObject::Paint(HDC dc, const RECT& client)
{
  const int width = client.right - client.left, height = client.bottom - client.top;
  std::lock_guard<std::mutex> guard(frameLock_);
  if (available_ && image_.width > 0 && image_.height > 0) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = image_.width;
    bmi.bmiHeader.biHeight = -image_.height; // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, client.left, client.top, width, height, 0, 0, image_.width, image_.height,
                    image_.pixels.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  if (status_ & kStatusPlaying) {
    RECT text = client;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, L"Video not available", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void MediaControlObject::OnFrameMessage()
{
  framePosted_ = false;
  if (!window_)
    return;
  ::InvalidateRect(window_, nullptr, FALSE);
  if (ShowsVideo() && (status_ & kStatusPlaying))
    SetStatus(status_ | kStatusVideo);
}

void MediaControlObject::DeliverEvents()
{
  for (;;) {
    Event event;
    {
      std::lock_guard<std::mutex> guard(frameLock_);
      if (events_.empty()) {
        eventPosted_ = false;
        return;
      }
      event = std::move(events_.front());
      events_.pop_front();
    }
    if (event.id == dispid::kOnError) {
      SetStatus(status_ & ~kStatusVideo);
      if (window_)
        ::InvalidateRect(window_, nullptr, FALSE);
    }
    Fire(event);
  }
}

void MediaControlObject::Detach()
{
  StopWorker();
  StopRecording(nullptr);
  for (auto& [cookie, sink] : sinks_)
    sink->Release();
  sinks_.clear();
  window_ = nullptr;
}

void MediaControlObject::QueueEvent(Event event)
{
  std::lock_guard<std::mutex> guard(frameLock_);
  events_.push_back(std::move(event));
  if (!eventPosted_) {
    eventPosted_ = true;
    ::PostMessageW(window_, kEventMessage, 0, 0);
  }
}

void MediaControlObject::TakeFrame(std::string_view jpeg)
{
  DecodedImage image;
  if (!DecodeJpeg(jpeg, &image))
    return; // a damaged frame is passed over; the last good one stays
  {
    std::lock_guard<std::mutex> guard(frameLock_);
    lastJpeg_.assign(jpeg);
    image_ = std::move(image);
    available_ = true;
    if (recording_) {
      const std::string head =
          std::string("--") + kRecordingBoundary +
          "\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) + "\r\n\r\n";
      recording_->Write(head);
      recording_->Write(jpeg);
      recording_->Write(std::string_view("\r\n"));
    }
  }
  if (!framePosted_.exchange(true))
    ::PostMessageW(window_, kFrameMessage, 0, 0);
}

// The exchange of one connection, seen from libcurl's callbacks.
struct Exchange {
  MediaControlObject* owner = nullptr;
  const StreamTarget* target = nullptr;
  CURL* easy = nullptr;
  std::unique_ptr<MjpegStream> stream;
  std::uint64_t lastFrame = 0;
  LONG code = 0;
  std::wstring text;
  std::function<void(std::string_view)> onFrame;
};

// At the end of each reply's head (a challenge's too): a 200 reply must be a Motion-JPEG stream.
size_t TakeHeader(char* data, size_t size, size_t count, void* user)
{
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line != "\r\n" && line != "\n")
    return bytes;
  try {
    long status = 0;
    curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || exchange->stream)
      return bytes; // a challenge's or a refusal's head: the status decides at the end
    char* type = nullptr;
    curl_easy_getinfo(exchange->easy, CURLINFO_CONTENT_TYPE, &type);
    std::string boundary;
    if (!type || !BoundaryFromContentType(type, &boundary)) {
      exchange->code = kErrorNotMjpeg;
      exchange->text = L"The camera's reply is no Motion-JPEG stream";
      return 0;
    }
    exchange->stream = std::make_unique<MjpegStream>(
        boundary, [exchange](std::string_view frame) { exchange->onFrame(frame); },
        exchange->target->settings.limits);
    return bytes;
  } catch (...) {
    exchange->code = kErrorNoConnection;
    exchange->text = L"The stream could not be read";
    return 0;
  }
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  try {
    long status = 0;
    curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || !exchange->stream)
      return bytes; // a challenge's or a refusal's body: the status decides at the end
    exchange->stream->Feed(data, bytes);
    return bytes;
  } catch (...) {
    exchange->code = kErrorNoConnection;
    exchange->text = L"The stream could not be read";
    return 0;
  }
}

} // namespace

bool MediaControlObject::RunOnce(const StreamTarget& target, LONG* code, std::wstring* text)
{
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (easy)
      curl_easy_cleanup(easy);
    if (multi)
      curl_multi_cleanup(multi);
    *code = kErrorNoConnection;
    *text = L"Out of memory";
    return true;
  }
  Exchange exchange;
  exchange.owner = this;
  exchange.target = &target;
  exchange.easy = easy;
  exchange.lastFrame = Now(target);
  exchange.onFrame = [&](std::string_view frame) {
    exchange.lastFrame = Now(target);
    TakeFrame(frame);
  };
  curl_easy_setopt(easy, CURLOPT_URL, target.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(target.settings.connectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TakeHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, nullptr);
  if (!target.user.empty() || !target.password.empty()) {
    // The login goes only in answer to the camera's challenge, Digest when it offers it.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST | CURLAUTH_BASIC));
    curl_easy_setopt(easy, CURLOPT_USERNAME, target.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, target.password.c_str());
  }
  curl_multi_add_handle(multi, easy);
  {
    std::lock_guard<std::mutex> guard(wakeLock_);
    multi_ = multi;
  }
  bool stopped = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  while (!done) {
    if (stop_) {
      stopped = true;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
      if (message->msg == CURLMSG_DONE) {
        result = message->data.result;
        done = true;
      }
    if (done || running == 0)
      break;
    if (Now(target) - exchange.lastFrame > static_cast<std::uint64_t>(target.settings.frameTimeoutMs)) {
      exchange.code = kErrorTimedOut;
      exchange.text = L"No picture arrived in time";
      break;
    }
    curl_multi_poll(multi, nullptr, 0, target.settings.pollMs, nullptr);
  }
  {
    std::lock_guard<std::mutex> guard(wakeLock_);
    multi_ = nullptr;
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  if (stopped || stop_)
    return false;
  if (exchange.code != 0) {
    *code = exchange.code;
    *text = exchange.text;
  } else if (status != 0 && status != 200) {
    *code = kErrorHttpStatus;
    *text = status == 401 ? L"The camera refused the login (HTTP 401)"
                          : L"The camera answered HTTP " + std::to_wstring(status);
  } else if (result != CURLE_OK) {
    *code = kErrorNoConnection;
    *text = L"No connection to the camera: " + Widen(curl_easy_strerror(result));
  } else {
    *code = kErrorNoConnection;
    *text = L"The camera ended the stream";
  }
  return true;
}

void MediaControlObject::Worker(StreamTarget target)
{
  platform::net::curl::Initialise();
  bool reported = false;
  while (!stop_) {
    LONG code = 0;
    std::wstring text;
    bool ended = false;
    bool hadVideo = false;
    try {
      ended = RunOnce(target, &code, &text);
      std::lock_guard<std::mutex> guard(frameLock_);
      hadVideo = available_;
      available_ = false;
    } catch (...) {
      // Nothing of one pass leaves the thread.
      ended = true;
      code = kErrorNoConnection;
      text = L"The stream could not be read";
    }
    if (!ended || stop_)
      break;
    // Once each time the video is lost; a camera that stays away is not reported again and again.
    if (hadVideo)
      reported = false;
    if (!reported) {
      QueueEvent(Event{dispid::kOnError, code, 0, text});
      reported = true;
    }
    std::unique_lock<std::mutex> lock(wakeLock_);
    wake_.wait_for(lock, std::chrono::milliseconds(target.settings.retryPauseMs),
                   [this] { return stop_.load(); });
  }
}

namespace {

MediaControlObject* ObjectOf(HWND window)
{
  if (!window)
    return nullptr;
  wchar_t name[64] = {};
  if (::GetClassNameW(window, name, 64) == 0 || std::wstring(name) != kMediaControlClassName)
    return nullptr;
  return reinterpret_cast<MediaControlObject*>(::GetWindowLongPtrW(window, 0));
}

LRESULT CALLBACK MediaControlProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
  auto* object = reinterpret_cast<MediaControlObject*>(::GetWindowLongPtrW(window, 0));
  switch (message) {
  case WM_NCCREATE:
    ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(new MediaControlObject(window)));
    break;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    RECT client;
    ::GetClientRect(window, &client);
    if (object)
      object->Paint(dc, client);
    ::EndPaint(window, &ps);
    return 0;
  }
  // A sink's handler may destroy the window (a modal box whose loop closes the view), and
  // WM_NCDESTROY let go of the window's reference: the object is held until it returns.
  case kFrameMessage:
    if (object) {
      object->AddRef();
      object->OnFrameMessage();
      object->Release();
    }
    return 0;
  case kEventMessage:
    if (object) {
      object->AddRef();
      object->DeliverEvents();
      object->Release();
    }
    return 0;
  case WM_DESTROY:
    if (object)
      object->Detach();
    break;
  case WM_NCDESTROY:
    ::SetWindowLongPtrW(window, 0, 0);
    if (object)
      object->Release();
    break;
  default:
    break;
  }
  return ::DefWindowProcW(window, message, w, l);
}

} // namespace

bool RegisterMediaControlClass()
{
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MediaControlProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = kMediaControlClassName;
    return ::RegisterClassExW(&wc) != 0;
  }();
  return registered;
}

IDispatch* MediaControlDispatch(HWND window)
{
  MediaControlObject* object = ObjectOf(window);
  if (object)
    object->AddRef();
  return object;
}

bool SetMediaControlSettings(HWND window, const MediaControlSettings& settings)
{
  MediaControlObject* object = ObjectOf(window);
  if (!object)
    return false;
  object->SetSettings(settings);
  return true;
}

HRESULT AdviseMediaControl(HWND window, IDispatch* sink, DWORD* cookie)
{
  MediaControlObject* object = ObjectOf(window);
  return object ? object->Advise(sink, cookie) : E_INVALIDARG;
}

HRESULT UnadviseMediaControl(HWND window, DWORD cookie)
{
  MediaControlObject* object = ObjectOf(window);
  return object ? object->Unadvise(cookie) : E_INVALIDARG;
}

bool MediaControlShowsVideo(HWND window)
{
  MediaControlObject* object = ObjectOf(window);
  return object && object->ShowsVideo();
}

} // namespace platform::media
