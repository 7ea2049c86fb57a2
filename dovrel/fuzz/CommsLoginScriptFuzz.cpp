// Fuzz target for the login script's reading of a device: a script and the device's answers both
// come from the input. The login must end without a fault, read at most five times per step,
// and, when it passes, have sent every reply of the script whole and in order.
//
// Input: a step count (0-3); per step a prompt length and a reply length (0-63 each) and their
// bytes; then the device's answers, each a length byte (255: a failed read) and its bytes.
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves the login tests' cases in
// corpus/comms-login.
#include "dovrel/comms/CommsAbstractionLayer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  std::uint8_t Byte() { return Empty() ? 0 : m_data[m_at++]; }
  std::string Bytes(std::size_t count)
  {
    count = std::min(count, m_size - std::min(m_at, m_size));
    std::string bytes(reinterpret_cast<const char*>(m_data + m_at), count);
    m_at += count;
    return bytes;
  }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// A device whose answers come from the input and whose received bytes are kept.
class FuzzedDevice : public CCommsAbstractionLayer {
public:
  explicit FuzzedDevice(Input& input) : m_input(input) {}
  bool CommsOpen() override { return true; }
  bool CommsClose() override { return true; }
  bool CycleComms(bool&, bool) override { return true; }
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int) override
  {
    ++reads;
    *read = 0;
    const std::uint8_t length = m_input.Byte();
    if (length == 255)
      return false;
    const std::string bytes = m_input.Bytes(std::min<std::size_t>(length, count));
    std::copy(bytes.begin(), bytes.end(), buffer);
    *read = static_cast<DWORD>(bytes.size());
    return true;
  }
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override
  {
    sent.emplace_back(reinterpret_cast<const char*>(buffer), count);
    *written = count;
    return true;
  }
  CString Identifier() const override { return L"Fuzzed"; }
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 0; }
  bool RunLogin() { return Login(); }

  std::size_t reads = 0;
  std::vector<std::string> sent;

protected:
  void ChangeCommsParameters(const XMLComms&, bool&) override {}

private:
  Input& m_input;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Input input(data, size);
  std::vector<CommsLoginData> script;
  std::vector<std::string> replies;
  for (int steps = input.Byte() % 4; steps > 0; --steps) {
    const std::size_t promptLength = input.Byte() % 64;
    const std::size_t replyLength = input.Byte() % 64;
    const std::string prompt = input.Bytes(promptLength);
    const std::string reply = input.Bytes(replyLength);
    CommsLoginData step;
    MakeCommsLoginStep(prompt, reply, 0, step);
    script.push_back(step);
    if (!reply.empty())
      replies.push_back(reply);
  }
  FuzzedDevice device(input);
  device.LoginRequired(script);
  const bool passed = device.RunLogin();
  if (device.reads > 5 * script.size() || device.sent.size() > replies.size())
    __builtin_trap();
  if (passed && device.sent != replies)
    __builtin_trap();
  return 0;
}
