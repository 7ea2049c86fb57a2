#include "vesk/data/SiteList.h"

#include <arpa/inet.h>

#include <cctype>

namespace qelv_vesk {

CVeskCollectionElement::~CVeskCollectionElement() = default;

CVeskCollectionElement* CVeskCollectionElement::Clone() const
{
  return new CVeskCollectionElement(*this);
}

CVeskCollection::~CVeskCollection() = default;

CVeskCollection::CVeskCollection(const CVeskCollection& other)
{
  CVeskCollection::operator=(other);
}

CVeskCollection& CVeskCollection::operator=(const CVeskCollection& other)
{
  if (&other == this)
    return *this;
  m_version = other.m_version;
  m_serverVersion = other.m_serverVersion;
  Map entries;
  for (const auto& [id, entry] : other.m_entries)
    entries.emplace(id, std::unique_ptr<CVeskCollectionElement>(entry->Clone()));
  m_entries.swap(entries);
  return *this;
}

CVeskCollectionElement* CVeskCollection::Find(std::uint32_t id) const
{
  auto it = m_entries.find(id);
  return it != m_entries.end() ? it->second.get() : nullptr;
}

CVeskCollectionElement* CVeskCollection::InsertOrFind(const CVeskCollectionElement& entry)
{
  auto it = m_entries.find(entry.GetID());
  if (it != m_entries.end())
    return it->second.get();
  m_entries.emplace(entry.GetID(), std::unique_ptr<CVeskCollectionElement>(entry.Clone()));
  return nullptr;
}

long CVeskCollection::AddUpdate(const CVeskCollectionElement* entry)
{
  if (!entry)
    return 0;
  if (CVeskCollectionElement* stored = InsertOrFind(*entry))
    stored->m_name = entry->m_name;
  return 0;
}

long CVeskCollection::Delete(std::uint32_t id)
{
  return m_entries.erase(id) ? 0 : 1;
}

long CVeskCollection::DeleteAll()
{
  m_entries.clear();
  return 0;
}

long AddressOfEndpointText(const std::string& text)
{
  const std::string host = text.substr(0, text.find(':'));
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1)
    return 0;
  const std::uint32_t value = ntohl(address.s_addr);
  return value == 0xFFFFFFFFu ? 0 : static_cast<long>(value);
}

int PortOfEndpointText(const std::string& text)
{
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos)
    return 0;
  long port = 0;
  for (std::size_t i = colon + 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    port = port * 10 + (text[i] - '0');
    if (port > 0xFFFFFF)
      return 0; // no port has that many digits
  }
  return static_cast<int>(port);
}

} // namespace qelv_vesk
