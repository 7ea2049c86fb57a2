#include "orbisk/ieObjects/IETSRawData.h"

#include "orbisk/ieObjects/IEOwnedPointer.h"

namespace {
bool IsValueIndex(int index)
{
  return index >= 0 && index < 3;
}
} // namespace

// ---- CIETSRawData ----

void CIETSRawData::SetTSRawData(EIERawDataValues index, double value)
{
  if (IsValueIndex(index))
    m_dValues[index] = value;
}

double CIETSRawData::GetTSRawData(EIERawDataValues index) const
{
  return IsValueIndex(index) ? m_dValues[index] : -1.0;
}

// ---- IIETSRawDataInterface ----

IIETSRawDataInterface::IIETSRawDataInterface(const IIETSRawDataInterface& other)
    : IIERawDataInterface(other), m_dTargetHeight(other.m_dTargetHeight),
      m_pData(IECopyOrNull(other.m_pData)), m_pAveraged(IECopyOrNull(other.m_pAveraged)),
      m_eNameSource(other.m_eNameSource), m_Time(other.m_Time), m_sName(other.m_sName)
{
}

IIETSRawDataInterface& IIETSRawDataInterface::operator=(const IIETSRawDataInterface& other)
{
  if (this != &other) {
    m_dTargetHeight = other.m_dTargetHeight;
    IECopyIntoOwned(m_pData, other.m_pData);
    IECopyIntoOwned(m_pAveraged, other.m_pAveraged);
    m_eNameSource = other.m_eNameSource;
    m_Time = other.m_Time;
    m_sName = other.m_sName;
  }
  return *this;
}

IIETSRawDataInterface::~IIETSRawDataInterface()
{
  delete m_pData;
  delete m_pAveraged;
}

void IIETSRawDataInterface::SetTSRawData(const CIETSRawData* data)
{
  IECopyIntoOwned(m_pData, data);
}

void IIETSRawDataInterface::SetAveragedTSRawData(const CIETSRawData* data)
{
  IECopyIntoOwned(m_pAveraged, data);
}

void IIETSRawDataInterface::CopyData(IIETSRawDataInterface* target) const
{
  if (!target || target == this)
    return;
  target->SetTargetHeight(m_dTargetHeight);
  target->SetTSRawData(m_pData);
  target->SetAveragedTSRawData(m_pAveraged);
  target->SetNameSource(m_eNameSource);
  target->SetTime(m_Time);
  target->SetName(m_sName);
}

// ---- CIETSRawDataSightInterface ----

CIETSRawDataSightInterface::CIETSRawDataSightInterface(const CIETSRawDataSightInterface& other)
    : IIETSRawDataInterface(other), IIEStateInterface(other), m_sNote(other.m_sNote),
      m_eState(other.m_eState), m_pXYZ(IECopyOrNull(other.m_pXYZ))
{
}

CIETSRawDataSightInterface& CIETSRawDataSightInterface::operator=(const CIETSRawDataSightInterface& other)
{
  if (this != &other) {
    IIETSRawDataInterface::operator=(other);
    m_sNote = other.m_sNote;
    m_eState = other.m_eState;
    IECopyIntoOwned(m_pXYZ, other.m_pXYZ);
  }
  return *this;
}

CIETSRawDataSightInterface::~CIETSRawDataSightInterface()
{
  delete m_pXYZ;
}

void CIETSRawDataSightInterface::SetXYZ(const CIETSRawData* data)
{
  IECopyIntoOwned(m_pXYZ, data);
}

void CIETSRawDataSightInterface::SetXYZ(double x, double y, double z)
{
  if (!m_pXYZ)
    m_pXYZ = new CIETSRawData(CIETSRawData::e_HVS);
  m_pXYZ->SetTSRawData(CIETSRawData::RAW_VALUE_0, x);
  m_pXYZ->SetTSRawData(CIETSRawData::RAW_VALUE_1, y);
  m_pXYZ->SetTSRawData(CIETSRawData::RAW_VALUE_2, z);
}

void CIETSRawDataSightInterface::copyCommonData(CIETSRawDataSightInterface* target) const
{
  if (!target || target == this)
    return;
  CopyData(target);
  target->SetNote(m_sNote);
  target->SetStateType(m_eState);
  target->SetXYZ(m_pXYZ);
}

// ---- backsights ----

