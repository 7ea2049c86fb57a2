// The inbox: positions, walking both ways, read marks and the unread count, copies.
#include "vesk/data/MessageLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelv_vesk;

namespace {

CVeskMessageInfo* Message(std::uint64_t time, const wchar_t* text)
{
  return new CVeskMessageInfo(time, text, 1, L"from", 2, L"to");
}

template <class Log> std::vector<std::wstring> Forward(Log& log)
{
  std::vector<std::wstring> texts;
  for (POSITION p = log.GetHeadPosition(); p;)
    texts.push_back(log.GetNext(p).Text());
  return texts;
}

template <class Log> std::vector<std::wstring> Backward(Log& log)
{
  std::vector<std::wstring> texts;
  for (POSITION p = log.GetTailPosition(); p;)
    texts.push_back(log.GetPrev(p).Text());
  return texts;
}

} // namespace

TEST(MessageLog, PositionsAndTheUnreadCount)
{
  CVeskMessageLog log;
  EXPECT_EQ(log.AddTail(nullptr), nullptr);
  const POSITION p1 = log.AddTail(Message(1, L"a"));
  const POSITION p2 = log.AddTail(Message(2, L"b"));
  const POSITION p3 = log.AddTail(Message(3, L"c"));
  EXPECT_EQ(log.FindIndex(0), p1);
  EXPECT_EQ(log.FindIndex(1), p2);
  EXPECT_EQ(log.FindIndex(2), p3);
  EXPECT_EQ(log.FindIndex(3), nullptr);
  EXPECT_EQ(log.FindIndex(-1), nullptr);
  EXPECT_EQ(log.GetUnreadCount(), 3);
  log.MarkAsRead(p2);
  log.MarkAsRead(p2);
  EXPECT_EQ(log.GetUnreadCount(), 2);
  EXPECT_TRUE(log.GetAt(p2).IsRead());

  CVeskMessageLog other;
  auto* read = Message(4, L"d");
  other.AddTail(read);
  other.MarkAsRead(other.GetHeadPosition());
  other.AddTail(new CVeskMessageInfo(*read)); // already read: the count stays
  EXPECT_EQ(other.GetUnreadCount(), 0);
  EXPECT_FALSE(other.NewMailToRead());

  log.RemoveAt(p1); // unread
  EXPECT_EQ(log.GetUnreadCount(), 1);
  EXPECT_EQ(log.GetCount(), 2u);
  log.RemoveAt(nullptr);
  EXPECT_EQ(log.GetCount(), 2u);
  log.RemoveAll();
  EXPECT_EQ(log.GetUnreadCount(), 0);
  EXPECT_EQ(log.GetCount(), 0u);
}

TEST(MessageLog, WalksBothWaysInEitherForm)
{
  CVeskMessageLog log;
  for (const wchar_t* t : {L"a", L"b", L"c"})
    log.AddTail(Message(1, t));
  const std::vector<std::wstring> forward = {L"a", L"b", L"c"};
  const std::vector<std::wstring> backward = {L"c", L"b", L"a"};
  EXPECT_EQ(Forward(log), forward);
  EXPECT_EQ(Backward(log), backward);
  const CVeskMessageLog& constLog = log;
  EXPECT_EQ(Forward(constLog), forward);
  EXPECT_EQ(Backward(constLog), backward);

  EXPECT_EQ(log.GetAt(nullptr).Text(), L"c"); // the last message
  POSITION beyond = log.FindIndex(2);
  log.GetNext(beyond);
  EXPECT_EQ(beyond, nullptr);
  EXPECT_TRUE(log.GetNext(beyond).Text().empty()); // the shared empty message
  EXPECT_EQ(beyond, nullptr);
  CVeskMessageLog empty;
  EXPECT_TRUE(empty.GetAt(nullptr).Text().empty());
  EXPECT_EQ(empty.GetHeadPosition(), nullptr);
}

TEST(MessageLog, AssignmentLeavesExactlyTheSourceMessages)
{
  CVeskMessageLog source, target;
  source.AddTail(Message(1, L"s1"));
  source.AddTail(Message(2, L"s2"));
  source.MarkAsRead(source.GetHeadPosition());
  target.AddTail(Message(3, L"t1"));
  target = source;
  EXPECT_EQ(Forward(target), (std::vector<std::wstring>{L"s1", L"s2"}));
  EXPECT_EQ(target.GetUnreadCount(), 1);
  EXPECT_TRUE(target.GetAt(target.GetHeadPosition()).IsRead());
  CVeskMessageLog copy(source);
  source.RemoveAll();
  EXPECT_EQ(copy.GetCount(), 2u);
}
