#include "vesk/protocol/WorkItemFactory.h"

#include "vesk/protocol/ConnectionItems.h"

#include <algorithm>
#include <memory>

namespace qelv_vesk {

namespace {

template <class T> CProtoWorkItem* Make()
{
  return new T();
}
template <class T, std::uint16_t Version> CProtoWorkItem* MakeForVersion()
{
  return new T(Version);
}

using K = ReceiveFactoryKind;

// One row per type id the client accepts, ordered by type id. Columns: type id, kind, accept
// limit, fixed part, constructor, class. A family adds its rows here in type-id order (the
// table's order is checked by the tests).
constexpr ReceiveFactory kReceiveFactories[] = {
    {2, K::OwnLengthCheck, 0, 20, MakeForVersion<CWIConnectResponse, 0>, "CWIConnectResponse"},
    {17, K::NoPayload, 0, 0, Make<CWIKeepAlive>, "CWIKeepAlive"},
    {42, K::OwnLengthCheck, 0, 2, Make<CWIVeskVersion>, "CWIVeskVersion"},
    {56, K::CapacityCheck, 1, 1, Make<CWIClientAuthStatus>, "CWIClientAuthStatus"},
    {58, K::CapacityCheck, 1, 1, Make<CWISiteAuthResponse>, "CWISiteAuthResponse"},
    {108, K::OwnLengthCheck, 0, 22, MakeForVersion<CWIConnectResponse, 13>, "CWIConnectResponse"},
};

} // namespace

std::span<const ReceiveFactory> ReceiveFactories()
{
  return kReceiveFactories;
}

const ReceiveFactory* FindReceiveFactory(std::uint16_t typeId)
{
  auto it = std::lower_bound(std::begin(kReceiveFactories), std::end(kReceiveFactories), typeId,
                             [](const ReceiveFactory& f, std::uint16_t id) { return f.typeId < id; });
  return it != std::end(kReceiveFactories) && it->typeId == typeId ? &*it : nullptr;
}

CProtoWorkItem* CreateReceivedWorkItem(const ReceiveFactory& factory, std::uint16_t length,
                                       const std::uint8_t* payload)
{
  if (length > 0 && !payload)
    return nullptr;
  if (factory.kind == K::NoPayload)
    return factory.create();
  if (length < factory.fixedPart)
    return nullptr;
  switch (factory.kind) {
  case K::CapacityCheck:
  case K::Copy:
    if (length > factory.acceptLimit)
      return nullptr;
    break;
  case K::LengthMinusOne:
    if (length == 0 || length - 1 > factory.acceptLimit)
      return nullptr;
    break;
  case K::OwnLengthCheck:
  case K::NoLimit:
  case K::NoPayload:
    break;
  }
  std::unique_ptr<CProtoWorkItem> item(factory.create());
  if (!item)
    return nullptr;
  if (factory.kind == K::OwnLengthCheck && length > item->GetLength())
    return nullptr;
  if (factory.kind == K::Copy) {
    if (!item->CopyReceived(payload, length))
      return nullptr;
  } else {
    item->AttachReceived(payload, length);
  }
  // The item's own length fields must stay within what arrived.
  if (item->GetLength() > length)
    return nullptr;
  return item.release();
}

CProtoWorkItem* CreateReceivedWorkItem(std::uint16_t typeId, std::uint16_t length,
                                       const std::uint8_t* payload)
{
  const ReceiveFactory* factory = FindReceiveFactory(typeId);
  return factory ? CreateReceivedWorkItem(*factory, length, payload) : nullptr;
}

} // namespace qelv_vesk
