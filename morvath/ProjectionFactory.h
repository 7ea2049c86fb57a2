// Process-wide access to the coordinate-system catalogue: existence and list queries for the
// coordinate-system dialogs, the projection tree, user datums and projections, and the snake-grid
// data file of the "SnakeGrid" projection.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"

#include <vector>

class CTreeCtrl;
struct TREEITEM_;
using HTREEITEM = TREEITEM_*;

namespace jp_Calvoro {

// Natural order of two texts: digit runs compare by their value ("P2" before "P10"), a digit run
// before any other character, the rest code unit by code unit. A null text comes first.
int NaturalCompare(const wchar_t* a, const wchar_t* b);

// One node of the projection tree, in insertion order; parent is the index of the parent node in
// the same list (-1 for a region node), data the record index or -1 for a grouping node.
struct ProjectionTreeItem {
  int parent;
  CString text;
  int data;
};

class ProjectionFactory {
public:
  explicit ProjectionFactory(const CString& path);
  ProjectionFactory(const ProjectionFactory& other);
  ProjectionFactory& operator=(const ProjectionFactory& other);
  ~ProjectionFactory();

  // The catalogue folder is path, or the executable folder's "CoordSys" when path is empty. A new
  // folder set on a live factory reloads the catalogue from it. Returns 1.
  int SetXmlPath(const wchar_t* path);
  const wchar_t* GetXmlPath() const { return m_xmlPath.GetString(); }

  void SetSnakeGridDataFile(const CString& path);
  CString GetSnakeGridDataFile() const { return m_snakeGridPath; }

  int DoesProjectionExist(const CString& name) const;
  int IsUserProjection(const CString& name) const;
  int DoesDatumExist(const CString& name) const;
  int IsUserDatum(const CString& name) const;

  // List forms of the catalogue queries.
  int GetDatumList(std::vector<CString>* names, std::vector<CString>* ellipsoids) const;
  int GetEllipsoidList(std::vector<CString>* names) const;
  void GetAvailableDatumsPerProjection(const wchar_t* projection, std::vector<CString>* datums,
                                       std::vector<CString>* ellipsoids) const;
  int GetDatumList(CStringArray* names, CStringArray* ellipsoids) const;
  int GetEllipsoidList(CStringArray* names) const;
  void GetAvailableDatumsPerProjection(const wchar_t* projection, CStringArray* datums,
                                       CStringArray* ellipsoids) const;

  // shifts (m), rotations (arc-seconds), scale a factor (1 for none; the catalogue keeps it in
  // parts per million); text1 the ellipsoid name, text2 a note.
  // A new name is added as a user datum, a user datum of that name is replaced; both are stored
  // in the user folder. 0 for the name of a catalogue (not user) datum, or when the definition is
  // refused (unknown ellipsoid, separators in the texts) or cannot be stored.
  int AddDatum(const wchar_t* name, const double* shifts, const double* rotations, double& scale,
               const wchar_t* text1, const wchar_t* text2);
  // Removes the user datum of that name from the catalogue and the user folder. 0 for a name that
  // is no user datum, or when the user entries cannot be stored (the datum is kept).
  int RemoveDatum(const wchar_t* name);
  // parameters: the first count values in the order of the projection type's parameters.
  int AddProjection(const wchar_t* name, const wchar_t* region, const wchar_t* type, int count,
                    const double* parameters, const wchar_t* datum, const wchar_t* note);

  // The projection tree as a node list (see ProjectionTreeItem); selected is the index of the node
  // to select (-1 for none). list, names, datums and ellipsoids receive the per-record texts.
  // 0 when the catalogue holds no projection.
  int BuildProjectionTree(const wchar_t* current, std::vector<ProjectionTreeItem>& tree, int& selected,
                          std::vector<CString>* list, int withDatums, std::vector<CString>* names,
                          std::vector<CString>* datums, std::vector<CString>* ellipsoids) const;

  // The projection tree filled into a tree control: region nodes at the root, name groups under
  // them and name variants under those; each projection's node carries its record index as item
  // data, grouping nodes -1. selected receives the node of current (or of the snake-grid data file
  // in use), null when there is none. The arrays are emptied and receive the per-record texts as in
  // BuildProjectionTree. 0 when the catalogue holds no projection (the tree is emptied all the same).
  int GetProjectionTree(CTreeCtrl* tree, const wchar_t* current, CStringArray* list, HTREEITEM& selected,
                        int withDatums, CStringArray* names, CStringArray* datums,
                        CStringArray* ellipsoids) const;

  // Names of the snake-grid data files ("*.dat") in the machine-control data folder.
  static std::vector<CString> SnakeGridDataFiles();

private:
  CString m_xmlPath;
  CString m_snakeGridPath;
  bool m_live = false;
};

// The single factory, created on first use with an empty path.
ProjectionFactory& GetProjectionFactory();

} // namespace jp_Calvoro
