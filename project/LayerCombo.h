// CLayerCombo: a drop-down list of the layers of a design file (a project, a point file or a
// linework file) for the dialogs that ask for a layer, with optional special entries:
//   "<no layer>" (-1), "<all layers>" (-2), "<new layer>" (-3), "<from file>" (-4).
// Each entry keeps its layer id (the layer's index, or the negative id of a special entry) and
// its colour (the layer's, white for special entries).
#pragma once

#include "pemrin/ComboBox.h"
#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CDataExchange;
class CLN3File;
class CPointFile;
class CQJ3File;

// Flags of CLayerCombo::Initialise.
inline constexpr std::uint16_t layercombo_NoLayer = 0x01;        // offer "<no layer>" near the top
inline constexpr std::uint16_t layercombo_AllLayers = 0x02;      // offer "<all layers>" at the end
inline constexpr std::uint16_t layercombo_VisibleOnly = 0x04;    // leave hidden layers out
inline constexpr std::uint16_t layercombo_NoLayerIfEmpty = 0x08; // "<no layer>" when no layer was listed
inline constexpr std::uint16_t layercombo_NewLayer = 0x20;       // offer "<new layer>" first
inline constexpr std::uint16_t layercombo_FromFile = 0x40;       // offer "<from file>"

class CLayerCombo : public VU21ComboBox {
  DECLARE_DYNCREATE(CLayerCombo)
public:
  static constexpr std::int16_t kNoLayer = -1;
  static constexpr std::int16_t kAllLayers = -2;
  static constexpr std::int16_t kNewLayer = -3;
  static constexpr std::int16_t kFromFile = -4;

  CLayerCombo() = default;

  // Fills the list from the file's layers (a null file lists the special entries only) and
  // selects `layer` when it is listed, else the first entry ("<new layer>"'s follower when that
  // is offered).
  void Initialise(CQJ3File* file, std::uint16_t layer, std::uint16_t flags);
  void Initialise(CPointFile* file, std::uint16_t layer, std::uint16_t flags);
  void Initialise(CLN3File* file, std::uint16_t layer, std::uint16_t flags);

  // The selected entry's id as 16 bits (a special entry's negative id too); 0xFFFF when nothing
  // is selected.
  std::uint16_t GetCurLayer();
  // Makes `layer` the current layer unless it is 0xFFFF, then selects the first entry whose id
  // equals the current layer as 16 bits, else the entry at `fallback`.
  void SetCurLayer(int fallback, std::uint16_t layer);
  // The selected entry's text; empty when nothing or "<no layer>", "<all layers>" or
  // "<new layer>" is selected.
  CString GetCurSelectionValue();

  std::uint16_t CurrentLayer() const { return m_curLayer; }
  // The colour of entry i (white for special entries).
  COLORREF EntryColor(int i) const { return m_entries.at(static_cast<std::size_t>(i)).color; }
  std::int16_t EntryId(int i) const { return m_entries.at(static_cast<std::size_t>(i)).id; }

private:
  struct Entry {
    std::int16_t id;
    COLORREF color;
  };
  enum class Kind { Project, Points, Linework };
  template <class File> void Fill(File* file, Kind kind, std::uint16_t layer, std::uint16_t flags);
  void AddSpecial(std::int16_t id);
  void AddEntry(const CString& text, std::int16_t id, COLORREF color);
  // The selected entry, or null.
  const Entry* Selected();

  std::uint16_t m_curLayer = 0xFFFF;
  std::vector<Entry> m_entries;
};

// Binds the dialog's control to the combo as the control set's combo boxes are bound.
void DDX_LayerControl(CDataExchange* pDX, int nIDC, CLayerCombo& control);
