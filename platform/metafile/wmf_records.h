#pragma once
// Playing the records of a Windows metafile.
#include "platform/metafile/header.h"
#include "platform/metafile/player.h"

namespace pictavo::metafile {

// Plays from the header's first record to META_EOF or the end of the file; throws
// EBadRecord at the first damaged record.
void PlayWmfRecords(TBytes file, const TMetafileHeader& header, TPlayer& player);
void PlayEmfRecords(TBytes file, const TMetafileHeader& header, TPlayer& player);

}  // namespace pictavo::metafile
