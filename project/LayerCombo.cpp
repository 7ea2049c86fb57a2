/*
 * Fills a combo box with special rows and a file's layers, and translates between the selected row
 * and a layer id. The three Initialise overloads share Fill, which differs by kind of file only
 * when the file has no layers. Row i of the control belongs to m_entries[i], and every lookup
 * depends on that pairing.
 */
#include "project/LayerCombo.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/ProjectStrings.h"
#include "project/QJ3File.h"

namespace {

constexpr COLORREF kSpecialColor = 0xFFFFFF;

// String resources of the special entries.
UINT TextIdOf(std::int16_t id)
{
  switch (id) {
  case CLayerCombo::kNoLayer:
    return 20255;
  case CLayerCombo::kAllLayers:
    return 20259;
  case CLayerCombo::kNewLayer:
    return 20276;
  default:
    return 20313;
  }
}

} // namespace

IMPLEMENT_DYNCREATE(CLayerCombo, VU21ComboBox)

void CLayerCombo::AddEntry(const CString& text, std::int16_t id, COLORREF color)
{
  // An entry is kept only when the control took the text; a failed row would otherwise shift all
  // later ids. The pairing also needs AddString to append.
  if (AddString(text.GetString(), 0, 0) >= 0)
    m_entries.push_back(Entry{id, color});
}

void CLayerCombo::AddSpecial(std::int16_t id)
{
  AddEntry(ProjectString(TextIdOf(id)), id, kSpecialColor);
}

template <class File> void CLayerCombo::Fill(File* file, Kind kind, std::uint16_t layer, std::uint16_t flags)
{
  m_curLayer = layer;
  ResetContent();
  m_entries.clear();
  int fallback = 0;
  if (flags & layercombo_NewLayer) {
    AddSpecial(kNewLayer);
    // Row 0 is "<new layer>" here, so the default moves to the row after it.
    fallback = 1;
  }
  if (flags & layercombo_FromFile)
    AddSpecial(kFromFile);
  if (flags & layercombo_NoLayer)
    AddSpecial(kNoLayer);
  const std::uint16_t layers = file ? file->NumberOfLayers() : 0;
  if (!(flags & layercombo_NoLayer) && file && layers == 0) {
    if (kind == Kind::Points)
      AddSpecial(kNewLayer);
    else if (kind == Kind::Linework)
      AddSpecial(kNoLayer);
  }
  bool listed = false;
  for (std::uint16_t l = 0; l < layers; ++l) {
    if ((flags & layercombo_VisibleOnly) && !(file->LayerState(l) & 0x01))
      continue;
    AddEntry(CString(file->LayerName(l)), static_cast<std::int16_t>(l), file->LayerColor(l));
    listed = true;
  }
  if (flags & layercombo_AllLayers)
    AddSpecial(kAllLayers);
  if ((flags & layercombo_NoLayerIfEmpty) && !listed)
    AddSpecial(kNoLayer);
  // 0xFFFF keeps the current layer set at the top, so the row is searched for that one.
  SetCurLayer(fallback, 0xFFFF);
}

void CLayerCombo::Initialise(CQJ3File* file, std::uint16_t layer, std::uint16_t flags)
{
  Fill(file, Kind::Project, layer, flags);
}

void CLayerCombo::Initialise(CPointFile* file, std::uint16_t layer, std::uint16_t flags)
{
  Fill(file, Kind::Points, layer, flags);
}

void CLayerCombo::Initialise(CLN3File* file, std::uint16_t layer, std::uint16_t flags)
{
  Fill(file, Kind::Linework, layer, flags);
}

const CLayerCombo::Entry* CLayerCombo::Selected()
{
  const int i = GetCurSel();
  if (i < 0 || static_cast<std::size_t>(i) >= m_entries.size())
    return nullptr;
  return &m_entries[static_cast<std::size_t>(i)];
}

std::uint16_t CLayerCombo::GetCurLayer()
{
  const Entry* e = Selected();
  // The cast turns -3 into 0xFFFD, and -1 into 0xFFFF, the same value as for no selection.
  return e ? static_cast<std::uint16_t>(e->id) : 0xFFFF;
}

void CLayerCombo::SetCurLayer(int fallback, std::uint16_t layer)
{
  if (layer != 0xFFFF)
    m_curLayer = layer;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (static_cast<std::uint16_t>(m_entries[i].id) == m_curLayer) {
      SetCurSel(static_cast<int>(i));
      return;
    }
  SetCurSel(fallback);
}

CString CLayerCombo::GetCurSelectionValue()
{
  const Entry* e = Selected();
  // "<from file>" is not in this list, so its text is returned like a layer's name.
  if (!e || e->id == kNoLayer || e->id == kAllLayers || e->id == kNewLayer)
    return CString();
  CString text;
  GetLBText(GetCurSel(), text);
  return text;
}

void DDX_LayerControl(CDataExchange* pDX, int nIDC, CLayerCombo& control)
{
  DDX_V21ComboControl(pDX, nIDC, control);
}
