/*
 * Checks that TIniFile reads leniently, writes in a normalised form and keeps what it does not
 * understand. Parse builds a file from text, the Read and Write calls work on it in memory, and
 * Text gives it back. LoadIniFile and SaveIniFile move it to and from disk, reporting failures as
 * a non-empty error string.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/test_support.h"

namespace pictavo {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode keeps line endings exactly as given, so the CRLF and LF tests see the bytes they
// wrote.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(IniFile, UnknownSectionsKeysAndCommentsSurviveARewrite) {
  const std::string text =
      "; written by hand\n[Other]\nColour = blue\n\n[Main]\nTop=10\nExtra=kept\n\n[Tail]\nx=1\n";
  // Comments, blank lines and sections unknown to the program are kept in place.
  TIniFile ini = TIniFile::Parse(text);
  ini.WriteInteger("main", "TOP", 40);   // names match without regard to case
  ini.WriteInteger("Main", "Left", 7);   // a new key goes after the section's last key
  // Spacing around '=' is dropped on output: "Colour = blue" comes back as "Colour=blue".
  EXPECT_EQ(ini.Text(), "; written by hand\n[Other]\nColour=blue\n\n[Main]\nTop=40\nExtra=kept\nLeft=7\n\n[Tail]\nx=1\n");
}

TEST(IniFile, ReadsTheValuesOtherToolsWrite) {
  // CRLF line endings are read like LF.
  const TIniFile ini = TIniFile::Parse("[Main]\r\nMax=1\r\nOn=-3\r\nOff=0\r\nTop=+12\r\nBad=12px\r\n"
                                       "Huge=99999999999\r\nPath= /home/a b=c \r\n");
  EXPECT_TRUE(ini.ReadBool("Main", "Max", false));
  // Any nonzero integer, such as -3, reads as true; 0 reads as false.
  EXPECT_TRUE(ini.ReadBool("Main", "On", false));
  EXPECT_FALSE(ini.ReadBool("Main", "Off", true));
  EXPECT_TRUE(ini.ReadBool("Main", "Missing", true));
  // A leading '+' is accepted, but trailing letters such as "12px" and values past the integer
  // range give the default.
  EXPECT_EQ(ini.ReadInteger("Main", "Top", 25), 12);
  EXPECT_EQ(ini.ReadInteger("Main", "Bad", 25), 25);
  EXPECT_EQ(ini.ReadInteger("Main", "Huge", 25), 25);
  // Spaces at both ends are trimmed, and an '=' after the first belongs to the value.
  EXPECT_EQ(ini.ReadString("Main", "Path", ""), "/home/a b=c");
  EXPECT_EQ(ini.ReadString("Nowhere", "Path", "x"), "x");
}

TEST(IniFile, BooleansAreWrittenAsOneAndZero) {
  TIniFile ini;
  ini.WriteBool("Main", "Max", true);
  ini.WriteBool("Main", "FileViewActive", false);
  EXPECT_EQ(ini.Text(), "[Main]\nMax=1\nFileViewActive=0\n");
}

TEST(IniFile, EraseSectionLeavesTheOthers) {
  TIniFile ini = TIniFile::Parse("[A]\nx=1\n[Recent]\nFile1=/a\n[B]\ny=2\n");
  // Section names match without regard to case, so "recent" removes [Recent] and all its keys.
  ini.EraseSection("recent");
  EXPECT_EQ(ini.Text(), "[A]\nx=1\n[B]\ny=2\n");
}

TEST(IniFileOnDisk, MissingFileReadsEmptyWithoutError) {
  test::TempDir dir;
  // A missing file counts as an empty file, not an error.
  const TIniLoad load = LoadIniFile(dir.File("none.ini"));
  EXPECT_EQ(load.Error, "");
  EXPECT_EQ(load.File.Text(), "");
}

TEST(IniFileOnDisk, OversizedFileIsRefused) {
  test::TempDir dir;
  // One byte over kMaxIniFileSize is enough to be refused.
  WriteText(dir.File("big.ini"), std::string(kMaxIniFileSize + 1, 'x'));
  EXPECT_NE(LoadIniFile(dir.File("big.ini")).Error, "");
}

TEST(IniFileOnDisk, SaveReplacesTheFileAndKeepsItsMode) {
  test::TempDir dir;
  const std::string path = dir.File("p.ini");
  WriteText(path, "[Main]\nTop=1\n");
  ::chmod(path.c_str(), 0600);
  TIniFile ini = LoadIniFile(path).File;
  ini.WriteInteger("Main", "Top", 2);
  ASSERT_EQ(SaveIniFile(path, ini), "");
  EXPECT_EQ(ReadText(path), "[Main]\nTop=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFileOnDisk, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary) {
  test::TempDir dir;
  // A folder where the file should be: even root cannot rename a file over it.
  const std::string path = dir.File("p.ini");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  WriteText(path + "/inside", "old");
  EXPECT_NE(SaveIniFile(path, TIniFile::Parse("[Main]\nTop=2\n")), "");
  EXPECT_EQ(ReadText(path + "/inside"), "old");
  std::string listing;
  // Only p.ini may remain in the folder, so no temporary file is left behind by the failed save.
  test::Run("ls -A " + test::ShellQuote(dir.Path()), &listing);
  EXPECT_EQ(listing, "p.ini\n");
  // A path whose folder does not exist also gives an error.
  EXPECT_NE(SaveIniFile(dir.File("no/such/folder.ini"), TIniFile()), "");
}

}  // namespace
}  // namespace pictavo
