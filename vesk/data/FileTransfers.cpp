#include "vesk/data/FileTransfers.h"

namespace qelv_vesk {

CVeskFileTransferDest::~CVeskFileTransferDest() = default;
CVeskFileTransfer::~CVeskFileTransfer() = default;
CVeskCurrentFileTransfer::~CVeskCurrentFileTransfer() = default;

} // namespace qelv_vesk
