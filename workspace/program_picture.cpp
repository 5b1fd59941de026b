/*
 * Both pictures come from one resource image, and the pixmap is square.
 */
#include "workspace/program_picture.h"

namespace pictavo {

QIcon ProgramIcon() { return QIcon(":/resources/pictavo.png"); }

QPixmap ProgramPicture(int size) { return ProgramIcon().pixmap(size, size); }

}  // namespace pictavo
