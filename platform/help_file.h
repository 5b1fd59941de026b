#pragma once
// The HTML help file: beside the program (the build tree), else in the installed data
// folder; topics are anchors in it.
#include <QString>

namespace pictavo {

// The help file's path, or empty when neither place has one.
QString HelpFilePath();
// Opens the help file at an anchor in the default browser; false when there is no file.
bool ShowHelpTopic(const QString& topic);

}  // namespace pictavo
