// The SDL2 display back end.
#include "platform/gui/backend/SdlDisplay.h"

#include "platform/base/Utf8.h"
#include "platform/gui/Input.h"
#include "platform/gui/PollWait.h"
#include "platform/gui/WinUser.h"
#include "platform/gui/backend/SdlX11.h"

#include <SDL.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace platform::gui {

namespace {

std::string ToUtf8(const std::wstring& s)
{
  return platform::ToUtf8(s.data(), s.size());
}

std::wstring FromUtf8(const char* s)
{
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (p && *p) {
    std::uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    for (; more > 0 && (*p & 0xC0) == 0x80; --more)
      c = (c << 6) | (*p++ & 0x3F);
    out += static_cast<wchar_t>(c);
  }
  return out;
}

SDL_SystemCursor CursorOf(int idc)
{
  switch (idc) {
  case 32513:
    return SDL_SYSTEM_CURSOR_IBEAM;
  case 32514:
    return SDL_SYSTEM_CURSOR_WAIT;
  case 32515:
    return SDL_SYSTEM_CURSOR_CROSSHAIR;
  case 32642:
    return SDL_SYSTEM_CURSOR_SIZENWSE;
  case 32643:
    return SDL_SYSTEM_CURSOR_SIZENESW;
  case 32644:
    return SDL_SYSTEM_CURSOR_SIZEWE;
  case 32645:
    return SDL_SYSTEM_CURSOR_SIZENS;
  case 32640:
  case 32646:
    return SDL_SYSTEM_CURSOR_SIZEALL;
  case 32648:
    return SDL_SYSTEM_CURSOR_NO;
  case 32649:
    return SDL_SYSTEM_CURSOR_HAND;
  case 32650:
    return SDL_SYSTEM_CURSOR_WAITARROW;
  default:
    return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlDisplay : public DisplayBackend {
public:
  ~SdlDisplay() override
  {
    StopWatching();
    for (SDL_Cursor*& c : m_cursors)
      if (c)
        SDL_FreeCursor(c);
    if (m_texture)
      SDL_DestroyTexture(m_texture);
    if (m_renderer)
      SDL_DestroyRenderer(m_renderer);
    if (m_window)
      SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The step that failed, with SDL's reason; empty while none did.
  const std::string& Failure() const { return m_failure; }

  bool Start(int width, int height, bool watch)
  {
    // SDL would catch SIGINT and SIGTERM to queue a quit event, which only the next pump finds:
    // an idle program then goes on until something happens on the desktop. The signals keep
    // their own meaning and end the program, as without a display.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the desktop's own driver shows a window: when it cannot connect, SDL would go on to
    // its off-screen driver and the program would run unseen. A driver named in the environment
    // (the tests' dummy one) is taken as given.
    if (!std::getenv("SDL_VIDEODRIVER"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return Fail("video");
    sdlx11::EndOnConnectionLoss();
    if (width <= 0 || height <= 0) {
      SDL_Rect bounds;
      if (SDL_GetDisplayUsableBounds(0, &bounds) != 0)
        return Fail("desktop size");
      width = bounds.w;
      height = bounds.h;
    }
    // The renderer SDL picks first draws through OpenGL and would make the window again for it
    // when it was not made for OpenGL (the desktop would see the program's window come, go and
    // come back); where OpenGL cannot make a window, a plain one takes the other renderers.
    const Uint32 windowFlags[] = {SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL, SDL_WINDOW_RESIZABLE};
    for (const Uint32 flags : windowFlags) {
      m_window =
          SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
      if (m_window)
        break;
    }
    if (!m_window)
      return Fail("window");
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
      m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
      return Fail("renderer");
    m_size = SIZE{width, height};
    SDL_StartTextInput();
    // The X events SDL does not handle itself come through too: a desktop tool's question
    // whether the program is quiet is one of them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (!MakeTexture())
      return Fail("screen texture");
    if (watch)
      StartWatching(sdlx11::ConnectionFd(m_window));
    // Showing the window waited for the server and read what came before its answer.
    SignalIfEventsRead();
    return true;
  }

  const char* Name() const override { return "sdl"; }
  SIZE ScreenSize() const override { return m_size; }
  bool NeedsPolling() const override { return true; }
  bool SignalsEvents() const override { return m_watcher.joinable(); }

  void Present(cairo_surface_t* screen) override
  {
    if (!m_texture || !screen)
      return;
    cairo_surface_flush(screen);
    const int w = std::min(cairo_image_surface_get_width(screen), static_cast<int>(m_size.cx));
    const int h = std::min(cairo_image_surface_get_height(screen), static_cast<int>(m_size.cy));
    SDL_Rect r{0, 0, w, h};
    SDL_UpdateTexture(m_texture, &r, cairo_image_surface_get_data(screen),
                      cairo_image_surface_get_stride(screen));
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
  }

  bool Pump() override
  {
    bool any = false;
    SDL_Event e;
    // SDL reads the connection only when it can be read; events that the X library took off it
    // on the way (handling an event sends requests, and so does SDL's own pump) are handed over
    // until none is left.
    do {
      while (SDL_PollEvent(&e)) {
        Handle(e);
        any = true;
      }
    } while (sdlx11::TakeReadEvents(m_window) > 0);
    // The connection has been read: the watcher looks at it again.
    {
      std::lock_guard<std::mutex> lock(m_watchLock);
      m_signalled = false;
    }
    m_watchChanged.notify_all();
    return any;
  }

  bool SetClipboardText(const std::wstring& text) override
  {
    const bool set = SDL_SetClipboardText(ToUtf8(text).c_str()) == 0;
    SignalIfEventsRead();
    return set;
  }

  bool GetClipboardText(std::wstring& text) override
  {
    char* s = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
    SignalIfEventsRead();
    if (!s)
      return false;
    text = FromUtf8(s);
    SDL_free(s);
    return true;
  }

  bool HasClipboardText() override
  {
    const bool has = SDL_HasClipboardText() == SDL_TRUE;
    SignalIfEventsRead();
    return has;
  }

  void ShowCursorShape(int idc, bool visible) override
  {
    const SDL_SystemCursor which = CursorOf(idc);
    SDL_Cursor*& c = m_cursors[which];
    if (!c)
      c = SDL_CreateSystemCursor(which);
    if (c)
      SDL_SetCursor(c);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    SignalIfEventsRead();
  }

  void ShowActiveCaption(const std::wstring& caption) override
  {
    std::string text = ToUtf8(caption);
    {
      // Held while the property is set, so that captions given at once reach it in order.
      std::lock_guard<std::mutex> lock(m_captionLock);
      if (m_captionShown && text == m_caption)
        return;
      m_caption = text;
      m_captionShown = true;
      sdlx11::SetTextProperty(m_window, "_VELMORA_ACTIVE_CAPTION", text);
    }
    SignalIfEventsRead();
  }

  bool QuietAsked() const override { return !m_quietAsked.empty(); }

  void AnswerQuiet() override
  {
    if (m_quietAsked.empty())
      return;
    sdlx11::SetTextProperty(m_window, "_VELMORA_QUIET", m_quietAsked);
    m_quietAsked.clear();
    SignalIfEventsRead();
  }

private:
  bool Fail(const char* step)
  {
    m_failure = std::string(step) + ": " + SDL_GetError();
    return false;
  }

  // A call to SDL outside the pump (on any thread) talks to the server, and the X library may have
  // read events on the way that the watcher, which waits on the connection, can no longer see: the
  // display thread is told to pump them.
  void SignalIfEventsRead()
  {
    if (sdlx11::TakeReadEvents(m_window) > 0)
      SignalDisplayEvents();
  }

  // A thread waits on the desktop connection and signals the display thread when it has
  // something to read, so that the display thread sleeps while nothing happens. After a signal
  // it waits for the pump that reads the connection before it looks again.
  void StartWatching(int fd)
  {
    if (fd < 0)
      return;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
      return;
    m_watcher = std::thread([this, fd] { Watch(fd); });
  }

  void StopWatching()
  {
    if (!m_watcher.joinable())
      return;
    {
      std::lock_guard<std::mutex> lock(m_watchLock);
      m_stopping = true;
    }
    m_watchChanged.notify_all();
    const std::uint64_t one = 1;
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    m_watcher.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
  }

  void Watch(int fd)
  {
    for (;;) {
      const int events = WaitReadableOrWoken(fd, m_wakeFd);
      if (events < 0)
        return;
      {
        std::lock_guard<std::mutex> lock(m_watchLock);
        m_signalled = true;
      }
      SignalDisplayEvents();
      // A closed connection is signalled once; the pump then reports what it finds.
      if (events & (POLLHUP | POLLERR | POLLNVAL))
        return;
      std::unique_lock<std::mutex> lock(m_watchLock);
      m_watchChanged.wait(lock, [this] { return !m_signalled || m_stopping; });
      if (m_stopping)
        return;
    }
  }

  bool MakeTexture()
  {
    if (m_texture)
      SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  static_cast<int>(m_size.cx), static_cast<int>(m_size.cy));
    return m_texture != nullptr;
  }

  void Handle(const SDL_Event& e)
  {
    switch (e.type) {
    case SDL_MOUSEMOTION:
      InjectMouse(e.motion.x, e.motion.y, MouseEvent::Move);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Button(e.button);
      break;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      if (e.wheel.y)
        InjectWheel(x, y, e.wheel.y * WHEEL_DELTA);
      if (e.wheel.x)
        InjectWheel(x, y, e.wheel.x * WHEEL_DELTA, true);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (int vk = VirtualKeyOfSdlKey(e.key.keysym.sym))
        InjectKey(vk, e.type == SDL_KEYDOWN);
      break;
    case SDL_TEXTINPUT:
      // Plain keys come through their key messages; only other characters arrive here.
      for (wchar_t ch : FromUtf8(e.text.text))
        if (ch >= 0x80)
          InjectChar(ch);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        m_size = SIZE{e.window.data1, e.window.data2};
        MakeTexture();
        OnScreenResized(e.window.data1, e.window.data2);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // Uncovered: the desktop keeps no copy, so the screen is shown again; and when the
        // window that covered it took the keyboard with it, the keyboard comes back here.
        RequestPresent();
        sdlx11::TakeFocusIfUnowned(m_window);
      }
      break;
    case SDL_SYSWMEVENT: {
      std::string asked;
      if (sdlx11::QuietAsked(m_window, e.syswm.msg, asked) && !asked.empty())
        m_quietAsked = asked;
      break;
    }
    case SDL_QUIT:
      for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) && !GetWindow(h, GW_OWNER))
          PostMessageW(h, WM_CLOSE, 0, 0);
      break;
    default:
      break;
    }
  }

  static void Button(const SDL_MouseButtonEvent& b)
  {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    MouseEvent ev = MouseEvent::Move;
    if (b.button == SDL_BUTTON_LEFT)
      ev = down ? MouseEvent::LeftDown : MouseEvent::LeftUp;
    else if (b.button == SDL_BUTTON_RIGHT)
      ev = down ? MouseEvent::RightDown : MouseEvent::RightUp;
    else if (b.button == SDL_BUTTON_MIDDLE)
      ev = down ? MouseEvent::MiddleDown : MouseEvent::MiddleUp;
    else
      return;
    InjectMouse(b.x, b.y, ev);
  }

  std::string m_failure;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  SDL_Cursor* m_cursors[SDL_NUM_SYSTEM_CURSORS] = {};
  SIZE m_size{0, 0};
  // The token of a quiet question not answered yet (display thread only).
  std::string m_quietAsked;
  std::thread m_watcher;
  int m_wakeFd = -1;
  // The active window's caption last given to the desktop.
  std::mutex m_captionLock;
  std::string m_caption;
  bool m_captionShown = false;
  std::mutex m_watchLock;
  std::condition_variable m_watchChanged;
  bool m_signalled = false; // under m_watchLock
  bool m_stopping = false;  // under m_watchLock
};

} // namespace

int VirtualKeyOfSdlKey(int key)
{
  if (key >= SDLK_a && key <= SDLK_z)
    return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9)
    return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    return VK_NUMPAD1 + (key - SDLK_KP_1);
  switch (key) {
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return VK_RETURN;
  case SDLK_ESCAPE:
    return VK_ESCAPE;
  case SDLK_BACKSPACE:
    return VK_BACK;
  case SDLK_TAB:
    return VK_TAB;
  case SDLK_SPACE:
    return VK_SPACE;
  case SDLK_LSHIFT:
    return VK_LSHIFT;
  case SDLK_RSHIFT:
    return VK_RSHIFT;
  case SDLK_LCTRL:
    return VK_LCONTROL;
  case SDLK_RCTRL:
    return VK_RCONTROL;
  case SDLK_LALT:
    return VK_LMENU;
  case SDLK_RALT:
    return VK_RMENU;
  case SDLK_CAPSLOCK:
    return VK_CAPITAL;
  case SDLK_LEFT:
    return VK_LEFT;
  case SDLK_RIGHT:
    return VK_RIGHT;
  case SDLK_UP:
    return VK_UP;
  case SDLK_DOWN:
    return VK_DOWN;
  case SDLK_HOME:
    return VK_HOME;
  case SDLK_END:
    return VK_END;
  case SDLK_PAGEUP:
    return VK_PRIOR;
  case SDLK_PAGEDOWN:
    return VK_NEXT;
  case SDLK_INSERT:
    return VK_INSERT;
  case SDLK_DELETE:
    return VK_DELETE;
  case SDLK_KP_0:
    return VK_NUMPAD0;
  case SDLK_KP_MULTIPLY:
    return VK_MULTIPLY;
  case SDLK_KP_PLUS:
    return VK_ADD;
  case SDLK_KP_MINUS:
    return VK_SUBTRACT;
  case SDLK_KP_PERIOD:
    return VK_DECIMAL;
  case SDLK_KP_DIVIDE:
    return VK_DIVIDE;
  case SDLK_SEMICOLON:
    return VK_OEM_1;
  case SDLK_EQUALS:
    return VK_OEM_PLUS;
  case SDLK_COMMA:
    return VK_OEM_COMMA;
  case SDLK_MINUS:
    return VK_OEM_MINUS;
  case SDLK_PERIOD:
    return VK_OEM_PERIOD;
  case SDLK_SLASH:
    return VK_OEM_2;
  case SDLK_BACKQUOTE:
    return VK_OEM_3;
  case SDLK_LEFTBRACKET:
    return VK_OEM_4;
  case SDLK_BACKSLASH:
    return VK_OEM_5;
  case SDLK_RIGHTBRACKET:
    return VK_OEM_6;
  case SDLK_QUOTE:
    return VK_OEM_7;
  case SDLK_PAUSE:
    return VK_PAUSE;
  case SDLK_NUMLOCKCLEAR:
    return VK_NUMLOCK;
  case SDLK_APPLICATION:
    return VK_APPS;
  default:
    return 0;
  }
}

std::unique_ptr<DisplayBackend> CreateSdlDisplay(int width, int height, bool watch, std::string* why)
{
  auto display = std::make_unique<SdlDisplay>();
  if (!display->Start(width, height, watch)) {
    if (why)
      *why = display->Failure();
    return nullptr;
  }
  return display;
}

} // namespace platform::gui
