#include "testsupport/ModalScript.h"

#include "platform/base/Thread.h"
#include "platform/gui/Controls.h"
#include "platform/gui/WinUser.h"

#include <deque>
#include <memory>

namespace testsupport {

namespace {

// The running script's state: a thread timer's callback has no context of its own.
struct ScriptState {
  std::deque<std::function<void()>> steps;
  int idle = 0;
  int idleLimit = 500;
  bool gaveUp = false;
  bool waitForDialog = false;
  UINT_PTR timer = 0;
  HWND owner = nullptr; // the window that opens the modal one
  // A step is running, and the window whose input was active when it began (InputRoot). A step
  // that pumps messages (a typed key, a click) would otherwise run the next step inside itself,
  // before its own input was taken; a step that opens another modal window lets the next step
  // drive that one.
  bool stepRunning = false;
  HWND stepWindow = nullptr;
  // The thread's idle hook: as soon as the queue is empty it posts the timer's message itself,
  // so the next step runs without waiting for the tick the window layer keeps at 10 ms. The step
  // still runs from a dispatched message, as a user's input would: run from inside GetMessage,
  // the loop that called it would next take whatever came meanwhile (a peer's request posted
  // while a dialog's OK was sending) before it saw that the step had ended its dialog. The
  // timer still ticks for the idle limit and the looks of a step that waits for something
  // outside the queue (When).
  HHOOK idleHook = nullptr;
  bool stepPosted = false;
  // Whether the step being started came from a timer tick (a waiting step counts its looks by
  // ticks); whether the last look ran no step (a waiting step found its condition unmet, or the
  // script waits for its dialog); and whether no empty queue has been seen since that look. A
  // stalled script is looked at again once something else has come in, or on the next tick.
  bool fromTimer = false;
  bool stalled = false;
  bool justLooked = false;
};
thread_local ScriptState t_script;

// The window whose input `window` takes part in: the window itself, or, for a modeless window (an
// on-screen knob shown beside an edit), the top window it belongs to. That window is not disabled
// by a modal one, so it still takes the running step's input: the next step waits while it or any
// of its modeless windows is active. A modal window disables the window it was opened over, and so
// stands for itself, which lets the next step drive it.
HWND InputRoot(HWND window)
{
  for (int depth = 0; window && depth < 8; ++depth) {
    const HWND owner = ::GetWindow(window, GW_OWNER);
    const HWND root = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
    if (!root || !::IsWindowEnabled(root))
      break;
    window = root;
  }
  return window;
}

// Whether `window`, the running step's, is a modal window the step ended (hidden, its loop not
// yet returned) while no window has taken the input from it. The next step then waits for the
// step, and with it that loop, to return: run now, it would drive the window under it from
// inside the ended one's loop (where a test's click on a button that opens another dialog was
// seen to open none).
bool EndedUnder(HWND window, HWND active)
{
  return !active && window && ::IsWindow(window) && !::IsWindowVisible(window);
}

// Runs the next step when the script may; whether it ran one.
bool Advance(bool fromTimer)
{
  ScriptState& s = t_script;
  if (s.steps.empty())
    return false;
  // A test's own message loop (a click's or a key's) may run the script before its dialog is up.
  if (s.waitForDialog && ::GetActiveWindow() == s.owner)
    return false;
  if (s.stepRunning && InputRoot(::GetActiveWindow()) == s.stepWindow)
    return false;
  if (s.stepRunning && EndedUnder(s.stepWindow, ::GetActiveWindow()))
    return false;
  auto step = std::move(s.steps.front());
  s.steps.pop_front();
  const bool outerRunning = s.stepRunning;
  const HWND outerWindow = s.stepWindow;
  s.stepRunning = true;
  s.stepWindow = InputRoot(::GetActiveWindow());
  s.fromTimer = fromTimer;
  s.stalled = false;
  step();
  s.stepRunning = outerRunning;
  s.stepWindow = outerWindow;
  return true;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

// The queue is empty: the next step is posted, unless one is on its way, or the script stalled
// at a look that nothing has come in after.
LRESULT CALLBACK Idle(int code, WPARAM wParam, LPARAM lParam)
{
  ScriptState& s = t_script;
  if (code == HC_ACTION && s.timer && !s.steps.empty() && !s.stepPosted) {
    const bool nothingNew = s.justLooked;
    s.justLooked = false;
    if ((!s.stalled || !nothingNew) &&
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_TIMER, s.timer, reinterpret_cast<LPARAM>(&Tick)))
      s.stepPosted = true;
  }
  return ::CallNextHookEx(s.idleHook, code, wParam, lParam);
}

// The timer's tick, or the message the idle hook posted (posted messages come before ticks).
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
  ScriptState& s = t_script;
  const bool fromTimer = !s.stepPosted;
  s.stepPosted = false;
  if (!s.steps.empty()) {
    if (!Advance(fromTimer))
      s.stalled = true;
    s.justLooked = true;
    return;
  }
  if (!fromTimer)
    return;
  HWND active = ::GetActiveWindow();
  if (++s.idle > s.idleLimit && active && active != s.owner) {
    s.gaveUp = true;
    ::PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
  }
}

} // namespace

ModalScript::ModalScript(int idleTicksBeforeGivingUp, Start start)
    : m_idleLimit(idleTicksBeforeGivingUp), m_start(start)
{
}

ModalScript::~ModalScript()
{
  Stop();
}

void ModalScript::Run(const std::vector<std::function<void()>>& steps)
{
  Stop();
  ScriptState& s = t_script;
  s.steps.assign(steps.begin(), steps.end());
  s.idle = 0;
  s.idleLimit = m_idleLimit;
  s.gaveUp = false;
  s.waitForDialog = m_start == Start::Dialog;
  s.owner = ::GetActiveWindow();
  s.stepRunning = false;
  s.stepWindow = nullptr;
  s.stepPosted = false;
  s.stalled = false;
  s.justLooked = false;
  s.timer = ::SetTimer(nullptr, 0, 1, &Tick);
  s.idleHook = ::SetWindowsHookExW(WH_FOREGROUNDIDLE, &Idle, nullptr, ::GetCurrentThreadId());
}

void ModalScript::Stop()
{
  ScriptState& s = t_script;
  if (s.timer)
    ::KillTimer(nullptr, s.timer);
  s.timer = 0;
  if (s.idleHook)
    ::UnhookWindowsHookEx(s.idleHook);
  s.idleHook = nullptr;
  s.steps.clear();
}

std::function<void()> ModalScript::When(std::function<bool()> ready, std::function<void()> step)
{
  auto waiting = std::make_shared<std::function<void()>>();
  auto looks = std::make_shared<int>(0);
  *waiting = [ready = std::move(ready), step = std::move(step), looks,
              self = std::weak_ptr<std::function<void()>>(waiting)] {
    if (!ready()) {
      // Looks are counted by the timer's ticks, so the limit is a time, however often the
      // queue empties meanwhile.
      if (t_script.fromTimer)
        ++*looks;
      if (*looks <= t_script.idleLimit) {
        t_script.stalled = true;
        if (auto again = self.lock())
          t_script.steps.push_front([again] { (*again)(); });
        return;
      }
    }
    step();
  };
  return [waiting] { (*waiting)(); };
}

bool ModalScript::Done() const
{
  return t_script.steps.empty();
}

bool ModalScript::GaveUp() const
{
  return t_script.gaveUp;
}

} // namespace testsupport
