// Record wrappers of the trencher models: each wrapper holds one machine-file record in memory,
// reads it from a machine file, hands it out for reading or changing and writes it back only when
// it was changed. The wrappers a model holds enter themselves in the model's object list, so the
// model reads and writes all its records in one sweep without knowing their types.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <set>
#include <type_traits>

// A record a model reads and writes without knowing its type.
class XML_Record {
public:
  virtual ~XML_Record() = default;
  // Reads the record from the file; fields the file lacks keep the values held before.
  virtual void GetFromXML(CXMLMachineFile& file) = 0;
  // Writes the record to the file if it was changed since it was last read or written.
  virtual void UpdateXML(CXMLMachineFile& file) = 0;
};

// The records of one model, ordered by address (the order in which the model declares them).
using XMLObjectList = std::set<XML_Record*>;

// One record of type `Record`, member of a model. The implement's wrapper also remembers the
// name it read, so that an implement renamed by the model replaces the file's implements instead
// of changing one in place. The receiver's wrapper is read only.
template <class Record> class XMLVar : public XML_Record {
  static constexpr bool kImplement = std::is_same_v<Record, XMLImplement>;
  static constexpr bool kReadOnly = std::is_same_v<Record, XMLGPS>;

public:
  explicit XMLVar(XMLObjectList& owner) : m_owner(owner) { m_owner.insert(this); }
  ~XMLVar() override { m_owner.erase(this); }
  XMLVar(const XMLVar&) = delete;
  XMLVar& operator=(const XMLVar&) = delete;

  const Record& Read() const { return m_record; }
  // Marks the record changed and hands it out for changing.
  Record& Write() requires(!kReadOnly)
  {
    m_modified = true;
    return m_record;
  }
  bool Modified() const { return m_modified; }
  // The name of the implement the last read found; empty when the file had none.
  const CString& NameAsRead() const requires kImplement { return m_nameAsRead; }

  void GetFromXML(CXMLMachineFile& file) override
  {
    if constexpr (kImplement) {
      // An empty name selects the file's first implement.
      m_record.Name.Empty();
      file.ExtractRecord(m_record, 0, nullptr);
      m_nameAsRead = m_record.Name;
    } else {
      file.ExtractRecord(m_record, 0, nullptr);
    }
    m_modified = false;
  }

  void UpdateXML(CXMLMachineFile& file) override
  {
    if (!m_modified)
      return;
    if constexpr (kImplement) {
      if (m_record.Name == m_nameAsRead) {
        file.ModifyRecord(m_record, true, 0, nullptr);
      } else {
        // Renamed: the model's implement replaces every implement of the file.
        const XMLImplement first = FirstImplementKey();
        for (int removed = 0; removed < kMaxImplements && file.RemoveRecord(first, 0, nullptr); ++removed) {
        }
        file.CreateRecord(m_record, nullptr);
      }
    } else if constexpr (!kReadOnly) {
      file.ModifyRecord(m_record, true, 0, nullptr);
    }
    m_modified = false;
  }

private:
  // Far more implements than any machine file holds; bounds the removal of a damaged file's.
  static constexpr int kMaxImplements = 100000;

  static XMLImplement FirstImplementKey()
  {
    XMLImplement key;
    key.Name.Empty();
    return key;
  }

  struct NoName {};

  bool m_modified = false;
  Record m_record{};
  XMLObjectList& m_owner;
  [[no_unique_address]] std::conditional_t<kImplement, CString, NoName> m_nameAsRead{};
};
