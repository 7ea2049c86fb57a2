// Test support for the tunnel and the RPC layer: an I/O thread, a capture of the library's log
// lines that tests can wait on, a tap that decodes the packets a tunnel receives, a server-side
// tunnel that accepts connections on 127.0.0.1 (port chosen by the system), and a self-signed
// certificate made with OpenSSL for the TLS tests.
#pragma once

#include "MultiStream/PacketCodec.h"
#include "MultiStream/TunnelTcp.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace multi_stream_test {

using namespace std::chrono_literals;

// Generous bound of every wait on an event; a test that reaches it has failed.
constexpr auto kEventLimit = 20s;

// An I/O service run by one thread, as the system runs the tunnel's.
class IoThread {
public:
  IoThread() : m_work(boost::asio::make_work_guard(io)), m_thread([this] {
    io.run();
    m_finished.set_value();
  })
  {
  }
  ~IoThread() { Stop(); }
  // Lets the service run out of work (every object closed) and joins; a service that does not
  // run out within the event limit is stopped.
  void Stop()
  {
    if (!m_thread.joinable())
      return;
    m_work.reset();
    if (m_finished.get_future().wait_for(kEventLimit) != std::future_status::ready)
      io.stop();
    m_thread.join();
  }
  // Runs f on the I/O thread and returns its result.
  template <typename F>
  auto Run(F f) -> decltype(f())
  {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    boost::asio::post(io, [&task] { task(); });
    if (result.wait_for(kEventLimit) != std::future_status::ready)
      throw std::runtime_error("I/O thread did not answer");
    return result.get();
  }

  boost::asio::io_context io;

private:
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
  std::promise<void> m_finished;
  std::thread m_thread;
};

// A value set once by a handler on another thread and waited for by the test.
template <typename T>
class Signal {
public:
  void Set(T value)
  {
    std::lock_guard lock(m_lock);
    m_values.push_back(std::move(value));
    m_changed.notify_all();
  }
  // Waits for the n-th value (0-based) and returns it.
  T Wait(std::size_t n = 0)
  {
    std::unique_lock lock(m_lock);
    if (!m_changed.wait_for(lock, kEventLimit, [&] { return m_values.size() > n; }))
      throw std::runtime_error("event did not happen");
    return m_values[n];
  }
  std::size_t Count() const
  {
    std::lock_guard lock(m_lock);
    return m_values.size();
  }

private:
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<T> m_values;
};

// Collects the lines of the named loggers while it lives. A logger's channel and level are plain
// fields read by every thread that logs, so a capture is made before the threads that log to its
// loggers start and destroyed only after they are joined: it then outlives every line, and its
// lines are read only under its lock.
class LogCapture {
public:
  struct Line {
    std::string logger;
    std::string text;
    int priority;
  };

  explicit LogCapture(std::vector<std::string> names) : m_names(std::move(names)), m_channel(new Sink(*this))
  {
    for (const auto& name : m_names) {
      auto& logger = Poco::Logger::get(name);
      m_saved.push_back({logger.getChannel(), logger.getLevel()});
      logger.setChannel(m_channel);
      logger.setLevel(Poco::Message::PRIO_TRACE);
    }
  }
  ~LogCapture()
  {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
      auto& logger = Poco::Logger::get(m_names[i]);
      logger.setChannel(m_saved[i].first);
      logger.setLevel(m_saved[i].second);
    }
  }

  std::vector<Line> Lines() const
  {
    std::lock_guard lock(m_lock);
    return m_lines;
  }
  std::size_t Count(const std::string& text) const
  {
    std::lock_guard lock(m_lock);
    std::size_t n = 0;
    for (const auto& line : m_lines)
      n += line.text.find(text) != std::string::npos;
    return n;
  }
  // Waits until count lines contain text; returns the last of them.
  Line WaitFor(const std::string& text, std::size_t count = 1)
  {
    std::unique_lock lock(m_lock);
    Line found;
    auto seen = [&] {
      std::size_t n = 0;
      for (const auto& line : m_lines)
        if (line.text.find(text) != std::string::npos && ++n == count) {
          found = line;
          return true;
        }
      return false;
    };
    if (!m_changed.wait_for(lock, kEventLimit, seen))
      throw std::runtime_error("log line did not come: " + text);
    return found;
  }

