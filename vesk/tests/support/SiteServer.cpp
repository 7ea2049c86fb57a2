/*
 * Answers clients as a site server would, with a protocol engine on a loopback UDP transport. An
 * item from a client reaches Behavior::OnWorkItem, where a test's hook may take it; otherwise
 * Handle picks the answer by type and queues it through Send, and the recorder sees the item
 * either way. The test changes state guarded by m_lock through SiteServer's methods, and list
 * changes are announced as new versions. The upload, transfer and host-object tables have no lock
 * and belong to the engine thread, so OfferFile only leaves a request for its next tick.
 */
#include "vesk/tests/support/SiteServer.h"

#include "vesk/client/Digest.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/tests/support/SitePeer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace vesk_test {

using namespace qelv_vesk;

// Appends and returns the object, so calls chain in wire order. The wider writers split their
// value, high half first, down to this one: U32(0x01020304) appends 1, 2, 3, 4.
Payload& Payload::U8(std::uint8_t v)
{
  bytes.push_back(v);
  return *this;
}
Payload& Payload::U16(std::uint16_t v)
{
  return U8(static_cast<std::uint8_t>(v >> 8)).U8(static_cast<std::uint8_t>(v));
}
Payload& Payload::U32(std::uint32_t v)
{
  return U16(static_cast<std::uint16_t>(v >> 16)).U16(static_cast<std::uint16_t>(v));
}
Payload& Payload::U64(std::uint64_t v)
{
  return U32(static_cast<std::uint32_t>(v >> 32)).U32(static_cast<std::uint32_t>(v));
}
Payload& Payload::Raw(const std::vector<std::uint8_t>& v)
{
  return Raw(v.data(), v.size());
}
Payload& Payload::Raw(const std::uint8_t* p, std::size_t n)
{
  bytes.insert(bytes.end(), p, p + n);
  return *this;
}

namespace {

// Keeps a terminating zero, which the size fields of the payloads count too: "cam" takes 4 bytes
// and an empty text 1. Those fields are one byte wide, so a text may have at most 254 bytes.
std::vector<std::uint8_t> Text(const std::string& text)
{
  std::vector<std::uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Reads a field that runs past the end as 0, so handlers can take fields from a short payload
// without checking its size first.
std::uint32_t Be32(const std::vector<std::uint8_t>& p, std::size_t at)
{
  return at + 4 <= p.size() ? std::uint32_t(p[at]) << 24 | std::uint32_t(p[at + 1]) << 16 |
                                  std::uint32_t(p[at + 2]) << 8 | p[at + 3]
                            : 0;
}

std::uint16_t Be16(const std::vector<std::uint8_t>& p, std::size_t at)
{
  return at + 2 <= p.size() ? static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]) : 0;
}

