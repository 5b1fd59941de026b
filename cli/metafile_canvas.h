#pragma once

namespace pictavo {

// Registers the metafile player; its QPainter canvas is loaded from a module on the first
// metafile, so converting other formats never loads Qt.
void InstallCliMetafilePlayer();

}  // namespace pictavo
