#pragma once
// The program's picture (splash, about box, window icon).
#include <QIcon>
#include <QPixmap>

namespace pictavo {

QIcon ProgramIcon();
QPixmap ProgramPicture(int size);

}  // namespace pictavo