void PutBe32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v)
{
  if (at + 4 <= p.size())
    for (int i = 0; i < 4; ++i)
      p[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace

// Plays the server's side; passes every call on to the recorder too.
class SiteServer::Behavior : public IBehavior {
public:
  Behavior(ITransport& transport, RecordingBehavior& recorder) : m_transport(transport), m_recorder(recorder)
  {
    for (int i = 0; i < 16; ++i)
      m_site[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  void SetEngine(CProtocolEngine* engine) override
  {
    m_engine = engine;
    m_recorder.SetEngine(nullptr); // the server's own id is fixed
  }
  void OnWorkItemReport(CProtoWorkItem* item) override
  {
    // The engine hands a disconnect over when it dropped a peer (the recorder takes the item).
    const bool left = item->GetType() == itemtype::Disconnect && !m_stopping;
    // Taken before the recorder gets the item, which is not to be touched after that call.
    const std::int32_t peer = item->GetDestination();
    m_recorder.OnWorkItemReport(item);
    if (left)
      Leave(peer);
  }
  void OnTransportState(CProtoWorkItem* item, int reserved) override
  {
    m_recorder.OnTransportState(item, reserved);
  }
  void OnTick() override
  {
    // The offers are swapped out so that Advise runs without m_lock: its Send locks again when the
    // peer is -1, and a thread cannot lock a std::mutex twice. Offers added meanwhile wait for the
    // next tick.
    std::vector<Offer> offers;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      offers.swap(m_offers);
    }
    for (const Offer& offer : offers)
      Advise(offer);
    m_recorder.OnTick();
  }
  void OnPacketReceived(std::int32_t peerId, std::uint32_t size) override
  {
    m_recorder.OnPacketReceived(peerId, size);
  }
  void OnPacketSent(std::int32_t peerId, std::uint32_t size) override
  {
    m_recorder.OnPacketSent(peerId, size);
  }

  void OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                  CPacket* packet) override
  {
    const std::int32_t peer = packet->GetPeerId();
    const std::vector<std::uint8_t> bytes(payload, payload + length);
    // A copy of the hook is called with the lock released, so the hook may itself use the server's
    // setters, which lock m_lock.
    Hook hook;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      hook = m_hook;
    }
    const bool handled = hook && hook(type, peer, bytes);
    if (!handled)
      Handle(type, peer, packet, bytes);
    // Recorded last, so a test that waits for an item in the recorder finds the built-in answers
    // already queued.
    m_recorder.OnWorkItem(type, length, payload, packet);
  }

  // The engine owns the item once QueueWorkItem returns 0; on another result it is deleted here.
  // Peer -1 stands for every registered client and reads the list through ClientIds, so the caller
  // must not hold m_lock.
  void Send(std::int32_t peer, std::uint16_t type, const std::vector<std::uint8_t>& payload)
  {
    if (peer == -1) {
      for (std::uint32_t id : ClientIds())
        Send(static_cast<std::int32_t>(id), type, payload);
      return;
    }
    auto* item = new TestItem(type, payload, peer, true);
    if (m_engine->QueueWorkItem(item) != 0)
      delete item;
  }

  std::vector<std::uint32_t> ClientIds()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::uint32_t> ids;
    for (const auto& [id, name] : m_clients)
      ids.push_back(id);
    return ids;
  }

  // Tells every client the lists' versions.
  void BroadcastVersions() { Send(-1, 5, VersionsPayload()); }

  // Set while the server's own engine stops (silence, the end of the server): the engine drops
  // every peer then, but the clients have not left and keep their ids when they come back.
  std::atomic<bool> m_stopping{false};

  std::mutex m_lock; // everything below
  Hook m_hook;
  std::uint8_t m_site[16];
  std::uint16_t m_version = 13;
  bool m_ignoreConnects = false;
  bool m_acknowledgeDataLog = true;
  std::string m_password;
  std::uint64_t m_divisor = 3600000;
  // What counts is that a list id is present, not the number stored with it.
  std::map<std::uint16_t, int> m_failNext;
  // (protocol, address, port) -> (proxy address, proxy port), all in host order.
  std::map<std::tuple<std::uint8_t, std::uint32_t, std::uint16_t>, std::pair<std::uint32_t, std::uint16_t>>
      m_proxies;
  std::map<std::uint32_t, std::pair<std::string, std::string>> m_clients; // id -> name, kind
  std::uint32_t m_clientVersion = 0;
  std::map<std::uint16_t, std::map<std::uint32_t, std::string>> m_generic;
  std::map<std::uint16_t, std::uint32_t> m_genericVersion;
  std::map<std::uint32_t, std::string> m_machines;
  struct Camera {
    std::string name;
    std::uint32_t clientId = 0;
    std::string address;
  };
  std::map<std::uint32_t, Camera> m_cameras;
  std::uint32_t m_cameraVersion = 0;
  std::uint32_t m_machineVersion = 0;
  struct Offer {
    std::int32_t peer;
    std::uint32_t sender;
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::int64_t advisedSize;
  };
  std::vector<Offer> m_offers;

private:
  struct Upload {
    std::uint32_t size = 0;
    std::uint8_t md5[16] = {};
    std::vector<std::uint8_t> bytes;
  };
  // Holds its own copy of the file, so a later upload by the sender leaves a transfer already
  // advised unchanged.
  struct Transfer {
    std::uint32_t sender = 0;
    Upload file;
  };

  // Pairs each advertised list id with its version, 2 + 7 * 6 = 44 bytes. A generic list that was
  // never set gets version 0 from operator[]. It locks m_lock itself, so a caller must have
  // released it.
  std::vector<std::uint8_t> VersionsPayload()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> versions = {{1, m_clientVersion},
                                                                           {2, m_genericVersion[2]},
                                                                           {3, m_genericVersion[3]},
                                                                           {4, m_genericVersion[4]},
                                                                           {6, m_cameraVersion},
                                                                           {7, m_genericVersion[7]},
                                                                           {9, m_machineVersion}};
    Payload p;
    p.U16(static_cast<std::uint16_t>(versions.size()));
    for (const auto& [id, version] : versions)
      p.U16(id).U32(version);
    return p.bytes;
  }

  // Removing the entry makes the failure a single one: the next request for the same list
  // succeeds.
  bool TakeFailure(std::uint16_t listId)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_failNext.find(listId);
    if (it == m_failNext.end())
      return false;
    m_failNext.erase(it);
    return true;
  }

  // Registers a client and greets it. A peer still in m_clients keeps its id, as after a silence;
  // another gets the next number, the first being 100. A request that CopyReceived refuses still
  // connects, with empty name and kind.
  void Connect(std::int32_t peer, CPacket* packet, const std::vector<std::uint8_t>& bytes)
  {
    std::uint32_t id = 0;
    CWIConnectRequest request(13);
    std::string name, kind;
    if (request.CopyReceived(bytes.data(), static_cast<std::uint16_t>(bytes.size()))) {
      name = request.GetClientName();
      kind = request.GetClientKind();
    }
    Payload p;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // Returns before an id is used or the version moves, so an ignored connect leaves the client
      // list as it was.
      if (m_ignoreConnects)
        return;
      id = peer > 0 && m_clients.count(static_cast<std::uint32_t>(peer)) ? static_cast<std::uint32_t>(peer)
                                                                         : m_next++;
      m_clients[id] = {name, kind};
      ++m_clientVersion;
      p.U32(id).U16(1).Raw(m_site, 16);
    }
    // The id is tied to the sender's address first, since everything below is addressed by id.
    // Then come the response 108, the version item 42, the list versions to every client, and the
    // host objects to the newcomer.
    m_transport.AddUpdatePeer(static_cast<std::int32_t>(id), packet->GetPeerText());
    Send(static_cast<std::int32_t>(id), 108, p.bytes);
    Send(static_cast<std::int32_t>(id), 42, Payload().U16(m_version).bytes);
    BroadcastVersions();
    AnnounceHostObjects(static_cast<std::int32_t>(id));
  }

  // A client that left the site (its disconnect arrived, or the engine gave it up) goes off the
  // client list, and every other client hears the list changed.
  void Leave(std::int32_t peer)
  {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // A peer that never connected or has already left changes nothing; without this check a
      // repeated disconnect would raise the version again.
      if (m_clients.erase(static_cast<std::uint32_t>(peer)) == 0)
        return;
      ++m_clientVersion;
    }
    BroadcastVersions();
  }

  void ClientList(std::int32_t peer)
  {
    // Item 9 opens the list, one 81 follows per client and 10 closes it. A failure set by
    // FailNextListRequest shows only in the closing item, as 0 instead of 1, after all entries
    // have been sent.
    Send(peer, 9, Payload().U32(0).bytes);
    std::map<std::uint32_t, std::pair<std::string, std::string>> clients;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      clients = m_clients;
    }
    for (const auto& [id, nameKind] : clients) {
      const auto name = Text(nameKind.first), address = Text("127.0.0.1:0"), kind = Text(nameKind.second);
      Payload p;
      // The sizes come before the texts and count their zeros, which tells a reader where each
      // text starts: a client named "A" gives 2 for the name and 12 for the address.
      p.U8(2)
          .U32(id)
          .U8(static_cast<std::uint8_t>(name.size()))
          .U8(static_cast<std::uint8_t>(address.size()));
      p.U16(1).U8(static_cast<std::uint8_t>(kind.size())).U32(0).Raw(name).Raw(address).Raw(kind);
      Send(peer, 81, p.bytes);
    }
    Send(peer, 10, Payload().U8(TakeFailure(1) ? 0 : 1).bytes);
  }

  void MachineList(std::int32_t peer)
  {
    // The same shape as ClientList, with 79 to open, 78 per machine and 80 to close; a failure is
    // looked up under list id 9.
    Send(peer, 79, Payload().U32(0).bytes);
    std::map<std::uint32_t, std::string> machines;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      machines = m_machines;
    }
    for (const auto& [id, name] : machines) {
      const auto text = Text(name), second = Text("");
      Payload p;
      p.U8(1).U32(id).U8(static_cast<std::uint8_t>(text.size())).U8(static_cast<std::uint8_t>(second.size()));
      p.U16(0).Raw(std::vector<std::uint8_t>(16, 0x5C)).Raw(text).Raw(second);
      Send(peer, 78, p.bytes);
    }
    Send(peer, 80, Payload().U8(TakeFailure(9) ? 0 : 1).bytes);
  }

  // The camera list goes as the generic lists do (delete all, entries, complete), its entries
  // as camera items.
  void CameraList(std::int32_t peer)
  {
    Send(peer, 13, Payload().U16(6).U32(0).bytes);
    std::map<std::uint32_t, Camera> cameras;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      cameras = m_cameras;
    }
    for (const auto& [id, camera] : cameras) {
      const auto name = Text(camera.name), address = Text(camera.address);
      Payload p;
      p.U8(0).U32(id).U32(camera.clientId);
      p.U8(static_cast<std::uint8_t>(name.size())).U8(static_cast<std::uint8_t>(address.size()));
      p.U8(0).U16(0).Raw(name).Raw(address);
      Send(peer, 54, p.bytes);
    }
    Send(peer, 14, Payload().U16(6).U8(TakeFailure(6) ? 0 : 1).bytes);
  }

  void GenericList(std::int32_t peer, std::uint16_t listId)
  {
    // List 6 lives in m_cameras with its own version, so it branches off before m_generic is read.
    if (listId == 6)
      return CameraList(peer);
    Send(peer, 13, Payload().U16(listId).U32(0).bytes);
    std::map<std::uint32_t, std::string> entries;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // An unknown list id is created empty here, so the client gets an opening and a closing item
      // with nothing between.
      entries = m_generic[listId];
    }
    for (const auto& [id, name] : entries) {
      const auto text = Text(name);
      Send(peer, 12,
           Payload().U8(1).U16(listId).U32(id).U8(static_cast<std::uint8_t>(text.size())).Raw(text).bytes);
    }
    Send(peer, 14, Payload().U16(listId).U8(TakeFailure(listId) ? 0 : 1).bytes);
  }

  // Relays an item of a client to every other client with the sender's id at `idOffset`.
  void Relay(std::int32_t peer, std::uint16_t type, std::vector<std::uint8_t> bytes, std::size_t idOffset)
  {
    // Written over whatever the client put there, so receivers see the id the server knows the
    // sender by. For item 62 from client 101, bytes 6 to 9 become 0 0 0 101.
    PutBe32(bytes, idOffset, static_cast<std::uint32_t>(peer));
    for (std::uint32_t id : ClientIds())
      if (static_cast<std::int32_t>(id) != peer)
        Send(static_cast<std::int32_t>(id), type, bytes);
  }

  void UploadBlock(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    // A block has a 26-byte head: file size at 0, digest at 4, offset at 20, data length at 24;
    // the data follows. Offset 0 starts the upload over.
    if (bytes.size() < 26)
      return;
    Upload& upload = m_uploads[peer];
    const std::uint32_t size = Be32(bytes, 0);
    const std::uint32_t offset = Be32(bytes, 20);
    const std::uint16_t length = Be16(bytes, 24);
    if (offset == 0)
      upload = Upload{size, {}, {}};
    std::memcpy(upload.md5, bytes.data() + 4, 16);
    // Takes only the block that continues where the bytes end, and only if its data is all there:
    // with 1000 bytes held, offset 1000 is appended, while a repeated 500 or an early 1500 is
    // dropped.
    if (offset == upload.bytes.size() && 26u + length <= bytes.size())
      upload.bytes.insert(upload.bytes.end(), bytes.begin() + 26, bytes.begin() + 26 + length);
  }

  // Turns the sender's latest upload into a transfer and advises each recipient with item 49. The
  // upload is copied at this moment, so it must have arrived before the request; without one the
  // transfer holds an empty file.
  void TransferRequest(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    CWIFileTransferRequest request;
    if (!request.CopyReceived(bytes.data(), static_cast<std::uint16_t>(bytes.size())))
      return;
    std::vector<std::uint32_t> recipients;
    request.GetRecipients(recipients);
    const std::uint32_t id = m_nextTransfer++;
    Transfer& transfer = m_transfers[id];
    transfer.sender = static_cast<std::uint32_t>(peer);
    transfer.file = m_uploads[peer];
    const auto name = Text(request.GetFileName()), description = Text(request.GetDescription());
    Payload p;
    p.U32(id).U32(transfer.sender).U32(transfer.file.size).Raw(transfer.file.md5, 16);
    p.U8(static_cast<std::uint8_t>(name.size())).U8(static_cast<std::uint8_t>(description.size()));
    p.U32(request.GetSendOptions()).Raw(name).Raw(description);
    for (std::uint32_t to : recipients)
      Send(static_cast<std::int32_t>(to), 49, p.bytes);
  }

  void Advise(const Offer& offer)
  {
    const std::uint32_t id = m_nextTransfer++;
    Transfer& transfer = m_transfers[id];
    transfer.sender = offer.sender;
    transfer.file.bytes = offer.bytes;
    // Digest and data stay those of the real bytes whatever size is advised: 10 bytes offered with
    // advisedSize 4000 are announced as 4000, yet at most 10 are sent. A negative value means the
    // real size.
    transfer.file.size = offer.advisedSize >= 0 ? static_cast<std::uint32_t>(offer.advisedSize)
                                                : static_cast<std::uint32_t>(offer.bytes.size());
    Md5Digest(offer.bytes.data(), offer.bytes.size(), transfer.file.md5);
    const auto name = Text(offer.name), description = Text("");
    Payload p;
    p.U32(id).U32(offer.sender).U32(transfer.file.size).Raw(transfer.file.md5, 16);
    p.U8(static_cast<std::uint8_t>(name.size())).U8(static_cast<std::uint8_t>(description.size()));
    p.U32(0).Raw(name).Raw(description);
    Send(offer.peer, 49, p.bytes);
  }

  void TransferControl(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    const std::uint32_t id = Be32(bytes, 0);
    const std::uint16_t code = Be16(bytes, 4);
    // A payload too short for an id reads as 0, which no transfer has, since ids start at 500.
    auto it = m_transfers.find(id);
    if (it == m_transfers.end())
      return;
    // Code 0 only sets the file aside for this peer; its data goes out when the peer's status item
    // 23 arrives. Code 1 reports 100 to the sender in item 37. Other codes change nothing.
    if (code == 0)
      m_receiving[peer] = it->second.file;
    if (code == 1)
      Send(static_cast<std::int32_t>(it->second.sender), 37,
           Payload().U64(0).U32(id).U32(static_cast<std::uint32_t>(peer)).U8(100).bytes);
  }

  // Sends the file set aside for the peer, from the offset in its status to the end, all chunks in
  // one go. An offset at or past the end sends nothing. The file stays set aside, so a later
  // status can ask again from another offset.
  void ReceiveStatus(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    auto receiving = m_receiving.find(peer);
    if (receiving == m_receiving.end())
      return;
    const Upload& file = receiving->second;
    for (std::uint32_t at = Be32(bytes, 20); at < file.bytes.size(); at += CWIFileTransferData::kMaxChunk) {
      auto* data = new CWIFileTransferData();
      data->SetFileSize(file.size);
      data->SetDigest(file.md5);
      data->SetChunkOffset(at);
      // Only the last chunk may be shorter: a file of two and a half times kMaxChunk, asked from
      // 0, goes as two full chunks and a half one.
      const auto length = std::min<std::size_t>(CWIFileTransferData::kMaxChunk, file.bytes.size() - at);
      data->SetChunk(file.bytes.data() + at, static_cast<std::uint16_t>(length));
      data->SetDestination(peer)->SetReliable(1);
      if (m_engine->QueueWorkItem(data) != 0)
        delete data;
    }
  }

  void HostObjectInfo(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    // The content comes from the client's latest upload, so a client has to upload an object
    // before announcing it.
    Upload object = m_uploads[peer];
    object.size = Be32(bytes, 4);
    // Handle admits only payloads of 24 bytes or more, so the subtraction cannot wrap and the
    // whole digest is there.
    std::memcpy(object.md5, bytes.data() + 8, std::min<std::size_t>(16, bytes.size() - 8));
    m_hostObjects[static_cast<std::uint32_t>(peer)] = object;
    Relay(peer, 21, bytes, 0);
  }

  void HostObjectRequest(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    // Sets the object aside as code 0 does for a transfer, replacing what was there; an unknown id
    // leaves the earlier file in place.
    auto it = m_hostObjects.find(Be32(bytes, 0));
    if (it != m_hostObjects.end())
      m_receiving[peer] = it->second;
  }

  // Tells a newly connected client of every host object announced before.
  void AnnounceHostObjects(std::int32_t peer)
  {
    // Builds the same 24 bytes HostObjectInfo takes in: id, size, digest. A client that connects
    // again is not told of its own object.
    for (const auto& [id, object] : m_hostObjects)
      if (static_cast<std::int32_t>(id) != peer)
        Send(peer, 21, Payload().U32(id).U32(object.size).Raw(object.md5, 16).bytes);
  }

  void Authenticate(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    CWIAuthenticationRequest request;
    if (!request.CopyReceived(bytes.data(), static_cast<std::uint16_t>(bytes.size())))
      return;
    std::uint8_t got[16], want[16];
    std::string password;
    std::uint64_t divisor = 0;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      password = m_password;
      divisor = m_divisor;
    }
    // The digest is computed again from the client's time stamp and compared. The conditions run
    // left to right, so memcmp is reached only when both digests were produced.
    const bool ok = request.GetDigest(got) &&
                    AuthenticationDigest(request.GetTimeStamp(), divisor, password, want) &&
                    std::memcmp(got, want, 16) == 0;
    Send(peer, 58, Payload().U8(ok ? 1 : 0).bytes);
  }

  // An IP-proxy request is answered with the proxy set for its target, its own 13 bytes with
  // the proxy's address and port filled in; a target without one gets no answer.
  void IpProxy(std::int32_t peer, const std::vector<std::uint8_t>& bytes)
  {
    if (bytes.size() < 7)
      return;
    // Protocol at 0, address at 1, port at 5, turned into host order to match the keys SetIpProxy
    // stores.
    const auto key = std::make_tuple(bytes[0], Be32(bytes, 1), Be16(bytes, 5));
    std::pair<std::uint32_t, std::uint16_t> proxy;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      auto it = m_proxies.find(key);
      if (it == m_proxies.end())
        return;
      proxy = it->second;
    }
    std::vector<std::uint8_t> answer(bytes.begin(), bytes.begin() + 7);
    Send(peer, 46, Payload().Raw(answer).U32(proxy.first).U16(proxy.second).bytes);
  }

  // Runs on the engine thread, when no hook took the item. A type without a case gets no answer
  // but is still recorded.
  void Handle(std::uint16_t type, std::int32_t peer, CPacket* packet, const std::vector<std::uint8_t>& bytes)
  {
    switch (type) {
    case 1:
    case 107:
      Connect(peer, packet, bytes);
      break;
    case 4:
      Send(peer, 5, VersionsPayload());
      break;
    case 7:
      ClientList(peer);
      break;
    case 77:
      MachineList(peer);
      break;
    case 11:
      GenericList(peer, Be16(bytes, 0));
      break;
    case 6:
    case 100:
    case 55:
      Relay(peer, type, bytes, 0);
      break;
    case 62:
      Relay(peer, type, bytes, 6);
      break;
    // These go to the other clients byte for byte, with no sender id written in.
    case 105:
    case 103:
    case 67:
    case 106:
    case 69:
    case 70:
      for (std::uint32_t id : ClientIds())
        if (static_cast<std::int32_t>(id) != peer)
          Send(static_cast<std::int32_t>(id), type, bytes);
      break;
    case 22:
      UploadBlock(peer, bytes);
      break;
    case 48:
      TransferRequest(peer, bytes);
      break;
    case 31:
      TransferControl(peer, bytes);
      break;
    case 23:
      ReceiveStatus(peer, bytes);
      break;
    case 15: {
      // The first four bytes name the receiver on the way in and the sender on the way out: from
      // client 100 to 101, 0 0 0 101 becomes 0 0 0 100. A receiver of 0xFFFFFFFF turns into -1 and
      // reaches every client, the sender included.
      const std::uint32_t to = Be32(bytes, 0);
      std::vector<std::uint8_t> relayed = bytes;
      PutBe32(relayed, 0, static_cast<std::uint32_t>(peer));
      Send(static_cast<std::int32_t>(to), 16, relayed);
      break;
    }
    case 57:
      Authenticate(peer, bytes);
      break;
    case 46:
      IpProxy(peer, bytes);
      break;
    case 21:
      if (bytes.size() >= 24)
        HostObjectInfo(peer, bytes);
      break;
    case 29:
      HostObjectRequest(peer, bytes);
      break;
    case 33: {
      bool acknowledge = false;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        acknowledge = m_acknowledgeDataLog;
      }
      // The number at byte 8 goes back as it came. With acknowledgements off the item is still
      // recorded, so a test can see what a client sends meanwhile.
      if (acknowledge)
        Send(peer, 34, Payload().U32(Be32(bytes, 8)).bytes);
      break;
    }
    default:
      break;
    }
  }

  ITransport& m_transport;
  RecordingBehavior& m_recorder;
  CProtocolEngine* m_engine = nullptr;
  std::uint32_t m_next = 100;
  // Engine thread only.
  std::map<std::int32_t, Upload> m_uploads;
  std::map<std::uint32_t, Transfer> m_transfers;
  std::map<std::int32_t, Upload> m_receiving;    // what a client's next status gets
  std::map<std::uint32_t, Upload> m_hostObjects; // announced host objects by client id
  std::uint32_t m_nextTransfer = 500;
};

