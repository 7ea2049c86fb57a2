#include "vesk/data/MessageLog.h"

namespace qelv_vesk {

namespace {
POSITION ToPosition(std::size_t oneBased)
{
  return reinterpret_cast<POSITION>(oneBased);
}
} // namespace

CVeskMessageInfo::~CVeskMessageInfo() = default;

CVeskMessageLog::CVeskMessageLog(const CVeskMessageLog& other)
    : m_unread(other.m_unread), m_behavior(other.m_behavior)
{
  for (const auto& m : other.m_messages)
    m_messages.push_back(std::make_unique<CVeskMessageInfo>(*m));
}

CVeskMessageLog& CVeskMessageLog::operator=(const CVeskMessageLog& other)
{
  if (&other == this)
    return *this;
  m_messages.clear();
  m_unread = other.m_unread;
  for (const auto& m : other.m_messages)
    m_messages.push_back(std::make_unique<CVeskMessageInfo>(*m));
  return *this;
}

CVeskMessageLog::~CVeskMessageLog() = default;

CVeskMessageInfo& CVeskMessageLog::Empty()
{
  static CVeskMessageInfo empty;
  return empty;
}

long CVeskMessageLog::IndexOf(POSITION position) const
{
  const auto oneBased = reinterpret_cast<std::size_t>(position);
  return oneBased >= 1 && oneBased <= m_messages.size() ? static_cast<long>(oneBased - 1) : -1;
}

POSITION CVeskMessageLog::AddTail(CVeskMessageInfo* message)
{
  if (!message)
    return nullptr;
  m_messages.emplace_back(message);
  if (!message->IsRead())
    ++m_unread;
  return ToPosition(m_messages.size());
}

POSITION CVeskMessageLog::GetHeadPosition() const
{
  return m_messages.empty() ? nullptr : ToPosition(1);
}

POSITION CVeskMessageLog::GetTailPosition() const
{
  return m_messages.empty() ? nullptr : ToPosition(m_messages.size());
}

CVeskMessageInfo& CVeskMessageLog::Step(POSITION& position, int direction) const
{
  const long index = IndexOf(position);
  if (index < 0) {
    position = nullptr;
    return Empty();
  }
  const long next = index + direction;
  position = next >= 0 && next < static_cast<long>(m_messages.size()) ? ToPosition(static_cast<std::size_t>(next) + 1)
                                                                        : nullptr;
  return *m_messages[static_cast<std::size_t>(index)];
}

CVeskMessageInfo& CVeskMessageLog::GetNext(POSITION& position)
{
  return Step(position, 1);
}
const CVeskMessageInfo& CVeskMessageLog::GetNext(POSITION& position) const
{
  return Step(position, 1);
}
CVeskMessageInfo& CVeskMessageLog::GetPrev(POSITION& position)
{
  return Step(position, -1);
}
const CVeskMessageInfo& CVeskMessageLog::GetPrev(POSITION& position) const
{
  return Step(position, -1);
}

CVeskMessageInfo& CVeskMessageLog::GetAt(POSITION position)
{
  if (m_messages.empty())
    return Empty();
  const long index = IndexOf(position);
  return *m_messages[index < 0 ? m_messages.size() - 1 : static_cast<std::size_t>(index)];
}

const CVeskMessageInfo& CVeskMessageLog::GetAt(POSITION position) const
{
  return const_cast<CVeskMessageLog*>(this)->GetAt(position);
}

POSITION CVeskMessageLog::FindIndex(int index) const
{
  return index >= 0 && static_cast<std::size_t>(index) < m_messages.size()
             ? ToPosition(static_cast<std::size_t>(index) + 1)
             : nullptr;
}

void CVeskMessageLog::MarkAsRead(POSITION position)
{
  const long index = IndexOf(position);
  if (index < 0 || m_messages[static_cast<std::size_t>(index)]->IsRead())
    return;
  m_messages[static_cast<std::size_t>(index)]->MarkAsRead(true);
  if (m_unread > 0)
    --m_unread;
}

void CVeskMessageLog::RemoveAt(POSITION position)
{
  const long index = IndexOf(position);
  if (index < 0)
    return;
  if (!m_messages[static_cast<std::size_t>(index)]->IsRead() && m_unread > 0)
    --m_unread;
  m_messages.erase(m_messages.begin() + index);
}

void CVeskMessageLog::RemoveAll()
{
  m_messages.clear();
  m_unread = 0;
}

} // namespace qelv_vesk
