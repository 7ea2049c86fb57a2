#include "project/MS3File.h"

#include "project/QJ3FileFormat.h"

namespace {

constexpr char kSignature[] = "Halvex MS3";

} // namespace

CMS3File::CMS3File()
{
  SetSignature(kSignature);
}

CMS3File::~CMS3File() = default;

int CMS3File::Read(const wchar_t* path, qjfile_Error* error)
{
  {
    designfile::InputFile file(path);
    qj3def_FileHeader header;
    if (!path || !file.IsOpen() || !qj3def_DecodeHeader(file.Source(), kSignature, header))
      return 0;
  }
  return CQJ3File::Read(path, error, nullptr);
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
