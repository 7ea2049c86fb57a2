// A road of an outside format: it links the parts it is made of (kept and owned by the
// alignment-parts dictionary) and carries its start station, length and station interval plus
// two lists of point records. An alignment belongs to a dataset and is not copied.
#pragma once

#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

// A point record of an alignment. Only outside parser plug-ins fill these; the system reads none
// of the values, which default to 999999.9 for values 1, 2, 3, 5 and 6 and 0 for values 4, 7
// and 8 (values[0] is value 1).
struct TAlignPtInfo {
  IE_DECLARE_ALLOCATION
  double values[8];
  qelv_text::CQelvStringT<wchar_t> texts[2];

  TAlignPtInfo() { InitStructMembers(); }
  TAlignPtInfo(const TAlignPtInfo&) = default;
  TAlignPtInfo& operator=(const TAlignPtInfo&) = default;
  // Restores the initial values and empties both texts.
  void InitStructMembers();
};

class CIEAlignment : public IIEObjInterface, public IIEStateInterface, public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIEAlignment() = default;
  CIEAlignment(const CIEAlignment&) = delete;
  CIEAlignment& operator=(const CIEAlignment&) = delete;
  // Releases its lists; the linked parts stay the dictionary's.
  ~CIEAlignment() override = default;

  EIEObjectsType GetType() const override { return IE_ALIGNMENT; }
  virtual void SetStaStart(double station) { m_staStart = station; }
  virtual double GetStaStart() const { return m_staStart; }
  virtual void SetLength(double length) { m_length = length; }
  virtual double GetLength() const { return m_length; }
  void SetStateType(ECurrentState state) override { m_state = state; }
  ECurrentState GetStateType() const override { return m_state; }
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }

  // Links a part: the first part of each kind becomes the alignment's part of that kind, and
  // every part is appended to the list of parts. Null is traced and changes nothing.
  void SetAlignmentPart(IIEAlignmentPart* part);
  // The part of that kind; null when none is linked or the kind is outside the three.
  IIEAlignmentPart* GetAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type) const;
  // Whether that very part is linked.
  bool IsAlignPartIncluded(const IIEAlignmentPart* part) const;
  // Whether a part of that kind and name is linked.
  bool IsAlignPartIncluded(IIEAlignmentPart::EIEAlignmentPartType type,
                           const qelv_text::CQelvStringT<wchar_t>& name) const;

  // Stores an interval greater than 0 and answers true; anything else (0, negative, not a
  // number) is refused.
  bool SetStnInterval(double interval);
  // Writes the interval when one is set.
  bool GetStnInterval(double& interval) const;

  // Appends a copy to the MC point records when `mc`, else to the point records.
  void AddAlignPtsInfo(TAlignPtInfo info, bool mc);
  // Copy the record at that index; false, with `info` untouched, outside the list.
  bool GetAlignPtsInfoAt(int index, TAlignPtInfo& info) const;
  bool GetMCAlignPtsInfoAt(int index, TAlignPtInfo& info) const;
  int GetNumOfPtsRecords() const { return m_ptsInfo.GetSize(); }
  int GetNumOfMCPtsRecords() const { return m_mcPtsInfo.GetSize(); }

private:
  IIEAlignmentPart* m_partsByType[IIEAlignmentPart::kPartTypes] = {};
  double m_staStart = 0.0;
  double m_length = 0.0;
  double m_stnInterval = 0.0;
  qelv_text::CQelvStringT<wchar_t> m_name;
  ECurrentState m_state = STATE_0;
  qelv_templ::CQelvArray<IIEAlignmentPart*> m_parts;
  qelv_templ::CQelvArray<TAlignPtInfo> m_ptsInfo;
  qelv_templ::CQelvArray<TAlignPtInfo> m_mcPtsInfo;
};