SiteServer::SiteServer(const std::function<std::uint64_t()>& clock)
{
  UdpTransportSettings settings;
  settings.basePort = FreeUdpPort();
  settings.pollInterval = 10;
  settings.clock = clock;
  m_transport = std::make_unique<CUdpIpv4>(settings);
  m_answering = std::make_unique<Behavior>(*m_transport, m_behavior);
  EngineTiming timing;
  // The engine's cycle is what each exchange with the server waits (its answers go out with the
  // next cycle): 1 ms, as the tests' clients.
  timing.wakeInterval = 1;
  // A datagram the client lost is sent again after at most 200 ms, as the tests' clients do,
  // instead of the system's two seconds.
  timing.retransmitCeiling = 200;
  timing.clock = clock;
  m_engine = std::make_unique<CProtocolEngine>(m_transport.get(), m_answering.get(), timing);
  // The engine is built with the behavior, so the behavior learns of the engine only here. This
  // has to come before Start, since answers are queued through that pointer.
  m_answering->SetEngine(m_engine.get());
  m_engine->SetOwnId(1); // datagrams from unregistered senders (id 0) are taken
  m_engine->Start();
  // The transport binds on the adapter towards its "server": the loopback.
  m_transport->Open({{"127.0.0.1", 9, 0}});
  if (!m_behavior.WaitFor([&] { return !m_behavior.states().empty() && m_behavior.states().back().up; }))
    throw std::runtime_error("the test server's transport did not open");
}

