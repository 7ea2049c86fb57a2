// Shared fixture of the sensor-button tests: a host dialog on the headless screen in which a
// test makes placeholder items of exact pixel sizes for its buttons, a message pump, a clock the
// test sets, and reads of a button's face bitmap.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/SensorButton.h"
#include "pemvis/tests/data/PemvisTestIds.h"
#include "testsupport/HostedDialogs.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace sensortest {

using dlgtest::Pump;

class CHostDlg : public dlgtest::CHookedDlg<CHostDlg> {
public:
  CHostDlg() : CHookedDlg(IDD_SENSOR_HOST) {}

protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// The millisecond clock of a button's render cycle, set by the test.
class TestClock {
public:
  explicit TestClock(DWORD start = 100000) : m_now(start) {}
  std::function<DWORD()> Source()
  {
    return [this] { return m_now.load(); };
  }
  void Set(DWORD now) { m_now.store(now); }
  void Advance(DWORD ms) { m_now.fetch_add(ms); }
  DWORD Now() const { return m_now.load(); }

private:
  std::atomic<DWORD> m_now;
};

// Pumps the test's messages until `condition` holds (or a generous time is up).
template <class Condition> bool PumpUntil(Condition condition)
{
  return testsupport::WaitFor(
      [&] {
        Pump();
        return condition();
      },
      std::chrono::seconds(10), std::chrono::milliseconds(1));
}

// A pixel of a button's face bitmap, read under its bitmap lock.
using dlgtest::BitmapPixel;

class SensorFixture : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    m_hosts.CloseAll();
    DialogFixture::TearDown();
  }

  CHostDlg* Host()
  {
    if (!m_host)
      m_host = m_hosts.Open({});
    return m_host;
  }

  // A hidden-to-be placeholder item of the host at (x, y), w x h pixels.
  UINT Placeholder(int x, int y, int w, int h)
  {
    const UINT id = m_nextId++;
    ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h, Host()->GetSafeHwnd(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    return id;
  }

  int HostClientWidth()
  {
    CRect r;
    Host()->GetClientRect(&r);
    return r.Width();
  }

  CHostDlg* m_host = nullptr;
  testsupport::HostedDialogs<CHostDlg> m_hosts{&Pump};
  UINT m_nextId = 29600;
};

} // namespace sensortest
