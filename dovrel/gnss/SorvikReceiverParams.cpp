/*
 * Moves the laser-beam settings between the fields of CSorvikReceiverParams and the XMLSorvik
 * record of a machine file. Record packs the fields and Take unpacks them, so the two must stay
 * mirror images: a setting added to one needs its counterpart in the other. The constructor and
 * UpdateParametersFromXML read through Take, while BuildXML writes through Record. The two enums
 * travel as texts, converted by the static functions at the end. Speed, height offset and
 * identification are not carried by the record.
 */
#include "dovrel/gnss/SorvikReceiverParams.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLSensorRecords.h"

namespace {

// Bit positions inside the record's Flags word. Stored files depend on them, so changing a value
// would misread existing records.
constexpr WORD kFilterOn = 0x1;
constexpr WORD kGPSDownWeight = 0x2;
constexpr WORD kApplyBias = 0x4;
constexpr WORD kModifiedGGA = 0x8;

} // namespace

// Take runs unconditionally, so whatever the record holds after extraction replaces the field
// initializers of the class.
CSorvikReceiverParams::CSorvikReceiverParams(const CString& mountName, CXMLMachineFile& file)
{
  XMLSorvik record;
  file.ExtractRecord(mountName, record);
  Take(record);
}

CSorvikReceiverParams& CSorvikReceiverParams::operator=(const CSorvikReceiverParams& other)
{
  if (this == &other)
    return *this;
  m_bFilterOn = other.m_bFilterOn;
  m_bGPSDownWeight = other.m_bGPSDownWeight;
  m_bApplyBiasToRTK = other.m_bApplyBiasToRTK;
  m_bModifiedGGA = other.m_bModifiedGGA;
  m_bSynchronizeClock = other.m_bSynchronizeClock;
  m_nTransmitter = other.m_nTransmitter;
  m_nPort = other.m_nPort;
  m_nSpeed = other.m_nSpeed;
  m_nGain = other.m_nGain;
  m_dHeightOffset = other.m_dHeightOffset;
  m_strIdentification = other.m_strIdentification;
  m_nConservatism = other.m_nConservatism;
  m_fCOR = other.m_fCOR;
  m_fFilterBias = other.m_fFilterBias;
  return *this;
}

XMLSorvik CSorvikReceiverParams::Record() const
{
  XMLSorvik r;
  r.Port = static_cast<BYTE>(m_nPort);
  r.Gain = static_cast<BYTE>(m_nGain);
  // The negative choices survive the unsigned word: -1 is stored as 65535, and the cast back to
  // short in Take gives -1 again.
  r.TXCompatibility = static_cast<WORD>(m_nTransmitter);
  r.Conservatism = static_cast<WORD>(m_nConservatism);
  r.Flags = static_cast<WORD>((m_bFilterOn ? kFilterOn : 0) | (m_bGPSDownWeight ? kGPSDownWeight : 0) |
                              (m_bApplyBiasToRTK ? kApplyBias : 0) | (m_bModifiedGGA ? kModifiedGGA : 0));
  r.COR = m_fCOR;
  r.FilterBias = m_fFilterBias;
  r.HeightCompensation = HeightCompensationToString(m_eHeightCompensation);
  r.LossStrategy = LossStrategyToString(m_eLossStrategy);
  r.SearchTime = m_dSearchTime;
  r.HoldTime = m_dHoldTime;
  r.SynchronizeGPSClock = m_bSynchronizeClock;
  return r;
}

void CSorvikReceiverParams::Take(const XMLSorvik& r)
{
  m_nPort = r.Port;
  m_nGain = r.Gain;
  m_nTransmitter = static_cast<short>(r.TXCompatibility);
  m_nConservatism = r.Conservatism;
  // Each flag is tested by its own mask, so unknown bits are ignored here and dropped at the next
  // Record.
  m_bFilterOn = (r.Flags & kFilterOn) != 0;
  m_bGPSDownWeight = (r.Flags & kGPSDownWeight) != 0;
  m_bApplyBiasToRTK = (r.Flags & kApplyBias) != 0;
  m_bModifiedGGA = (r.Flags & kModifiedGGA) != 0;
  m_fCOR = r.COR;
  m_fFilterBias = r.FilterBias;
  m_eHeightCompensation = StringToHeightCompensation(r.HeightCompensation);
  m_eLossStrategy = StringToLossStrategy(r.LossStrategy);
  m_dSearchTime = r.SearchTime;
  m_dHoldTime = r.HoldTime;
  m_bSynchronizeClock = r.SynchronizeGPSClock;
}

bool CSorvikReceiverParams::BuildXML(const CString& mountName, CXMLMachineFile& file) const
{
  return file.ModifyRecord(mountName, Record());
}

// Both sides are compared as records, so only settings that the record carries can cause an
// update.
bool CSorvikReceiverParams::UpdateParametersFromXML(const CString& mountName, CXMLMachineFile& file)
{
  const XMLSorvik current = Record();
  // Starting from the current values means that anything the extraction leaves untouched compares
  // as unchanged.
  XMLSorvik stored = current;
  file.ExtractRecord(mountName, stored);
  // The two texts compare by what they stand for: an empty or unknown text reads as its default.
  stored.HeightCompensation = HeightCompensationToString(StringToHeightCompensation(stored.HeightCompensation));
  stored.LossStrategy = LossStrategyToString(StringToLossStrategy(stored.LossStrategy));
  if (stored == current)
    return false;
  Take(stored);
  return true;
}

// The default branch also catches a number outside the enum, so the stored text is one of three
// that StringToHeightCompensation can read back.
CString CSorvikReceiverParams::HeightCompensationToString(SorvikHeightCompensation value)
{
  switch (value) {
  case SorvikHeightConstant: return L"Constant";
  case SorvikHeightDisappearing: return L"Disappearing";
  default: return L"Off";
  }
}

SorvikHeightCompensation CSorvikReceiverParams::StringToHeightCompensation(const CString& text)
{
  if (text == L"Constant")
    return SorvikHeightConstant;
  if (text == L"Disappearing")
    return SorvikHeightDisappearing;
  return SorvikHeightOff;
}

CString CSorvikReceiverParams::LossStrategyToString(SorvikLossStrategy value)
{
  switch (value) {
  case SorvikLossAuto: return L"Auto";
  case SorvikLossArrange: return L"Arrange";
  default: return L"Permanent";
  }
}

// The match is exact; an empty or unrecognised text falls through to permanent, the same default
// that LossStrategyToString uses.
SorvikLossStrategy CSorvikReceiverParams::StringToLossStrategy(const CString& text)
{
  if (text == L"Auto")
    return SorvikLossAuto;
  if (text == L"Arrange")
    return SorvikLossArrange;
  return SorvikLossPermanent;
}
