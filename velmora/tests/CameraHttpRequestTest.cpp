/*
 * Checks that a new request keeps its path, even an empty one, and holds no reply, and that a copy
 * shares no state with its original.
 */
#include "velmora/CameraHttpRequest.h"

#include <gtest/gtest.h>

TEST(CameraHttpRequest, StartsWithoutAReplyWhateverThePath)
{
  for (const wchar_t* path : {L"cgi-bin/ptz.cgi?info=1", L"cgi-bin/param.cgi?action=list&group=", L""}) {
    const CameraHttpRequest request(path);
    EXPECT_EQ(request.path, path);
    // Zero can stand for "no reply" because no HTTP status has that value.
    EXPECT_EQ(request.statusCode, 0u);
    EXPECT_TRUE(request.response.empty());
  }
}

TEST(CameraHttpRequest, ACopyIsIndependentOfItsOriginal)
{
  CameraHttpRequest original(L"cgi-bin/ptz.cgi?info=1");
  original.statusCode = 200;
  original.response = L"pan=1";
  CameraHttpRequest queued = original;
  EXPECT_EQ(queued.path, original.path);
  EXPECT_EQ(queued.statusCode, 200u);
  queued.response += L"\ntilt=1";
  EXPECT_EQ(original.response, L"pan=1");
  EXPECT_EQ(queued.response, L"pan=1\ntilt=1");
}
