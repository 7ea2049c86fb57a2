// Reading and writing QJ3 files. The QJ3 reader and writer are not part of the library yet: until
// they are, every read fails as a file that does not open (the project is left empty) and every
// write fails as a file that cannot be created (nothing is written).
#include "project/QJ3File.h"

int CQJ3File::Read(const wchar_t*, qjfile_Error* error, IProgressStatus*)
{
  Reset();
  if (error)
    *error = qjfile_ReadError;
  return 0;
}

int CQJ3File::Write(const wchar_t*, qjfile_Error* error)
{
  if (error)
    *error = qjfile_CreateError;
  return 0;
}
