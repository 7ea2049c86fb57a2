// Calls started back to back, each as soon as the one before has completed, against a far end
// with the program's accept queue of 0 that accepts one call at a time: it asks for the next call
// only when the caller has ended the stream of the last one, so the caller's end of one stream and
// its connect of the next often arrive in one read.
#include "MultiStream/tests/support/TunnelPair.h"
#include "RPC/CallRequest.h"
#include "RPC/tests/support/EchoServer.h"
#include "RPC/tests/support/FakeStream.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace rpc_test;
using multi_stream_test::IoThread;
using multi_stream_test::Signal;

namespace {

// Runs count calls one after another on the caller's thread; each starts from the completion of
// the one before. Reports the calls that failed and the first failure.
class BackToBackCalls {
public:
  BackToBackCalls(rpc::Ptr<rpc::Endpoint> endpoint, IoThread& caller, int count)
      : m_endpoint(std::move(endpoint)), m_caller(caller), m_count(count)
  {
  }

  void Start()
  {
    boost::asio::post(m_caller.io, [this] { Next(0); });
  }
  // Waits for the last call, as long as calls keep completing; returns the number that failed.
  int Wait()
  {
    for (int i = 0; i < m_count / kProgressStep; ++i)
      progress.Wait(i);
    done.Wait();
    return m_failed;
  }

  std::string firstFailure;

private:
  static constexpr int kProgressStep = 1000;
  Signal<int> progress;
  Signal<int> done;

  void Next(int i)
  {
    if (i > 0 && i % kProgressStep == 0)
      progress.Set(i);
    if (i == m_count) {
      done.Set(i);
      return;
    }
    rpc::Ptr<rpc::client::CallRequest> call(new rpc::client::CallRequest(m_endpoint, m_caller.io));
    serial::MessageList request = MakeList({Filled(100, static_cast<unsigned char>(i))});
    call->Call("proc=soak", request,
               [this, call, i](const boost::system::error_code& e, const std::string&,
                               serial::MessageList& response) {
                 const bool echoed =
                     ReadList(response) == std::vector<Bytes>{Filled(100, static_cast<unsigned char>(i))};
                 if (e || !echoed) {
                   if (m_failed++ == 0)
                     firstFailure = "call " + std::to_string(i) + ": " +
                                    (e ? e.message() : std::string("wrong response"));
                 }
                 Next(i + 1);
               });
  }

  rpc::Ptr<rpc::Endpoint> m_endpoint;
  IoThread& m_caller;
  const int m_count;
  int m_failed = 0;
};

// One chain of back-to-back calls over its own tunnel to its own one-at-a-time far end.
struct CallChain {
  explicit CallChain(int count) : calls(new rpc_multi_stream::Endpoint(pair.clientMux), caller, count)
  {
    std::make_shared<EchoServer>(pair.serverMux, pair.serverThread.io, EchoServer::kOnStreamEnd)->Arm();
  }
  // The caller's thread is drained before the tunnel and the calls go.
  ~CallChain()
  {
    pair.client->Close();
    caller.Stop();
  }

  IoThread caller;
  multi_stream_test::TunnelPair pair; // the program's accept queue of 0 on both ends
  BackToBackCalls calls;
};

} // namespace

// Four chains of 25,000 calls run side by side, each on its own tunnel, so that the 100,000 calls
// take a quarter of the time on a machine with cores to spare.
TEST(RpcCallSoak, HundredThousandBackToBackCallsAllComplete)
{
  std::array<std::unique_ptr<CallChain>, 4> chains;
  for (auto& chain : chains)
    chain = std::make_unique<CallChain>(25000);
  for (auto& chain : chains)
    chain->calls.Start();
  for (auto& chain : chains)
    EXPECT_EQ(chain->calls.Wait(), 0) << chain->calls.firstFailure;
}
