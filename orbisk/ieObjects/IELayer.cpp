/*
 * Layers hand their draw properties to a per-kind set, while the dictionary keeps layer pointers
 * in the order they were added and deletes them at its end. Lookups lend out those pointers, which
 * must not be deleted by the caller or used after the dictionary is gone.
 */
#include "orbisk/ieObjects/IELayer.h"

IIEDrawProperties* CIELayer::CreateDrawPropertiesFromString(const qelv_text::CQelvStringT<wchar_t>& kind)
{
  return CIEDrawPropertiesSet::CreateFromString(kind);
}

void CIELayer::SetDrawProperties(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties)
{
  m_DrawProperties.Set(type, properties);
}

const IIEDrawProperties* CIELayer::GetDrawProperties(IIEDrawProperties::EIEDrawType type) const
{
  return m_DrawProperties.Get(type);
}

CIEDrawDictionary::~CIEDrawDictionary()
{
  for (CIELayer* layer : m_Layers)
    delete layer;
}

void CIEDrawDictionary::AddLayer(CIELayer* layer)
{
  // The same layer must not be added twice, since the destructor deletes once per entry.
  m_Layers.Add(layer);
}

CIELayer* CIEDrawDictionary::GetLayerAt(int index)
{
  return index >= 0 && index < m_Layers.GetSize() ? m_Layers[index] : nullptr;
}

const CIELayer* CIEDrawDictionary::GetLayerAt(int index) const
{
  // Casting const away is harmless here because the other overload only reads the array.
  return const_cast<CIEDrawDictionary*>(this)->GetLayerAt(index);
}

CIELayer* CIEDrawDictionary::FindLayer(const qelv_text::CQelvStringT<wchar_t>& name)
{
  for (CIELayer* layer : m_Layers)
    if (layer && layer->GetName() == name)
      return layer;
  return nullptr;
}

const CIELayer* CIEDrawDictionary::FindLayer(const qelv_text::CQelvStringT<wchar_t>& name) const
{
  return const_cast<CIEDrawDictionary*>(this)->FindLayer(name);
}

bool CIEDrawDictionary::SetDefaultLayer(int index)
{
  // Only the range is tested, so an empty entry is accepted and GetDefaultLayer then gives null.
  if (index < 0 || index >= m_Layers.GetSize())
    return false;
  m_nDefaultLayer = index;
  return true;
}

CIELayer* CIEDrawDictionary::GetDefaultLayer() const
{
  return m_nDefaultLayer >= 0 && m_nDefaultLayer < m_Layers.GetSize() ? m_Layers[m_nDefaultLayer] : nullptr;
}
