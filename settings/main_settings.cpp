/*
 * Maps TMainSettings to section Main: each read falls back to the value in a default-built struct,
 * and writing leaves the placement keys alone when the window is minimized.
 */
#include "settings/main_settings.h"

namespace pictavo {

TMainSettings ReadMainSettings(const TIniFile& ini) {
  // The defaults come from the struct itself, so they are defined once, in the header.
  const TMainSettings d;
  TMainSettings s;
  s.Max = ini.ReadBool(kMainSection, "Max", d.Max);
  s.Top = ini.ReadInteger(kMainSection, "Top", d.Top);
  s.Left = ini.ReadInteger(kMainSection, "Left", d.Left);
  s.Width = ini.ReadInteger(kMainSection, "Width", d.Width);
  s.Height = ini.ReadInteger(kMainSection, "Height", d.Height);
  s.Path = ini.ReadString(kMainSection, "Path", d.Path);
  s.FileViewActive = ini.ReadBool(kMainSection, "FileViewActive", d.FileViewActive);
  return s;
}

void WriteMainSettings(TIniFile& ini, const TMainSettings& s, bool minimized) {
  if (!minimized) {
    ini.WriteBool(kMainSection, "Max", s.Max);
    ini.WriteInteger(kMainSection, "Top", s.Top);
    ini.WriteInteger(kMainSection, "Left", s.Left);
    ini.WriteInteger(kMainSection, "Width", s.Width);
    ini.WriteInteger(kMainSection, "Height", s.Height);
  }
  ini.WriteString(kMainSection, "Path", s.Path);
  ini.WriteBool(kMainSection, "FileViewActive", s.FileViewActive);
}

}  // namespace pictavo