SiteServer::~SiteServer()
{
  // Set first, so that disconnects reported by the stopping engine do not reach Leave, which would
  // send through it. The engine stops before the transport it uses is closed.
  m_answering->m_stopping = true;
  m_engine->Stop();
  m_transport->Close();
}

// Takes effect with the next connect, where the identifier is sent; clients already connected are
// not told.
void SiteServer::SetSite(std::uint8_t firstByte)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_site[0] = firstByte;
}

void SiteServer::SetProtocolVersion(std::uint16_t version)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_version = version;
}

void SiteServer::SetSilent(bool silent)
{
  // A silent server sends nothing at all, not even acknowledgements: its engine stops.
  if (silent) {
    m_answering->m_stopping = true;
    m_engine->Stop();
    // Lowered again so that after a restart a real disconnect takes the client off the list.
    m_answering->m_stopping = false;
  } else {
    m_engine->Start();
  }
}

void SiteServer::SetIgnoreConnects(bool ignore)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_ignoreConnects = ignore;
}

void SiteServer::SetAcknowledgeDataLog(bool acknowledge)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_acknowledgeDataLog = acknowledge;
}

void SiteServer::SetPassword(const std::string& utf8, std::uint64_t divisor)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_password = utf8;
  m_answering->m_divisor = divisor;
}

