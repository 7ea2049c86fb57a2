// Named layers, each with the default appearance of its points, lines and areas, and the draw
// dictionary that owns the layers of one interchange data object.
#pragma once

#include "orbisk/ieObjects/IEDrawProperties.h"
#include "platform/brastel/QelvArray.h"

class CIELayer : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIELayer() = default;
  CIELayer(const CIELayer&) = delete;
  CIELayer& operator=(const CIELayer&) = delete;
  ~CIELayer() override = default;

  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_sName = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_sName; }

  // "Point", "Line" or "Area" (exact case): a new empty object of that kind; else null.
  static IIEDrawProperties* CreateDrawPropertiesFromString(const qelv_text::CQelvStringT<wchar_t>& kind);
  // Kinds 0 to 2: destroys what was held (unless it is the same object) and takes the new
  // properties, null allowed. Any other kind changes nothing; the properties stay the caller's.
  void SetDrawProperties(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties);
  const IIEDrawProperties* GetDrawProperties(IIEDrawProperties::EIEDrawType type) const;

  void SetActiveStatus(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }
  void SetPlotStatus(bool plot) { m_bPlot = plot; }
  bool IsPlot() const { return m_bPlot; }
  void SetNotes(const qelv_text::CQelvStringT<wchar_t>& notes) { m_sNotes = notes; }
  const qelv_text::CQelvStringT<wchar_t>& GetNotes() const { return m_sNotes; }

private:
  bool m_bActive = true;
  bool m_bPlot = true;
  CIEDrawPropertiesSet m_DrawProperties;
  qelv_text::CQelvStringT<wchar_t> m_sNotes;
  qelv_text::CQelvStringT<wchar_t> m_sName;
};

class CIEDrawDictionary {
public:
  IE_DECLARE_ALLOCATION
  CIEDrawDictionary() = default;
  CIEDrawDictionary(const CIEDrawDictionary&) = delete;
  CIEDrawDictionary& operator=(const CIEDrawDictionary&) = delete;
  // Destroys every layer in index order.
  virtual ~CIEDrawDictionary();

  // Appends and takes ownership; names are not checked. A null layer is kept as an empty entry
  // that the other operations pass over.
  void AddLayer(CIELayer* layer);
  int GetNumberOfLayers() const { return m_Layers.GetSize(); }
  // Null outside the layers.
  CIELayer* GetLayerAt(int index);
  const CIELayer* GetLayerAt(int index) const;
  // The first layer of that name (exact case), null when none.
  CIELayer* FindLayer(const qelv_text::CQelvStringT<wchar_t>& name);
  const CIELayer* FindLayer(const qelv_text::CQelvStringT<wchar_t>& name) const;
  // False, changing nothing, when the index is not one of a layer.
  bool SetDefaultLayer(int index);
  // Null when none is set or its index is no longer one of a layer.
  CIELayer* GetDefaultLayer() const;

private:
  qelv_templ::CQelvArray<CIELayer*> m_Layers;
  int m_nDefaultLayer = -1;
};
