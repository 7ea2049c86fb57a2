/*
 * Manages who frees the context records of a job history. A raw record's part normally borrows the
 * records its setters receive; copyJHData makes fresh ones and marks them in the target as owned,
 * one bit per record. Every replacement goes through Share, which frees an owned record before it
 * is overwritten, and the part's destructor frees what is still marked. The history holds the
 * lists behind the borrowed pointers, so its raw records must go before the context records they
 * point at.
 */
#include "orbisk/ieObjects/IEJobHistory.h"

#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEOwnedPointer.h"

// ---- CIEJobHistoryInterface ----

CIEJobHistoryInterface::~CIEJobHistoryInterface()
{
  if (m_nOwned & OWN_COMMON)
    delete m_pCommon;
  if (m_nOwned & OWN_UNITS)
    delete m_pUnits;
  if (m_nOwned & OWN_BACKSIGHT)
    delete m_pBackSight;
  if (m_nOwned & OWN_OCCUPATION)
    delete m_pOccupation;
}

template <class T> void CIEJobHistoryInterface::Share(T*& held, T* record, EOwned flag)
{
  // An owned record is freed unless it is the one being set again; in that case only its bit is
  // dropped. With m_nOwned 5 (common and backsight), setting a new common record frees the old one
  // and leaves 4.
  if ((m_nOwned & flag) && held != record)
    delete held;
  m_nOwned &= ~static_cast<unsigned>(flag);
  held = record;
}

template <class T> void CIEJobHistoryInterface::Own(T*& held, T* record, EOwned flag)
{
  Share(held, record, flag);
  m_nOwned |= flag;
}

void CIEJobHistoryInterface::SetCommonJHRecord(CIECommonJobHistoryRecord* record)
{
  Share(m_pCommon, record, OWN_COMMON);
}

void CIEJobHistoryInterface::SetJHUnits(CIEJobHistoryUnits* units)
{
  Share(m_pUnits, units, OWN_UNITS);
}

void CIEJobHistoryInterface::SetJHBackSight(CIEBackSightJobHistoryRecord* record)
{
  Share(m_pBackSight, record, OWN_BACKSIGHT);
}

void CIEJobHistoryInterface::SetJHOccupation(CIEStation* occupation)
{
  Share(m_pOccupation, occupation, OWN_OCCUPATION);
}

void CIEJobHistoryInterface::copyJHData(CIEJobHistoryInterface* target) const
{
  if (!target || target == this)
    return;
  // The target's virtual setters hear of each record first (a record class may watch them),
  // then the target takes the copy over.
  if (m_pCommon) {
    // The setter borrows the copy, so its bit is clear when Own runs; Own then frees nothing and
    // sets the bit.
    auto* copy = new CIECommonJobHistoryRecord(*m_pCommon);
    target->SetCommonJHRecord(copy);
    target->Own(target->m_pCommon, copy, OWN_COMMON);
  }
  if (m_pUnits) {
    auto* copy = new CIEJobHistoryUnits(*m_pUnits);
    target->SetJHUnits(copy);
    target->Own(target->m_pUnits, copy, OWN_UNITS);
  }
  if (m_pBackSight) {
    auto* copy = new CIEBackSightJobHistoryRecord(*m_pBackSight);
    target->SetJHBackSight(copy);
    target->Own(target->m_pBackSight, copy, OWN_BACKSIGHT);
  }
  if (m_pOccupation) {
    auto* copy = new CIEStation(2, CS_DEFAULT);
    *copy = *m_pOccupation;
    target->SetJHOccupation(copy);
    target->Own(target->m_pOccupation, copy, OWN_OCCUPATION);
  }
}

// ---- CIEJobHistory ----

CIEJobHistory::CIEJobHistory(CIEDataDictionary* dictionary) : m_pDictionary(dictionary) {}

CIEJobHistory::~CIEJobHistory()
{
  // Raw records go first because they point into the four lists below. The dictionary goes last,
  // since the codes LoadCodes puts into raw records are built on its descriptions.
  DeleteJHElements();
  DeleteCommonJHRecords();
  DeleteUnitsJHRecords();
  DeleteBackSightJHRecords();
  DeleteOccupationJHRecords();
  if (m_bOwnsDictionary)
    delete m_pDictionary;
}

const CIEJobHistoryInterface* CIEJobHistory::GetJHElementAt(int index) const
{
  return IEElementOrNull(m_Elements, index);
}

const CIECommonJobHistoryRecord* CIEJobHistory::GetCommonJHRecordAt(int index) const
{
  return IEElementOrNull(m_CommonRecords, index);
}

const CIEJobHistoryUnits* CIEJobHistory::GetUnitsJHRecordAt(int index) const
{
  return IEElementOrNull(m_UnitsRecords, index);
}

const CIEBackSightJobHistoryRecord* CIEJobHistory::GetBackSightJHRecordAt(int index) const
{
  return IEElementOrNull(m_BackSightRecords, index);
}

const CIEStation* CIEJobHistory::GetOccupationJHRecordAt(int index) const
{
  return IEElementOrNull(m_OccupationRecords, index);
}

void CIEJobHistory::DeleteJHElements()
{
  IEDeleteAll(m_Elements);
}

void CIEJobHistory::DeleteCommonJHRecords()
{
  // Raw records that share these keep their pointers, so delete the elements first.
  IEDeleteAll(m_CommonRecords);
  m_pCurrentCommon = nullptr;
}

void CIEJobHistory::DeleteUnitsJHRecords()
{
  IEDeleteAll(m_UnitsRecords);
  m_pCurrentUnits = nullptr;
}

void CIEJobHistory::DeleteBackSightJHRecords()
{
  IEDeleteAll(m_BackSightRecords);
  m_pCurrentBackSight = nullptr;
}

void CIEJobHistory::DeleteOccupationJHRecords()
{
  IEDeleteAll(m_OccupationRecords);
  m_pCurrentOccupation = nullptr;
}