void SiteServer::SetIpProxy(std::uint8_t protocol, std::uint32_t address, std::uint16_t port,
                            std::uint32_t proxyAddress, std::uint16_t proxyPort)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_proxies[{protocol, address, port}] = {proxyAddress, proxyPort};
}

void SiteServer::FailNextListRequest(std::uint16_t listId)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_failNext[listId] = 1;
}

// Applies from the next item; one in progress keeps the copy it took. An empty hook brings the
// built-in answers back.
void SiteServer::SetHook(Hook hook)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_hook = std::move(hook);
}

// Adds or renames an entry; the version rises even when the name is the same. The inner block ends
// before BroadcastVersions because that locks m_lock again, for the versions and for the client
// ids.
void SiteServer::SetGenericEntry(std::uint16_t listId, std::uint32_t id, const std::string& name)
{
  {
    std::lock_guard<std::mutex> guard(m_answering->m_lock);
    m_answering->m_generic[listId][id] = name;
    ++m_answering->m_genericVersion[listId];
  }
  m_answering->BroadcastVersions();
}

// Raises the version and tells the clients even when the id was not there.
void SiteServer::RemoveGenericEntry(std::uint16_t listId, std::uint32_t id)
{
  {
    std::lock_guard<std::mutex> guard(m_answering->m_lock);
    m_answering->m_generic[listId].erase(id);
    ++m_answering->m_genericVersion[listId];
  }
  m_answering->BroadcastVersions();
}

