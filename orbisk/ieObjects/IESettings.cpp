#include "orbisk/ieObjects/IESettings.h"

#include "orbisk/ieObjects/IEMessageBox.h"
#include "orbisk/ieObjects/IEUtils.h"

namespace {

constexpr int kLastDataType = 16;

bool HasBit(EIEDataType type)
{
  return type >= 0 && type < 32;
}

// Replaces the held object by a copy of the source's, or by none.
template <class T> void CopyOwned(T*& held, const T* source)
{
  delete held;
  held = source ? new T(*source) : nullptr;
}

} // namespace

TIESettings::TIESettings()
    : m_pOverwriteMessageBox(nullptr), m_pUserASCIISettings(nullptr), m_pCodeStyle(nullptr),
      m_pDXFImportOptions(nullptr)
{
  reset();
}

TIESettings::TIESettings(const TIESettings& other) : TIESettings()
{
  clone(other);
}

TIESettings& TIESettings::operator=(const TIESettings& other)
{
  if (this != &other)
    clone(other);
  return *this;
}

TIESettings::~TIESettings()
{
  delete m_pOverwriteMessageBox;
  delete m_pUserASCIISettings;
  delete m_pCodeStyle;
  delete m_pDXFImportOptions;
}

void TIESettings::AddDataType(EIEDataType type)
{
  if (HasBit(type))
    m_dwDataTypes |= IEUtils::ConvertToFlag(static_cast<DWORD>(type));
}

void TIESettings::RemoveDataType(EIEDataType type)
{
  if (HasBit(type))
    m_dwDataTypes &= ~IEUtils::ConvertToFlag(static_cast<DWORD>(type));
}

bool TIESettings::HasDataType(EIEDataType type) const
{
  return HasBit(type) && (m_dwDataTypes & IEUtils::ConvertToFlag(static_cast<DWORD>(type))) != 0;
}

bool TIESettings::HasOnlyThisDataType(EIEDataType type) const
{
  int held = 0;
  for (int t = 0; t <= kLastDataType; ++t)
    if (HasDataType(static_cast<EIEDataType>(t)))
      ++held;
  return held == 1 && type >= 0 && type <= kLastDataType && HasDataType(type);
}

void TIESettings::reset()
{
  m_dwDataTypes = 0;
  m_bOneFile = true;
  m_eDistUnits = DIST_NOT_SET;
  m_eAngleUnits = ANGLE_NOT_SET;
  m_nPluginValue = 1;
  for (int& value : m_nPluginValues)
    value = -1;
  m_bPluginFlag1 = true;
  m_bPluginFlag2 = true;
  m_bPluginFlag3 = false;
  for (bool& flag : m_bPluginFlags)
    flag = false;
  m_hNotifyWnd = nullptr;
  CopyOwned<CIEMessageBox>(m_pOverwriteMessageBox, nullptr);
  CopyOwned<TUserASCIISettingsData>(m_pUserASCIISettings, nullptr);
  CopyOwned<TIECodeStyle>(m_pCodeStyle, nullptr);
  CopyOwned<TIEDXFImportOptions>(m_pDXFImportOptions, nullptr);
}

void TIESettings::clone(const TIESettings& other)
{
  m_dwDataTypes = other.m_dwDataTypes;
  m_bOneFile = other.m_bOneFile;
  m_eDistUnits = other.m_eDistUnits;
  m_eAngleUnits = other.m_eAngleUnits;
  m_nPluginValue = other.m_nPluginValue;
  for (int i = 0; i < 3; ++i)
    m_nPluginValues[i] = other.m_nPluginValues[i];
  m_bPluginFlag1 = other.m_bPluginFlag1;
  m_bPluginFlag2 = other.m_bPluginFlag2;
  m_bPluginFlag3 = other.m_bPluginFlag3;
  for (int i = 0; i < 4; ++i)
    m_bPluginFlags[i] = other.m_bPluginFlags[i];
  m_hNotifyWnd = other.m_hNotifyWnd;
  CopyOwned(m_pOverwriteMessageBox, other.m_pOverwriteMessageBox);
  CopyOwned(m_pUserASCIISettings, other.m_pUserASCIISettings);
  CopyOwned(m_pCodeStyle, other.m_pCodeStyle);
  CopyOwned(m_pDXFImportOptions, other.m_pDXFImportOptions);
}
