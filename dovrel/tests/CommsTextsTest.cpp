/*
 * Loads each failure message of the comms transports by its string id and compares it with the
 * exact wording, so a missing or altered text fails here.
 */
#include "dovrel/comms/SerialComms.h"
#include "dovrel/comms/TCPComms.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(CommsTexts, TheFailureIdsNameTheLibrarysTexts)
{
  const std::pair<UINT, const wchar_t*> texts[] = {
      {IDS_COMM_PORT_ERROR, L"Comm Port Error %d"},
      {IDS_COMM_PORT_IN_USE, L"Comm port is in use !"},
      {IDS_COMM_PORT_MISSING, L"Comm port not found !"},
      {IDS_SOCKET_TERMINATED, L"Socket Comms Terminated"},
      {IDS_SOCKET_ERROR, L"Socket Error %d"},
      {IDS_RECEIVER_NOT_RESPONDING,
       L"Receiver is not responding\n\rCheck...\n\r(1) Receiver has power\n\r(2) Cables connected"},
      {IDS_SERVER_REFUSED, L"Server Refused Connection"},
  };
  // Non-fatal checks let the remaining ids be tested after one fails.
  for (const auto& [id, text] : texts) {
    CString loaded;
    EXPECT_TRUE(loaded.LoadString(id)) << id;
    EXPECT_EQ(loaded, CString(text));
  }
}

} // namespace