void SiteServer::SetMachine(std::uint32_t id, const std::string& name)
{
  {
    std::lock_guard<std::mutex> guard(m_answering->m_lock);
    m_answering->m_machines[id] = name;
    ++m_answering->m_machineVersion;
  }
  m_answering->BroadcastVersions();
}

// Replaces the whole entry and announces it as list 6. The client id is stored as given, without a
// look at who is connected.
void SiteServer::SetCamera(std::uint32_t id, const std::string& name, std::uint32_t clientId,
                           const std::string& address)
{
  {
    std::lock_guard<std::mutex> guard(m_answering->m_lock);
    m_answering->m_cameras[id] = {name, clientId, address};
    ++m_answering->m_cameraVersion;
  }
  m_answering->BroadcastVersions();
}

void SiteServer::RemoveCamera(std::uint32_t id)
{
  {
    std::lock_guard<std::mutex> guard(m_answering->m_lock);
    // A camera that is not there changes nothing, so no version goes out, unlike in
    // RemoveGenericEntry.
    if (m_answering->m_cameras.erase(id) == 0)
      return;
    ++m_answering->m_cameraVersion;
  }
  m_answering->BroadcastVersions();
}

// Leaves the offer for the engine's next tick, because creating the transfer writes tables that
// belong to the engine thread.
void SiteServer::OfferFile(std::int32_t peer, std::uint32_t sender, const std::string& name,
                           const std::vector<std::uint8_t>& bytes, std::int64_t advisedSize)
{
  std::lock_guard<std::mutex> guard(m_answering->m_lock);
  m_answering->m_offers.push_back({peer, sender, name, bytes, advisedSize});
}

void SiteServer::SendTo(std::int32_t peer, std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
  m_answering->Send(peer, type, payload);
}

bool SiteServer::Ping(std::int32_t peer)
{
  auto pings = [](const std::vector<Report>& reports) {
    return std::count_if(reports.begin(), reports.end(), [](const Report& r) { return r.type == 200; });
  };
  // Counted before sending; a fast answer would otherwise be part of the starting count and the
  // wait would run out. Since the count must grow, reports of earlier pings do not satisfy it.
  const auto before = pings(m_behavior.Reports());
  SendTo(peer, 200, {});
  return m_behavior.WaitFor([&] { return pings(m_behavior.reports()) > before; });
}

std::vector<std::uint32_t> SiteServer::ClientIds()
{
  return m_answering->ClientIds();
}

} // namespace vesk_test
