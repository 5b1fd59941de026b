#pragma once
// The main window's remembered state: section "Main" of the settings file.
#include <string>

#include "settings/ini_file.h"

namespace pictavo {

inline constexpr const char* kMainSection = "Main";

struct TMainSettings {
  bool Max = false;
  int Top = 25;
  int Left = 25;
  int Width = 500;
  int Height = 500;
  std::string Path;  // the folder shown in the file view
  bool FileViewActive = true;
};

// Missing or unreadable keys take their defaults.
TMainSettings ReadMainSettings(const TIniFile& ini);
// A minimized window's placement says nothing useful, so then "Max", "Top", "Left",
// "Width" and "Height" keep whatever the file held.
void WriteMainSettings(TIniFile& ini, const TMainSettings& settings, bool minimized);

}  // namespace pictavo
