// The site list base: one entry with an id and a name, and the keyed list that owns its
// entries. Every list of site data (clients, machines, tasks, materials, cameras ...) derives
// from these two classes.
//
// The list carries two version numbers side by side: the version of the content it holds and
// the version the site server last reported. The site-client interface compares them and
// fetches the changes when they differ; the list itself never changes either number on an
// add, update or delete.
//
// Neither class locks: the site-client interface changes the lists under its list mutex, and
// readers hold its list lock while they use an entry pointer or iterator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qelv_vesk {

class CVeskImpl;

class CVeskCollectionElement {
public:
  CVeskCollectionElement() = default;
  CVeskCollectionElement(std::uint32_t id, std::wstring name) : m_id(id), m_name(std::move(name)) {}
  CVeskCollectionElement(const CVeskCollectionElement&) = default;
  virtual ~CVeskCollectionElement();
  // A new entry of the same dynamic type with the same values; the caller owns it.
  virtual CVeskCollectionElement* Clone() const;
  CVeskCollectionElement& operator=(const CVeskCollectionElement&) = default;

  std::uint32_t GetID() const { return m_id; }
  // An entry has one text; the three accessors are synonyms.
  const std::wstring& GetName() const { return m_name; }
  const std::wstring& Name() const { return m_name; }
  const std::wstring& GetValue() const { return m_name; }

protected:
  void SetName(const std::wstring& name) { m_name = name; }
  friend class CVeskCollection;

private:
  std::uint32_t m_id = 0;
  std::wstring m_name;
};

class CVeskCollection {
public:
  using Map = std::map<std::uint32_t, std::unique_ptr<CVeskCollectionElement>>;
  using iterator = Map::iterator;
  using const_iterator = Map::const_iterator;
  using reverse_iterator = Map::reverse_iterator;
  using const_reverse_iterator = Map::const_reverse_iterator;

  CVeskCollection() = default;
  virtual ~CVeskCollection();

  std::uint32_t size() const { return static_cast<std::uint32_t>(m_entries.size()); }
  std::uint32_t GetCount() const { return size(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  reverse_iterator rbegin() { return m_entries.rbegin(); }
  reverse_iterator rend() { return m_entries.rend(); }
  const_reverse_iterator rbegin() const { return m_entries.rbegin(); }
  const_reverse_iterator rend() const { return m_entries.rend(); }
  iterator find(std::uint32_t id) { return m_entries.find(id); }
  const_iterator find(std::uint32_t id) const { return m_entries.find(id); }
  // The entry of an id, or null; valid while the list lock is held and the entry stays.
  CVeskCollectionElement* Find(std::uint32_t id) const;
  std::uint32_t GetVersion() const { return m_version; }
  std::uint32_t GetServerVersion() const { return m_serverVersion; }

protected:
  friend class CVeskImpl;
  CVeskCollection(const CVeskCollection& other);
  // Copies both versions and a clone of every entry (nothing when assigned to itself).
  virtual CVeskCollection& operator=(const CVeskCollection& other);
  // Stores a clone of an entry whose id is new; for a known id replaces only the stored
  // entry's name. Returns 0.
  virtual long AddUpdate(const CVeskCollectionElement* entry);
  // 0 when an entry was removed, 1 when the id was not in the list.
  virtual long Delete(std::uint32_t id);
  // Removes every entry; the versions stay. Returns 0.
  virtual long DeleteAll();
  void SetVersion(std::uint32_t version) { m_version = version; }
  void SetServerVersion(std::uint32_t version) { m_serverVersion = version; }

  // For typed lists: inserts a clone of `entry` under its id when the id is new and returns
  // null, else returns the stored entry for the caller to update.
  CVeskCollectionElement* InsertOrFind(const CVeskCollectionElement& entry);
  static void SetEntryName(CVeskCollectionElement& entry, const std::wstring& name) { entry.SetName(name); }

private:
  std::uint32_t m_version = 0;
  std::uint32_t m_serverVersion = 0;
  Map m_entries;
};

// A list whose entries are all of one class: copied like the base list (versions and a clone of
// every entry), and found as that class.
template <class Element> class CVeskTypedCollection : public CVeskCollection {
public:
  CVeskTypedCollection() = default;
  CVeskTypedCollection(const CVeskTypedCollection& other) : CVeskCollection(other) {}
  CVeskTypedCollection& operator=(const CVeskTypedCollection& other)
  {
    CVeskCollection::operator=(other);
    return *this;
  }
  Element* Find(std::uint32_t id) const { return static_cast<Element*>(CVeskCollection::Find(id)); }
};

// The rule of the lists of plain named entries: assignment rebuilds the list entry by entry
// through AddUpdate, from a list of the same kind with the source entries themselves, from
// any other list with entries of the list's own type built from each source's id and name.
template <class Entry> class CVeskNamedList : public CVeskCollection {
public:
  CVeskNamedList() = default;
  CVeskNamedList(const CVeskNamedList& other) : CVeskCollection() { Assign(other); }
  CVeskNamedList& operator=(const CVeskNamedList& other)
  {
    Assign(other);
    return *this;
  }
  CVeskCollection& operator=(const CVeskCollection& other) override
  {
    Assign(other);
    return *this;
  }
  Entry* Find(std::uint32_t id) const { return static_cast<Entry*>(CVeskCollection::Find(id)); }

private:
  void Assign(const CVeskCollection& other)
  {
    if (&other == this)
      return;
    DeleteAll();
    SetVersion(other.GetVersion());
    SetServerVersion(other.GetServerVersion());
    const bool sameKind = dynamic_cast<const CVeskNamedList*>(&other) != nullptr;
    for (const auto& [id, entry] : other) {
      if (sameKind) {
        AddUpdate(entry.get());
      } else {
        const Entry own(entry->GetID(), entry->GetName());
        AddUpdate(&own);
      }
    }
  }
};

// The IPv4 address of the text before the first colon in host order (0 when it does not
// parse, and for the all-ones address), and the port read from the leading digits after it
// (0 without a colon). Shared by clients and cameras.
long AddressOfEndpointText(const std::string& text);
int PortOfEndpointText(const std::string& text);

} // namespace qelv_vesk
