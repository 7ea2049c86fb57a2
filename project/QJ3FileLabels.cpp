// Text labels (with their stroke outlines and each layer's label index) and regions.
#include "project/QJ3File.h"

#include "project/QJ3FileInternal.h"
#include "tessam/GeoQuadTree.h"
#include "zentha/Allocators.h"
#include "zentha/Conversions.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

using namespace qjfile_detail;

namespace {

constexpr std::size_t kLabelChars = 64;
constexpr std::size_t kLabelGrowth = 100;

} // namespace

std::uint16_t CQJ3File::AddLabel(const wchar_t* text, std::uint16_t layer, const geo_nee& position, double height,
                                 double rotation, std::uint16_t flags, std::uint8_t colorIndex)
{
  Lock lock(*this);
  qjfile_Layer& l = *m_layers[layer];
  if (l.labels.size() >= qjfile_MaxRecords16)
    return qjfile_None16;
  qjfile_Label label;
  const std::size_t chars = text ? std::min(std::wcslen(text), kLabelChars) : 0;
  label.text = static_cast<wchar_t*>(qelv_lib::tlSharedMemoryHeap::Alloc((chars + 1) * sizeof(wchar_t)));
  if (!label.text)
    throw std::bad_alloc();
  CopyField(label.text, chars, text);
  const CTextLabelSegments strokes(label.text, position, height, rotation);
  if (strokes.SegmentCount() > 0) {
    const auto count = static_cast<std::size_t>(std::min<std::int32_t>(strokes.SegmentCount(), 0xFFFF));
    label.segments =
        static_cast<textlabel_Segment*>(qelv_lib::tlSharedMemoryHeap::Alloc(count * sizeof(textlabel_Segment)));
    if (!label.segments)
      throw std::bad_alloc();
    std::memcpy(label.segments, strokes.Segments(), count * sizeof(textlabel_Segment));
    label.segmentCount = static_cast<std::uint16_t>(count);
  }
  label.rotation = static_cast<float>(rotation);
  label.height = static_cast<float>(height);
  label.anchor = position;
  label.clip = geo_clip{0, 0, 0};
  label.inView.Set(255);
  label.flags = flags;
  label.colorIndex = colorIndex;
  if (l.labels.size() % kLabelGrowth == 0)
    l.labels.reserve(l.labels.size() + kLabelGrowth);
  l.labels.push_back(std::move(label));
  if (!l.labelIndex)
    l.labelIndex = MakeLabelIndex(l);
  const auto index = static_cast<std::uint32_t>(l.labels.size() - 1);
  l.labelIndex->AddPoints(index, 1);
  m_modified = 1;
  return static_cast<std::uint16_t>(index);
}

std::uint16_t CQJ3File::NumberOfLabels(std::uint16_t layer) const
{
  std::size_t n = 0;
  for (std::size_t i = 0; i < m_layers.size(); ++i)
    if (layer == qjfile_AllLayers || i == layer)
      n += m_layers[i]->labels.size();
  return static_cast<std::uint16_t>(n);
}

void CQJ3File::DeleteLabel(std::uint16_t layer, std::uint16_t label)
{
  if (layer >= m_layers.size() || label >= m_layers[layer]->labels.size())
    return;
  Lock lock(*this);
  Lb(layer, label).flags |= qjfile_LbDeleted;
  m_modified = 1;
}

void CQJ3File::SelectLabel(std::uint16_t layer, std::uint16_t label)
{
  Lock lock(*this); // the plan window reads the flags while it draws
  qjfile_Label& l = Lb(layer, label);
  if (l.flags & qjfile_LbSelected)
    return;
  l.flags |= qjfile_LbSelected;
  m_selection.labelLayers.Add(layer);
  m_selection.labels.Add(label);
}

void CQJ3File::DeleteSelectedLabels()
{
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.labels.GetSize(); ++i) {
    const std::uint16_t l = m_selection.labelLayers[i], k = m_selection.labels[i];
    if (l >= m_layers.size() || k >= m_layers[l]->labels.size())
      continue;
    qjfile_Label& label = Lb(l, k);
    label.flags = static_cast<std::uint16_t>((label.flags & ~qjfile_LbSelected) | qjfile_LbDeleted);
  }
  m_selection.clearlabels(qjfile_AllLayers);
  m_modified = 1;
}