void CIETSRawBackSightBase::copyCommonData(CIETSRawDataSightInterface* target) const
{
  CIETSRawDataSightInterface::copyCommonData(target);
  if (auto* backsight = dynamic_cast<CIETSRawBackSightBase*>(target))
    backsight->m_pBSPoint = m_pBSPoint;
}

IIETSRawDataInterface* CIETSRawBKB::clone() const
{
  auto* copy = new CIETSRawBKB;
  copySightData(copy);
  return copy;
}

IIETSRawDataInterface* CIETSRawBS::clone() const
{
  auto* copy = new CIETSRawBS;
  copySightData(copy);
  return copy;
}

// ---- CIETSRawFS ----

CIETSRawFS::CIETSRawFS(EMeasType measType, EIEJobHistoryDataType jhType)
    : CIETSRawDataSightInterface(STATE_1), CIEJobHistoryInterface(jhType), m_eMeasType(measType)
{
}

CIETSRawFS::~CIETSRawFS()
{
  delete m_pSecond;
  delete m_pResultCoords;
}

IIETSRawDataInterface* CIETSRawFS::clone() const
{
  auto* copy = new CIETSRawFS(m_eMeasType);
  copyCommonData(copy);
  return copy;
}

void CIETSRawFS::SetSecondData(const CIETSRawData* data)
{
  IECopyIntoOwned(m_pSecond, data);
}

void CIETSRawFS::SetResultCoords(CIEPosition3D* coords)
{
  IEReplaceOwned(m_pResultCoords, coords);
}

void CIETSRawFS::copyCommonData(CIETSRawDataSightInterface* target) const
{
  CIETSRawDataSightInterface::copyCommonData(target);
  auto* foresight = dynamic_cast<CIETSRawFS*>(target);
  if (!foresight || foresight == this)
    return;
  copyCodesData(foresight);
  copyJHData(foresight);
  foresight->SetSecondData(m_pSecond);
  foresight->SetResultCoords(IECopyOrNull(m_pResultCoords));
}

// ---- CIETSRawSS ----

IIETSRawDataInterface* CIETSRawSS::clone() const
{
  auto* copy = new CIETSRawSS(GetMeasType());
  copyCommonData(copy);
  return copy;
}

qelv_templ::CQelvArray<CIETSRawSS::Text>* CIETSRawSS::Images(EImageType type)
{
  return type == IMAGE_0 || type == IMAGE_1 ? &m_Images[type] : nullptr;
}

const qelv_templ::CQelvArray<CIETSRawSS::Text>* CIETSRawSS::Images(EImageType type) const
{
  return type == IMAGE_0 || type == IMAGE_1 ? &m_Images[type] : nullptr;
}

void CIETSRawSS::AddImage(EImageType type, Text& name)
{
  if (auto* images = Images(type))
    images->Add(name);
}

int CIETSRawSS::GetNumberOfImages(EImageType type) const
{
  const auto* images = Images(type);
  return images ? images->GetSize() : 0;
}

CIETSRawSS::Text CIETSRawSS::GetImageAt(EImageType type, int index) const
{
  const auto* images = Images(type);
  return images && index >= 0 && index < images->GetSize() ? (*images)[index] : Text();
}

void CIETSRawSS::RemoveAllImages(EImageType type)
{
  if (auto* images = Images(type))
    images->RemoveAll();
}

// ---- CIETSRawMLM ----

IIETSRawDataInterface* CIETSRawMLM::clone() const
{
  auto* copy = new CIETSRawMLM;
  CopyData(copy);
  return copy;
}

// ---- CIETSRawResShot ----

CIETSRawResShot::CIETSRawResShot(const CIETSRawResShot& other)
    : IIETSRawDataInterface(other), m_pResiduals(IECopyOrNull(other.m_pResiduals)),
      m_pCoords(IECopyOrNull(other.m_pCoords)), m_eUsed(other.m_eUsed)
{
}

CIETSRawResShot& CIETSRawResShot::operator=(const CIETSRawResShot& other)
{
  if (this != &other) {
    IIETSRawDataInterface::operator=(other);
    IECopyIntoOwned(m_pResiduals, other.m_pResiduals);
    IECopyIntoOwned(m_pCoords, other.m_pCoords);
    m_eUsed = other.m_eUsed;
  }
  return *this;
}

CIETSRawResShot::~CIETSRawResShot()
{
  delete m_pResiduals;
  delete m_pCoords;
}

void CIETSRawResShot::SetTSRawDataResidials(CIETSRawData* residuals)
{
  IEReplaceOwned(m_pResiduals, residuals);
}

