/*
 * Checks how the worker thread and the pair of services run posted jobs, and what has run by the
 * time they stop. Promises and futures fix the order between the test and the worker threads, so
 * the checks need no sleeps. Counters are read only after Stop or the services' destructor has
 * returned.
 */
#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/ClientViewIoServices.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <stdexcept>

using asbuilt_client_view::AsBuiltIOServiceThread;
using namespace std::chrono_literals;

TEST(AsBuiltIOServiceThread, StopRunsTheJobsQueuedBeforeIt)
{
  boost::asio::io_context worker;
  AsBuiltIOServiceThread thread(worker);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  // The first job holds the worker until Stop has been called, so the others are still queued.
  boost::asio::post(worker, [&] { released.wait(); });
  for (int i = 0; i < 50; ++i)
    boost::asio::post(worker, [&] { ++ran; });
  // Stop runs on its own thread because it waits for the queued jobs, and the first of them blocks
  // until this thread sets the promise.
  std::thread stopper([&] { thread.Stop(); });
  release.set_value();
  stopper.join();
  EXPECT_EQ(ran.load(), 50);
}

TEST(AsBuiltIOServiceThread, JobsPostedAfterStopStayQueued)
{
  boost::asio::io_context worker;
  AsBuiltIOServiceThread thread(worker);
  thread.Stop();
  std::atomic<bool> ran{false};
  boost::asio::post(worker, [&] { ran = true; });
  // A second Stop must return as well, and must not run the job posted since the first.
  thread.Stop();
  EXPECT_FALSE(ran.load());
  // poll runs ready handlers on the calling thread and returns their number: 1 shows that the job
  // was still queued and the context not left stopped.
  EXPECT_EQ(worker.poll(), 1u);
}

TEST(AsBuiltIOServiceThread, AThrowingJobIsLoggedAndTheWorkerGoesOn)
{
  asbuilt_test::LogRecorder log({"AsBuiltClientView.ClientView"});
  boost::asio::io_context worker;
  AsBuiltIOServiceThread thread(worker);
  boost::asio::post(worker, [] { throw std::runtime_error("Layer not found"); });
  // An int is no std::exception, so this job takes the path that logs "unknown exception".
  boost::asio::post(worker, [] { throw 7; });
  std::promise<int> after;
  boost::asio::post(worker, [&] { after.set_value(42); });
  EXPECT_EQ(after.get_future().get(), 42);
  thread.Stop();
  EXPECT_TRUE(log.Has("worker job failed: Layer not found", Poco::Message::PRIO_ERROR));
  EXPECT_TRUE(log.Has("worker job failed: unknown exception", Poco::Message::PRIO_ERROR));
}

TEST(ClientViewIoServices, RunsBothServicesAndStopsAfterTheirQueuedJobs)
{
  // Declared outside the block, since jobs still increment them while the services are being
  // destroyed.
  std::atomic<int> workerJobs{0}, connectionJobs{0};
  {
    asbuilt_client_view::ClientViewIoServices services;
    std::promise<std::thread::id> workerThread, connectionThread;
    boost::asio::post(services.Worker(), [&] { workerThread.set_value(std::this_thread::get_id()); });
    boost::asio::post(services.Connection(), [&] { connectionThread.set_value(std::this_thread::get_id()); });
    const auto workerId = workerThread.get_future().get(), connectionId = connectionThread.get_future().get();
    EXPECT_NE(workerId, connectionId);
    EXPECT_NE(workerId, std::this_thread::get_id());
    for (int i = 0; i < 20; ++i) {
      boost::asio::post(services.Worker(), [&] { ++workerJobs; });
      boost::asio::post(services.Connection(), [&] { ++connectionJobs; });
    }
  }
  EXPECT_EQ(workerJobs.load(), 20);
  EXPECT_EQ(connectionJobs.load(), 20);
}
