// The X tests' question whether a program is quiet (xgrab::WaitQuiet), asked of a window that is
// replaced while the question stands, as the program replaces its first window when its renderer
// comes up: the question ends at once instead of waiting out its limit on a window no one will
// answer on, and asked again it reaches the window that replaced it and is answered there. An
// answerer on a connection of its own plays the program's role.
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// A connection that watches one window for the quiet question and answers it on request.
class Answerer {
public:
  explicit Answerer(const std::string& display) : m_x(XOpenDisplay(display.c_str())) {}
  ~Answerer()
  {
    if (m_x)
      XCloseDisplay(m_x);
  }
  Answerer(const Answerer&) = delete;
  Answerer& operator=(const Answerer&) = delete;
  bool Open() const { return m_x != nullptr; }

  void Watch(unsigned long window)
  {
    m_window = window;
    XSelectInput(m_x, m_window, PropertyChangeMask);
    XSync(m_x, False);
  }
  // The token of the next question asked on the watched window; empty when none came within
  // `timeout`.
  std::string NextQuestion(std::chrono::milliseconds timeout)
  {
    const Atom question = XInternAtom(m_x, "_VELMORA_QUIET_ASKED", False);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (XPending(m_x) > 0) {
        XEvent e;
        XNextEvent(m_x, &e);
        if (e.type == PropertyNotify && e.xproperty.window == m_window && e.xproperty.atom == question &&
            e.xproperty.state == PropertyNewValue)
          return Read(question);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return {};
      pollfd fd{ConnectionNumber(m_x), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left.count()));
    }
  }
  void Answer(const std::string& token)
  {
    const Atom answer = XInternAtom(m_x, "_VELMORA_QUIET", False);
    const Atom utf8 = XInternAtom(m_x, "UTF8_STRING", False);
    XChangeProperty(m_x, m_window, answer, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
    XSync(m_x, False);
  }

private:
  std::string Read(Atom property)
  {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(m_x, m_window, property, 0, 64, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
      text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
      XFree(data);
    return text;
  }

  Display* m_x = nullptr;
  unsigned long m_window = 0;
};

class QuietQuestionOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!xgrab::Available())
      GTEST_SKIP() << "built without the X library";
    if (!testsupport::XServer::Installed())
      GTEST_SKIP() << "Xvfb is not installed";
    m_server = std::make_unique<testsupport::XServer>("320x240x24");
    ASSERT_TRUE(m_server->Running()) << "Xvfb did not start";
  }

  struct Asked {
    bool quiet = false;
    std::chrono::milliseconds took{0};
  };
  // WaitQuiet on the window named "Cover" with a limit of a minute, on a thread of its own.
  std::future<Asked> Ask()
  {
    return std::async(std::launch::async, [display = m_server->Display()] {
      const auto start = std::chrono::steady_clock::now();
      Asked asked;
      asked.quiet = xgrab::WaitQuiet(display, "Cover", 60000);
      asked.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return asked;
    });
  }

  std::unique_ptr<testsupport::XServer> m_server;
};

TEST_F(QuietQuestionOnX, AWindowReplacedWhileAskedEndsTheQuestionAndTheNewOneAnswers)
{
  const std::string display = m_server->Display();
  Answerer answerer(display);
  ASSERT_TRUE(answerer.Open());
  auto first = std::make_unique<xgrab::Cover>(display, 0, 0, 100, 80);
  ASSERT_TRUE(first->Shown());
  answerer.Watch(first->Id());

  std::future<Asked> onFirst = Ask();
  ASSERT_FALSE(answerer.NextQuestion(30s).empty()) << "no question reached the first window";
  // Replaced, unanswered, while the question stands on it.
  first.reset();
  xgrab::Cover second(display, 0, 0, 100, 80);
  ASSERT_TRUE(second.Shown());
  ASSERT_EQ(onFirst.wait_for(30s), std::future_status::ready)
      << "the question waited on for a window that went";
  const Asked gone = onFirst.get();
  EXPECT_FALSE(gone.quiet) << "a window that went was taken for a quiet one";
  EXPECT_LT(gone.took, 30s);

  answerer.Watch(second.Id());
  std::future<Asked> onSecond = Ask();
  const std::string token = answerer.NextQuestion(30s);
  ASSERT_FALSE(token.empty()) << "asked again, the question did not reach the window that replaced the first";
  answerer.Answer(token);
  ASSERT_EQ(onSecond.wait_for(30s), std::future_status::ready);
  EXPECT_TRUE(onSecond.get().quiet) << "the new window's answer was not taken";
}

} // namespace