void CQJ3File::DeleteLabels(std::uint16_t layer, bool purge)
{
  Lock lock(*this);
  if (layer == qjfile_AllLayers) {
    for (std::uint16_t i = 0; i < m_layers.size(); ++i)
      DeleteLabels(i, purge);
    return;
  }
  if (layer >= m_layers.size())
    return;
  qjfile_Layer& l = *m_layers[layer];
  if (purge) {
    l.labels.clear();
    if (l.labelIndex) {
      l.labelIndex.reset();
      if (m_labelSelection)
        m_labelSelection->m_valid = false;
    }
  } else {
    for (qjfile_Label& label : l.labels)
      label.flags |= qjfile_LbDeleted;
  }
  m_modified = 1;
}

void CQJ3File::PurgeDeletedLabels()
{
  Lock lock(*this);
  for (auto& layer : m_layers) {
    auto& labels = layer->labels;
    labels.erase(std::remove_if(labels.begin(), labels.end(),
                                [](const qjfile_Label& l) { return (l.flags & qjfile_LbDeleted) != 0; }),
                 labels.end());
    layer->labelIndex = MakeLabelIndex(*layer);
    if (!labels.empty())
      layer->labelIndex->AddPoints(0, static_cast<std::uint32_t>(labels.size()));
  }
  m_modified = 1;
}

void CQJ3File::ChangeLayerSelectedLabels(std::uint16_t layer, CProgressCtrl*)
{
  if (layer >= m_layers.size())
    return;
  Lock lock(*this);
  for (INT_PTR i = 0; i < m_selection.labels.GetSize(); ++i) {
    const std::uint16_t from = m_selection.labelLayers[i], k = m_selection.labels[i];
    if (from == layer || from >= m_layers.size() || k >= m_layers[from]->labels.size())
      continue;
    Lb(from, k).flags &= static_cast<std::uint16_t>(~qjfile_LbSelected);
    const qjfile_Label source = Lb(from, k);
    AddLabel(source.Text(), layer, source.anchor, source.height, source.rotation, source.flags, source.colorIndex);
    Lb(from, k).flags |= qjfile_LbDeleted;
  }
  PurgeDeletedLabels();
  // The moved labels leave the selection; those that were already on the layer stay selected,
  // listed at their numbers after the purge.
  m_selection.clearlabels(qjfile_AllLayers);
  for (std::uint16_t l = 0; l < m_layers.size(); ++l)
    for (std::size_t k = 0; k < m_layers[l]->labels.size(); ++k)
      if (m_layers[l]->labels[k].flags & qjfile_LbSelected) {
        m_selection.labelLayers.Add(l);
        m_selection.labels.Add(static_cast<std::uint16_t>(k));
      }
  m_modified = 1;
}

// --- Regions ---

// Region ids are drawn until they are neither 0 (which reads back as "assign one") nor taken.
std::uint16_t CQJ3File::DrawUnusedRegionId() const
{
  return UnusedId(0, m_regions.size(), [this](std::uint16_t id) {
    return std::any_of(m_regions.begin(), m_regions.end(), [id](const CQJ3Region& r) { return r.id == id; });
  });
}

std::uint16_t CQJ3File::AddRegion(const wchar_t* name, std::uint16_t layer, std::uint32_t pline, std::uint8_t,
                                  std::uint16_t regionLayer, std::uint32_t flags, std::uint64_t time)
{
  if (layer >= m_layers.size() || pline >= m_layers[layer]->plines.size() ||
      !(m_layers[layer]->plines[pline].flags & qjfile_PLClosed))
    return qjfile_None16;
  Lock lock(*this);
  CQJ3Region region;
  region.name = name ? name : L"";
  region.id = DrawUnusedRegionId();
  region.creationTime = time ? time : NowJava();
  region.layer = regionLayer;
  region.flags = flags;
  region.vertices = m_layers[layer]->plines[pline].vertices;
  m_regions.push_back(std::move(region));
  m_modified = 1;
  return static_cast<std::uint16_t>(m_regions.size());
}
