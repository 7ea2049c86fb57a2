/*
 * Builds on the QJ3 project, adding its own signature and a pivot line that is there from the
 * start. Reset and Read both supply an empty alignment when there is none, so callers can count on
 * alignment 0.
 */
#include "project/MS3File.h"

#include "project/QJ3FileFormat.h"
#include "tessam/road/GeoRoad.h"

namespace {

constexpr char kSignature[] = "Halvex MS3";

void AddPivotLine(CQJ3File& f)
{
  f.AddSurface(geosurf_Road, new CGeoRoad(), 0xFFFF, 256, 0, 0);
}

} // namespace

CMS3File::CMS3File()
{
  CMS3File::Reset();
  SetSignature(kSignature);
}

CMS3File::~CMS3File() = default;

void CMS3File::Reset()
{
  StartAtomicQuery();
  CQJ3File::Reset();
  AddPivotLine(*this);
  // Cleared after the pivot line is added, so a fresh project counts as unmodified.
  SetModifiedFlag(0);
  EndAtomicQuery();
}

int CMS3File::Read(const wchar_t* path, qjfile_Error* error)
{
  {
    // The signature is checked before the object is touched. The block ends the file object's life
    // before the base reader opens the path again.
    designfile::InputFile file(path);
    qj3def_FileHeader header;
    if (!path || !file.IsOpen() || !qj3def_DecodeHeader(file.Source(), kSignature, header))
      return 0;
  }
  StartAtomicQuery();
  const int result = CQJ3File::Read(path, error, nullptr);
  if (result && NumberOfAlignments() == 0) {
    AddPivotLine(*this);
    SetModifiedFlag(0);
  }
  EndAtomicQuery();
  return result;
}

CMS3File& CMS3File::operator=(CMS3File& other)
{
  CQJ3File::operator=(other);
  return *this;
}

void CMS3File::TransformAll(CGeo7PTrans& transformation, CProgressCtrl* progress)
{
  StartAtomicQuery();
  TransformLayerPointsAndLines(transformation, progress);
  TransformControlPoints(transformation);
  SetModifiedFlag(1);
  EndAtomicQuery();
}

int msfile_GetInternalName(const wchar_t* path, wchar_t* name)
{
  return qj3def_ReadInternalName(path, kSignature, name);
}