private:
  class Sink : public Poco::Channel {
  public:
    explicit Sink(LogCapture& owner) : m_owner(owner) {}
    void log(const Poco::Message& msg) override
    {
      std::lock_guard lock(m_owner.m_lock);
      m_owner.m_lines.push_back({msg.getSource(), msg.getText(), msg.getPriority()});
      m_owner.m_changed.notify_all();
    }

  private:
    LogCapture& m_owner;
  };

  std::vector<std::string> m_names;
  std::vector<std::pair<Poco::Channel::Ptr, int>> m_saved;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Line> m_lines;
  Poco::AutoPtr<Sink> m_channel;
};

// Decodes a copy of every byte a tunnel receives and records the packets.
class PacketTap {
public:
  struct Seen {
    std::uint8_t command;
    std::uint32_t id;
    std::uint32_t credit;
    std::string text;
    std::uint32_t dataLength;
  };

  PacketTap()
  {
    m_decoder.receiveBuffer = [](std::uint32_t, std::uint16_t length, multi_stream::ScatterGather& data) {
      data.first.Set(new multi_stream::BufferStorage(length), 0, length);
    };
    m_decoder.packetReceived = [this](multi_stream::Packet* p) {
      Seen seen{p->command, p->streamId, 0, {}, 0};
      if (p->command == multi_stream::kConnect) {
        seen.credit = static_cast<multi_stream::PacketConnect*>(p)->credit;
        seen.text = static_cast<multi_stream::PacketConnect*>(p)->request;
      } else if (p->command == multi_stream::kAccept) {
        seen.text = static_cast<multi_stream::PacketAccept*>(p)->response;
      } else if (p->command == multi_stream::kCredit) {
        seen.credit = static_cast<multi_stream::PacketCredit*>(p)->credit;
      } else if (p->command == multi_stream::kData) {
        seen.dataLength = static_cast<multi_stream::PacketData*>(p)->data.Length();
      }
      std::lock_guard lock(m_lock);
      m_seen.push_back(seen);
      m_changed.notify_all();
    };
  }

  // Wraps the tunnel's read function (call on the tunnel's I/O thread or before it runs).
  void Attach(multi_stream::Tunnel& tunnel)
  {
    auto inner = tunnel.readFunction;
    tunnel.readFunction = [this, inner](boost::asio::mutable_buffer buffer, multi_stream::IoHandler handler) {
      inner(buffer, [this, buffer, handler](const boost::system::error_code& e, std::size_t n) {
        if (!e)
          Feed(static_cast<const unsigned char*>(buffer.data()), static_cast<std::uint32_t>(n));
        handler(e, n);
      });
    };
  }
  // A stream the tap cannot decode (a test sending hostile bytes) stops the tap, not the tunnel.
  void Feed(const unsigned char* bytes, std::uint32_t length)
  {
    if (m_broken)
      return;
    try {
      bool stopped = false;
      m_decoder.Decode(bytes, length, stopped);
    } catch (const std::exception&) {
      m_broken = true;
    }
  }
  void Restart() { m_decoder.Reset(); }

  std::vector<Seen> Packets() const
  {
    std::lock_guard lock(m_lock);
    return m_seen;
  }
  // Waits for a packet that matches and returns its index.
  std::size_t WaitFor(std::function<bool(const Seen&)> match, std::size_t from = 0)
  {
    std::unique_lock lock(m_lock);
    std::size_t index = 0;
    auto seen = [&] {
      for (std::size_t i = from; i < m_seen.size(); ++i)
        if (match(m_seen[i])) {
          index = i;
          return true;
        }
      return false;
    };
    if (!m_changed.wait_for(lock, kEventLimit, seen))
      throw std::runtime_error("packet did not come");
    return index;
  }

private:
  multi_stream::DecoderProtocol m_decoder;
  bool m_broken = false;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Seen> m_seen;
};

