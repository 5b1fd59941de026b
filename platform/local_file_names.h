#pragma once
// File names as the system spells them: the byte strings the Qt-free code opens, and
// back into text for display.
#include <QFile>
#include <string>

namespace pictavo {

inline std::string LocalFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString FromLocalFileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace pictavo
