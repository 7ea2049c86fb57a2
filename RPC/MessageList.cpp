#include "RPC/MessageList.h"

#include <memory>

namespace serial {

void MessageList::Free(MessageList& list)
{
  MessageListNode* node = std::exchange(list.first, nullptr);
  while (node) {
    MessageListNode* next = node->next;
    delete node;
    node = next;
  }
}

MessageListNode* MessageList::Create(MessageList& list)
{
  auto node = std::make_unique<MessageListNode>();
  node->buffer = new MessageBufferFixed;
  node->first = 1;
  Free(list);
  list.first = node.release();
  return list.first;
}

MessageListNode* MessageList::NextMessage(const MessageListNode* node)
{
  for (MessageListNode* n = node ? node->next : nullptr; n; n = n->next)
    if (n->first)
      return n;
  return nullptr;
}

std::uint64_t MessageList::ByteCount() const
{
  std::uint64_t bytes = 0;
  for (const MessageListNode* n = first; n; n = n->next)
    bytes += n->Size();
  return bytes;
}

std::uint32_t MessageList::MessageCount() const
{
  std::uint32_t count = 0;
  for (const MessageListNode* n = first; n; n = n->next)
    count += n->first ? 1 : 0;
  return count;
}

} // namespace serial
