// The emulated box on a pseudo-terminal: the driver's serial transport opens the slave through a
// COM name mapped to it; the box answers on the master.
#include "dovrel/tests/support/kordel/KordelBox.h"

#include "testsupport/PtyLine.h"

#include <unistd.h>

namespace kordeltest {

namespace {

constexpr int kComNumber = 23;
constexpr DWORD kRate = 38400;

class KordelBoxSerial : public KordelBoxLink {
public:
  KordelBoxSerial()
      : m_name(kComNumber, m_line.SlavePath()),
        m_peer(m_line, testsupport::LineSettings{kRate, 8, NOPARITY, ONESTOPBIT}, [this](std::string& heard) {
          Answer(reinterpret_cast<const std::uint8_t*>(heard.data()), heard.size());
          // The box holds an incomplete packet itself, in m_pending, so nothing has to stay in
          // this buffer; bytes left here would be fed to it twice.
          heard.clear();
          // Answer has already written the replies through Push, so the peer is given nothing more
          // to send.
          return std::string();
        })
  {
  }

  XMLComms Comms() const override
  {
    XMLComms comms;
    comms.ConnectionType = L"Serial Cable";
    comms.ComPortNum = kComNumber;
    comms.BaudRate = {};
    comms.BaudRate[0] = kRate;
    comms.BaudRateIndex = 0;
    return comms;
  }

  bool Push(const std::vector<std::uint8_t>& bytes) override
  {
    // A write that takes only some of the bytes counts as a failure, as an error does.
    return ::write(m_line.Master(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }

private:
  // Must be declared before the other two, which are built from it. Destruction runs the other
  // way, so the peer goes while the line still exists.
  testsupport::PtyLine m_line;
  testsupport::ScopedComName m_name;
  testsupport::PtyPeer m_peer;
};

} // namespace

std::unique_ptr<KordelBoxLink> MakeBoxLink(LinkKind kind)
{
  switch (kind) {
  case LinkKind::Tcp: return std::make_unique<KordelBoxTcp>();
  case LinkKind::Serial: return std::make_unique<KordelBoxSerial>();
  default: return std::make_unique<KordelBoxUdp>();
  }
}

const char* LinkName(LinkKind kind)
{
  switch (kind) {
  case LinkKind::Tcp: return "Tcp";
  case LinkKind::Serial: return "Serial";
  default: return "Udp";
  }
}

} // namespace kordeltest
