// The in-box's model: the received project files in the data folder's "Inbox", one entry each
// with what its header tells (who sent it, when, its description and counts, the names of its
// layers and surfaces), the cell texts of the in-box list, which buttons an entry allows and what
// each merge takes into the open project.
//
// Files come from other site clients: they are read only through the design file's header and
// info readers, and an in-box lists at most kMaxInboxEntries of them.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CQJ3File;
namespace jp_Calvoro {
class CStdTransform;
}

constexpr std::size_t kMaxInboxEntries = 2000;

struct InboxEntry {
  // The file's full path: kept for a file whose header does not read too, so that Delete can
  // remove it; `readable` says whether the header was read.
  CString path;
  bool readable = false;
  CString internalName;
  CString from;
  int64_t received = 0; // creation time, milliseconds since 1970 UTC
  CString description;
  uint16_t layerCount = 0;
  uint32_t pointCount = 0;
  uint32_t lineCount = 0;
  uint16_t tinCount = 0, alignmentCount = 0, gridCount = 0, planeCount = 0, controlPointCount = 0;
  std::vector<CString> layerNames;
  std::vector<CString> surfaceNames;
  int16_t selectedLayer = -2; // -2: all layers
  int16_t selectedSurface = 0;
};

// The list's columns: From, Received, Description, Layer, Points, Lines, Surfaces.
enum InboxColumn { kInboxFrom, kInboxReceived, kInboxDescription, kInboxLayer, kInboxPoints, kInboxLines, kInboxSurfaces };

// The entry of one file (its header, counts, layer and surface names).
InboxEntry ReadInboxEntry(const CString& path);
// Every "*.QJ3" of the folder, in file-search order (at most kMaxInboxEntries).
std::vector<InboxEntry> LoadInboxEntries(const CString& inboxFolder);

// The cell text of a column, and its sort text ("%lld" of the time for Received).
CString InboxCellText(const InboxEntry& entry, int column);
CString InboxSortText(const InboxEntry& entry, int column);
// Sort texts compared as the column wants: 64-bit numbers, integers or ordinal text.
int CompareInboxSortTexts(int column, const CString& a, const CString& b);

// Which buttons the selected entry (null: none) allows.
struct InboxButtons {
  bool open = false, saveAs = false, remove = false;
  bool importAll = false, pointsOnly = false, linesOnly = false, surfaceOnly = false, controlOnly = false;
};
// `controlInUse`: the entry's control information holds a transformation with a point or a
// projection in use (see ControlInformationInUse).
InboxButtons InboxButtonRules(const InboxEntry* selected, bool hasEntries, bool hasDocument, bool controlInUse);
bool ControlInformationInUse(const InboxEntry& entry);

// A transformation is in use with at least one point or a projection.
bool TransformationInUse(jp_Calvoro::CStdTransform& transformation);

// The merges of the in-box into the open project.
enum class InboxMerge { All, PointsOnly, LinesOnly, SurfaceOnly, ControlOnly };
constexpr uint32_t kInboxImportAllWithControl = 0x61003F;
constexpr uint32_t kInboxImportAllWithoutControl = 0x61003E;
constexpr uint32_t kInboxImportControl = 0x610019;
// The import flags of "Import all data": with control data when the preview's transformation is
// in use.
uint32_t InboxImportAllFlags(CQJ3File& preview);
// The question asked before a merge.
CString InboxMergeQuestion(InboxMerge merge);
// Takes the preview's data into the project, the points' cuts worked out again after;
// `selectedLayer` -2 stands for all layers.
void MergeInboxPreview(InboxMerge merge, CQJ3File& preview, CQJ3File& project, int16_t selectedLayer);
