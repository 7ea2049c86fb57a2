// Fuzz target for the receiver's network login: the login the driver hands its link ("login: ",
// "Password: ", then the no-delay line) run against a peer whose prompts and answers come from
// the input. The login must end without a fault, and when it passes it must have sent the three
// replies whole and in order, the password only after its own prompt.
//
// Input: the peer's reads, each a length byte (255: a failed read) and its bytes. Seeds:
// `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves the login test's prompts in
// corpus/gpslogin.
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/fuzz/FuzzReceiver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A link whose reads come from the input and whose writes are kept.
class FuzzedPeer : public CCommsAbstractionLayer {
public:
  explicit FuzzedPeer(const XMLComms& comms) : CCommsAbstractionLayer(comms) {}
  void Feed(const std::uint8_t* data, std::size_t size)
  {
    m_data = data;
    m_size = size;
    m_at = 0;
    sent.clear();
  }
  bool CommsOpen() override { return true; }
  bool CommsClose() override { return true; }
  bool CycleComms(bool&, bool) override { return true; }
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int) override
  {
    *read = 0;
    if (m_at >= m_size)
      return true;
    const std::uint8_t length = m_data[m_at++];
    if (length == 255)
      return false;
    const std::size_t n = std::min<std::size_t>({length, count, m_size - m_at});
    std::copy(m_data + m_at, m_data + m_at + n, buffer);
    m_at += n;
    *read = static_cast<DWORD>(n);
    return true;
  }
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override
  {
    sent.emplace_back(reinterpret_cast<const char*>(buffer), count);
    *written = count;
    return true;
  }
  CString Identifier() const override { return L"TCP"; }
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 0; }
  bool RunLogin() { return Login(); }
  std::vector<std::string> sent;

protected:
  void ChangeCommsParameters(const XMLComms&, bool&) override {}

private:
  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_at = 0;
};

struct Rig {
  Rig() : gps(&FuzzReceiver())
  {
    XMLComms comms;
    comms.ConnectionType = L"TCP";
    comms.Password = L"pw-42";
    peer = new FuzzedPeer(comms);
    CCommsAbstractionLayer* previous = gps->Comms();
    gps->SetComms(peer);
    delete previous;
    gps->Login(L"TCP");
  }
  FuzzGPS* gps = nullptr;
  FuzzedPeer* peer = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Rig* rig = new Rig();
  rig->peer->Feed(data, size);
  const bool passed = rig->peer->RunLogin();
  if (!passed)
    return 0;
  std::string all;
  for (const std::string& s : rig->peer->sent)
    all += s;
  const std::string expected = "\r\npw-42\r\nset,/par/net/tcp/nodelay,off;set,/par/net/tcp/nodelay,on\r\n";
  if (all != expected)
    __builtin_trap();
  return 0;
}
