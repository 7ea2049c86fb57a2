// The inbox of site text messages: each received text message as a record, kept in arrival
// order, walked by position, with a count of the unread ones.
#pragma once

#include "platform/base/Collections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelv_vesk {

class CVeskClientBehavior;

class CVeskMessageInfo {
public:
  CVeskMessageInfo() = default;
  CVeskMessageInfo(std::uint64_t javaTime, std::wstring text, std::uint32_t sourceId, std::wstring sourceName,
                   std::uint32_t destId, std::wstring destName)
      : m_sourceId(sourceId), m_destId(destId), m_sourceName(std::move(sourceName)), m_destName(std::move(destName)),
        m_text(std::move(text)), m_time(javaTime)
  {
  }
  CVeskMessageInfo(const CVeskMessageInfo&) = default;
  CVeskMessageInfo& operator=(const CVeskMessageInfo&) = default;
  virtual ~CVeskMessageInfo();

  std::uint32_t SourceId() const { return m_sourceId; }
  std::uint32_t DestId() const { return m_destId; }
  const std::wstring& SourceName() const { return m_sourceName; }
  const std::wstring& DestName() const { return m_destName; }
  const std::wstring& Text() const { return m_text; }
  std::uint64_t JavaTime() const { return m_time; }
  bool IsRead() const { return m_read; }

protected:
  friend class CVeskMessageLog;
  void MarkAsRead(bool read) { m_read = read; }

private:
  std::uint32_t m_sourceId = 0;
  std::uint32_t m_destId = 0;
  std::wstring m_sourceName;
  std::wstring m_destName;
  std::wstring m_text;
  std::uint64_t m_time = 0;
  bool m_read = false;
};

// Positions are 1-based message indexes (null: none); they stay valid while no earlier
// message is removed. Walks past either end, and reads of an empty log, give a shared empty
// message.
class CVeskMessageLog {
public:
  CVeskMessageLog() = default;
  CVeskMessageLog(const CVeskMessageLog& other);
  CVeskMessageLog& operator=(const CVeskMessageLog& other);
  virtual ~CVeskMessageLog();

  unsigned GetCount() const { return static_cast<unsigned>(m_messages.size()); }
  bool NewMailToRead() const { return m_unread != 0; }
  std::int32_t GetUnreadCount() const { return m_unread; }
  // Takes over the message; a null pointer adds nothing and gives a null position.
  POSITION AddTail(CVeskMessageInfo* message);
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  CVeskMessageInfo& GetNext(POSITION& position);
  const CVeskMessageInfo& GetNext(POSITION& position) const;
  CVeskMessageInfo& GetPrev(POSITION& position);
  const CVeskMessageInfo& GetPrev(POSITION& position) const;
  // A null position or one beyond the last gives the last message.
  CVeskMessageInfo& GetAt(POSITION position);
  const CVeskMessageInfo& GetAt(POSITION position) const;
  // Null for an index that is negative or not below the count.
  POSITION FindIndex(int index) const;
  void MarkAsRead(POSITION position);
  void RemoveAt(POSITION position);
  void RemoveAll();
  void SetBehavior(CVeskClientBehavior& behavior) { m_behavior = &behavior; }
  CVeskClientBehavior* GetBehavior() const { return m_behavior; }

private:
  // The 0-based index of a valid position, or -1.
  long IndexOf(POSITION position) const;
  CVeskMessageInfo& Step(POSITION& position, int direction) const;
  static CVeskMessageInfo& Empty();

  std::int32_t m_unread = 0;
  std::vector<std::unique_ptr<CVeskMessageInfo>> m_messages;
  CVeskClientBehavior* m_behavior = nullptr;
};

} // namespace qelv_vesk