void CIETSRawResShot::SetCoords(CIEPosition3D* coords)
{
  IEReplaceOwned(m_pCoords, coords);
}

// ---- CIETSRawResection ----

namespace {
void CloneShots(const qelv_templ::CQelvArray<CIETSRawResShot*>& from,
                qelv_templ::CQelvArray<CIETSRawResShot*>& to)
{
  for (const CIETSRawResShot* shot : from)
    to.Add(static_cast<CIETSRawResShot*>(shot->clone()));
}
} // namespace

CIETSRawResection::CIETSRawResection(const CIETSRawResection& other)
    : IIENameInterface(other), m_sName(other.m_sName)
{
  CloneShots(other.m_Shots, m_Shots);
}

CIETSRawResection& CIETSRawResection::operator=(const CIETSRawResection& other)
{
  if (this != &other) {
    m_sName = other.m_sName;
    IEDeleteAll(m_Shots);
    CloneShots(other.m_Shots, m_Shots);
  }
  return *this;
}

CIETSRawResection::~CIETSRawResection()
{
  IEDeleteAll(m_Shots);
}

void CIETSRawResection::AddTSResShot(CIETSRawResShot* shot)
{
  if (shot)
    m_Shots.Add(shot);
}

CIETSRawResShot* CIETSRawResection::GetTSResShotAt(int index)
{
  return IEElementInRange(m_Shots, index);
}

const CIETSRawResShot* CIETSRawResection::GetTSResShotAt(int index) const
{
  return IEElementInRange(m_Shots, index);
}

// ---- CIETSRawStn ----

CIETSRawStn::~CIETSRawStn()
{
  IEDeleteAll(m_Resections);
  delete m_pAdditional;
}

IIETSRawDataInterface* CIETSRawStn::clone() const
{
  auto* copy = new CIETSRawStn;
  CopyData(copy);
  copyJHData(copy);
  copyCodesData(copy);
  copy->SetNote(m_sNote);
  for (const CIETSRawResection* resection : m_Resections)
    copy->AddTSRawResection(new CIETSRawResection(*resection));
  copy->SetAdditionalResectionData(IECopyOrNull(m_pAdditional));
  return copy;
}

void CIETSRawStn::AddTSRawResection(CIETSRawResection* resection)
{
  if (resection)
    m_Resections.Add(resection);
}

const CIETSRawResection* CIETSRawStn::GetTSRawResectionAt(int index) const
{
  return IEElementInRange(m_Resections, index);
}

const CIETSRawResection* CIETSRawStn::FindTSRawResection(const Text& name) const
{
  for (const CIETSRawResection* resection : m_Resections)
    if (resection->GetName() == name)
      return resection;
  return nullptr;
}

void CIETSRawStn::SetAdditionalResectionData(CIEAdditionalResectionData* data)
{
  IEReplaceOwned(m_pAdditional, data);
}

// ---- CIETSRawStakeout ----

IIETSRawDataInterface* CIETSRawStakeout::clone() const
{
  auto* copy = new CIETSRawStakeout;
  CopyData(copy);
  copyJHData(copy);
  for (int slot = STATION_DESIGN; slot <= STATION_LINE; ++slot)
    copy->m_Stations[slot] = m_Stations[slot];
  return copy;
}

void CIETSRawStakeout::SetStation(EStationType type, const CIEStation& station)
{
  if (type >= STATION_DESIGN && type <= STATION_LINE)
    m_Stations[type] = station;
}

const CIEStation& CIETSRawStakeout::GetStation(EStationType type) const
{
  return m_Stations[type >= STATION_DESIGN && type <= STATION_LINE ? type : STATION_DESIGN];
}

// ---- CIETSSettingInformation ----

void CIETSSettingInformation::SetCoords(ESIPointType type, const CIEStation& station)
{
  if (type >= SI_POINT_0 && type <= SI_POINT_2)
    m_Stations[type] = station;
}

void CIETSSettingInformation::SetCoords(ESIPointType type, const Text& name, double x, double y, double z)
{
  if (type < SI_POINT_0 || type > SI_POINT_2)
    return;
  CIEStation& station = m_Stations[type];
  station.SetName(name);
  station.x = x;
  station.y = y;
  station.z = z;
}

const CIEStation& CIETSSettingInformation::GetCoords(ESIPointType type) const
{
  return m_Stations[type >= SI_POINT_0 && type <= SI_POINT_2 ? type : SI_POINT_0];
}
