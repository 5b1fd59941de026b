/*
 * Checks the settings records built on TIniFile: the main window's values, the recent-file list
 * and the wallpaper values. Each record has a Read or Write pair over an ini file, and the tests
 * compare the exact text written so key order and names are pinned.
 */
#include <gtest/gtest.h>

#include "settings/main_settings.h"
#include "settings/recent_files.h"
#include "settings/wallpaper_values.h"

namespace pictavo {
namespace {

TEST(MainSettings, DefaultsWhenTheFileSaysNothing) {
  // An empty file gives every default, including the panel shown.
  const TMainSettings s = ReadMainSettings(TIniFile());
  EXPECT_FALSE(s.Max);
  EXPECT_EQ(s.Top, 25);
  EXPECT_EQ(s.Left, 25);
  EXPECT_EQ(s.Width, 500);
  EXPECT_EQ(s.Height, 500);
  EXPECT_EQ(s.Path, "");
  EXPECT_TRUE(s.FileViewActive);
}

TEST(MainSettings, WrittenInTheirOrderAndReadBack) {
  TIniFile ini;
  // Aggregate order: Max, Top, Left, Width, Height, Path, FileViewActive.
  const TMainSettings s{true, 5, 6, 700, 800, "/pictures", false};
  WriteMainSettings(ini, s, false);
  EXPECT_EQ(ini.Text(), "[Main]\nMax=1\nTop=5\nLeft=6\nWidth=700\nHeight=800\nPath=/pictures\nFileViewActive=0\n");
  const TMainSettings r = ReadMainSettings(ini);
  EXPECT_EQ(std::tie(r.Max, r.Top, r.Left, r.Width, r.Height, r.Path, r.FileViewActive),
            std::tie(s.Max, s.Top, s.Left, s.Width, s.Height, s.Path, s.FileViewActive));
}

TEST(MainSettings, MinimizedKeepsThePlacementButWritesPathAndPanel) {
  TIniFile ini = TIniFile::Parse("[Main]\nMax=0\nTop=1\nLeft=2\nWidth=300\nHeight=400\nPath=/old\nFileViewActive=1\n");
  // With the third argument true the placement keys keep their old values while Path and
  // FileViewActive take the new ones.
  WriteMainSettings(ini, {true, 90, 90, 90, 90, "/new", false}, true);
  EXPECT_EQ(ini.Text(), "[Main]\nMax=0\nTop=1\nLeft=2\nWidth=300\nHeight=400\nPath=/new\nFileViewActive=0\n");
}

TEST(RecentFiles, NewestFirstWithoutRepeatsAndAtMostEight) {
  TRecentFiles recent;
  // Adding /f1 to /f10 keeps /f10 down to /f3; adding /f5 moves it to the front, and adding /F5
  // then pushes /f3 off the end of eight.
  for (int i = 1; i <= 10; ++i) recent.Add("/f" + std::to_string(i));
  recent.Add("/f5");
  recent.Add("/F5");  // another file on a case-sensitive file system
  // An empty name is ignored.
  recent.Add("");
  const std::vector<std::string> expected{"/F5", "/f5", "/f10", "/f9", "/f8", "/f7", "/f6", "/f4"};
  EXPECT_EQ(recent.Files(), expected);
}

TEST(RecentFiles, KeptInASectionOfTheirOwn) {
  TIniFile ini = TIniFile::Parse("[Main]\nTop=1\n[Recent]\nFile1=/old\nFile2=/older\n");
  TRecentFiles recent;
  recent.Read(ini);
  EXPECT_EQ(recent.Files(), (std::vector<std::string>{"/old", "/older"}));
  recent.Remove("/older");
  recent.Add("/new");
  // Write renumbers from File1, newest first, and replaces the old keys.
  recent.Write(ini);
  EXPECT_EQ(ini.Text(), "[Main]\nTop=1\n[Recent]\nFile1=/new\nFile2=/old\n");
}

TEST(RecentFiles, ReadingSkipsGapsAndDuplicates) {
  TRecentFiles recent;
  // File3 is read despite the gap at File2, File4 repeats /a and is dropped, and File9 lies past
  // the eight slots.
  recent.Read(TIniFile::Parse("[Recent]\nFile1=/a\nFile3=/b\nFile4=/a\nFile9=/ignored\n"));
  EXPECT_EQ(recent.Files(), (std::vector<std::string>{"/a", "/b"}));
}

TEST(WallpaperValues, EachStyleGivesItsTwoNumbers) {
  const struct {
    TWallpaperStyle Style;
    const char* Tile;
    const char* Position;
  } cases[] = {{wsCenter, "0", "0"}, {wsTile, "1", "1"}, {wsStretch, "0", "2"}};
  for (const auto& c : cases) {
    TIniFile ini;
    // Each style maps to a tilewallpaper and wallpaperstyle pair, written after the path under
    // [desktop].
    WriteWallpaperValues(ini, WallpaperValuesFor(c.Style, "/data/Pictavo.bmp"));
    EXPECT_EQ(ini.Text(), std::string("[desktop]\nWallpaper=/data/Pictavo.bmp\ntilewallpaper=") + c.Tile +
                              "\nwallpaperstyle=" + c.Position + "\n");
  }
}

}  // namespace
}  // namespace pictavo
