// File-transfer records: held by value, add/update replaces every field, copies are deep.
#include "vesk/data/FileTransfers.h"

#include <gtest/gtest.h>

using namespace qelv_vesk;

TEST(FileTransfers, AddUpdateReplacesEveryFieldOfAKnownRecord)
{
  CVeskCurrentFileTransfers current;
  CVeskCurrentFileTransfer progress(7, 40, 0, 0);
  EXPECT_EQ(progress.requestId, 0u);
  EXPECT_TRUE(progress.fileName.empty());
  progress.requestId = 3;
  progress.fileName = L"design.tn3";
  EXPECT_EQ(current.AddUpdate(progress), 0);
  // Shares key 7 with the first record, so the second AddUpdate must overwrite that entry and
  // leave the size at 1.
  CVeskCurrentFileTransfer done(7, 100, 5000, 0);
  done.fileName = L"other.tn3";
  current.AddUpdate(done);
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[7].percentComplete, 100);
  EXPECT_EQ(current[7].completionTime, 5000u);
  // The first record stored 3 here and the second never set it, so 0 shows a whole replacement,
  // not a merge that keeps old values.
  EXPECT_EQ(current[7].requestId, 0u);
  EXPECT_EQ(current[7].fileName, L"other.tn3");
  progress.percentComplete = 0; // the stored record is a copy
  EXPECT_EQ(current[7].percentComplete, 100);
}

TEST(FileTransfers, RequestsCopyTheirDestinationsAndClearResetsVersions)
{
  CVeskFileTransfers requests;
  CVeskFileTransfer request;
  request.requestId = 12;
  request.fileName = L"a.dat";
  request.destinations.emplace_back(4, 0, 0, 0);
  requests.AddUpdate(request);
  requests.SetVersion(12);
  requests.SetServerVersion(15);
  CVeskFileTransfer copy = requests[12];
  // Appending would show up as a size of 2 in the stored request if the list were shared, and
  // writing 9 over client 4 would show shared elements.
  copy.destinations.emplace_back(5, 0, 0, 0);
  copy.destinations[0].clientId = 9;
  EXPECT_EQ(requests[12].destinations.size(), 1u);
  EXPECT_EQ(requests[12].destinations[0].clientId, 4u);
  // Must be taken before Clear, so that the surviving record and server version 15 prove the copy
  // independent of its source.
  CVeskFileTransfers snapshot(requests);
  requests.Clear();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(requests.GetVersion(), 0u);
  EXPECT_EQ(requests.GetServerVersion(), 0u);
  EXPECT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(snapshot.GetServerVersion(), 15u);
}
