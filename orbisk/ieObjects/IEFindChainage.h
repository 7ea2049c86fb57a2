// Chainage-search reports as field software writes them: for each measured point, where it lies
// along a road. Nothing is computed here; the records carry the values the field software
// computed, and only outside parser plug-ins fill them.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

#include <utility>

// One point's record.
class CIEFindChainage {
public:
  IE_DECLARE_ALLOCATION
  // The further results of a record in the order the file's importer defines; FC_CUT is the
  // point's cut, and storing it marks the record as one that carries a cut.
  enum EFCDataType : int {
    FC_VALUE_0 = 0,
    FC_VALUE_1 = 1,
    FC_VALUE_2 = 2,
    FC_VALUE_3 = 3,
    FC_VALUE_4 = 4,
    FC_CUT = 5,
    FC_VALUE_6 = 6,
  };

  CIEFindChainage() = default;
  CIEFindChainage(const CIEFindChainage&) = default;
  CIEFindChainage& operator=(const CIEFindChainage&) = default;
  virtual ~CIEFindChainage() = default;
  // A type outside 0 to 6 changes nothing, and reads 0.
  virtual void SetData(EFCDataType type, double value);
  virtual double GetData(EFCDataType type) const;
  virtual void SetPtName(qelv_text::CQelvStringT<wchar_t> name) { m_ptName = std::move(name); }
  virtual qelv_text::CQelvStringT<wchar_t> GetPtName() const { return m_ptName; }
  bool IsCutUsed() const { return m_cutUsed; }

private:
  double m_values[7] = {};
  bool m_cutUsed = false;
  qelv_text::CQelvStringT<wchar_t> m_ptName;
};

// The records of one road, owned. Reports are not copied (they own their records).
class CIEFindChainageReport {
public:
  IE_DECLARE_ALLOCATION
  CIEFindChainageReport() = default;
  CIEFindChainageReport(const CIEFindChainageReport&) = delete;
  CIEFindChainageReport& operator=(const CIEFindChainageReport&) = delete;
  // Destroys the records in list order.
  virtual ~CIEFindChainageReport();

  // Appends and takes ownership; a null record is appended too.
  void AddFindChainage(CIEFindChainage* record) { m_records.Add(record); }
  CIEFindChainage* GetFindChainageAt(int index) const;
  int GetNumberOfFindChainages() const { return m_records.GetSize(); }
  void SetRoadName(const qelv_text::CQelvStringT<wchar_t>& name) { m_roadName = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetRoadName() const { return m_roadName; }

private:
  qelv_templ::CQelvArray<CIEFindChainage*> m_records;
  qelv_text::CQelvStringT<wchar_t> m_roadName;
};