// The server end of a tunnel for tests: listens on 127.0.0.1 (a port the system chooses), accepts
// one connection at a time, runs the server handshake and reports it up. Reset drops the
// connection and accepts the next; StopListening and Listen let a test refuse connections for a
// while on the same port.
class TunnelTcpServer : public multi_stream::tcp::TunnelTcp {
public:
  TunnelTcpServer(multi_stream::IoService& io, std::shared_ptr<multi_stream::tcp::TlsContext> tls = nullptr)
      : TunnelTcp(io, 0, 0, std::move(tls)), m_acceptor(io)
  {
    Open(multi_stream::tcp::Endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    m_endpoint = m_acceptor.local_endpoint();
  }

  const multi_stream::tcp::Endpoint& Endpoint() const { return m_endpoint; }

  // On the I/O thread.
  void AcceptNext()
  {
    m_socket->AsyncAccept(m_acceptor, [self = multi_stream::Ptr<TunnelTcpServer>(this)](const boost::system::error_code& e) {
      if (e)
        return;
      self->m_socket->AsyncHandshake(multi_stream::tcp::TcpSocket::kServer,
                                     [self](const boost::system::error_code& h) { self->OnHandshake(h); });
    });
  }
  void Close() override
  {
    boost::asio::post(*ioService, [self = multi_stream::Ptr<TunnelTcpServer>(this)] {
      self->m_up = false;
      self->m_closed = true;
      boost::system::error_code ignored;
      self->m_acceptor.close(ignored);
      self->m_socket->Close();
      self->CallWaiter(kClosed);
    });
  }
  void Reset(int) override
  {
    m_up = false;
    CreateSocket();
    if (m_acceptor.is_open())
      AcceptNext();
  }
  void AsyncWaitState(StateHandler handler) override
  {
    if (m_up)
      handler(kUp);
    else if (m_closed)
      handler(kClosed);
    else
      m_waiter = std::move(handler);
  }
  // On the I/O thread: closes the current connection and stops listening.
  void StopListening()
  {
    boost::system::error_code ignored;
    m_acceptor.close(ignored);
    m_socket->Close();
  }
  // On the I/O thread: listens again on the same port and accepts.
  void Listen()
  {
    Open(m_endpoint);
    AcceptNext();
  }

private:
  void Open(const multi_stream::tcp::Endpoint& endpoint)
  {
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen();
  }
  void OnHandshake(const boost::system::error_code& error)
  {
    if (error) {
      CreateSocket();
      AcceptNext();
      return;
    }
    m_socket->SetOptions();
    m_up = true;
    CallWaiter(kUp);
  }
  void CallWaiter(TunnelState state)
  {
    if (auto waiter = std::exchange(m_waiter, nullptr))
      waiter(state);
  }

  boost::asio::ip::tcp::acceptor m_acceptor;
  multi_stream::tcp::Endpoint m_endpoint;
  StateHandler m_waiter;
  bool m_up = false;
  bool m_closed = false;
};

// A self-signed certificate and its key, made for one test run (by default for 127.0.0.1); the
// key never leaves memory.
struct TestCertificate {
  std::string certificatePem;
  std::string keyPem;

  // altName is the certificate's subject alternative name ("IP:..." or "DNS:..."), commonName
  // its subject.
  static TestCertificate Make(const std::string& altName = "IP:127.0.0.1",
                              const std::string& commonName = "127.0.0.1")
  {
    TestCertificate result;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, altName.c_str()},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    result.certificatePem = ToPem([cert](BIO* bio) { PEM_write_bio_X509(bio, cert); });
    result.keyPem = ToPem([key](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
  }

  std::shared_ptr<multi_stream::tcp::TlsContext> ServerContext() const
  {
    auto context = std::make_shared<multi_stream::tcp::TlsContext>(multi_stream::tcp::TlsContext::tls_server);
    context->use_certificate(boost::asio::buffer(certificatePem), multi_stream::tcp::TlsContext::pem);
    context->use_private_key(boost::asio::buffer(keyPem), multi_stream::tcp::TlsContext::pem);
    return context;
  }
  // trusting: the certificate is the client's only trust anchor; otherwise the client trusts
  // nothing and refuses the server.
  std::shared_ptr<multi_stream::tcp::TlsContext> ClientContext(bool trusting) const
  {
    auto context = std::make_shared<multi_stream::tcp::TlsContext>(multi_stream::tcp::TlsContext::tls_client);
    context->set_verify_mode(boost::asio::ssl::verify_peer);
    if (trusting)
      context->add_certificate_authority(boost::asio::buffer(certificatePem));
    X509_VERIFY_PARAM_set1_ip_asc(SSL_CTX_get0_param(context->native_handle()), "127.0.0.1");
    return context;
  }

private:
  template <typename F>
  static std::string ToPem(F write)
  {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return pem;
  }
};

} // namespace multi_stream_test
