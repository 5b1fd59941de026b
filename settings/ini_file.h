#pragma once
// A Windows-style initialization file: "[Section]" headers and "Key=Value" lines.
// Section and key names are matched without regard to letter case, as that format does;
// every line we do not understand or do not change is written back as it was read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class TIniFile {
 public:
  static TIniFile Parse(std::string_view text);
  std::string Text() const;

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, const std::string& fallback) const;
  // Decimal with an optional sign; anything else, or a number out of range, gives the fallback.
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // Any integer other than 0 is true, as written by other tools.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  void WriteString(std::string_view section, std::string_view key, const std::string& value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  // "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void EraseSection(std::string_view section);

 private:
  struct TLine {
    std::string Key;    // empty: a comment, blank or unreadable line kept verbatim in Value
    std::string Value;
  };
  struct TSection {
    std::string Name;  // empty for the lines before the first header
    std::vector<TLine> Lines;
  };
  const TSection* FindSection(std::string_view name) const;
  TSection& SectionFor(std::string_view name);

  std::vector<TSection> sections_;
};

// The outcome of reading a file: a missing file reads as empty and is no error.
struct TIniLoad {
  TIniFile File;
  std::string Error;  // empty on success
};

// Files larger than this are refused rather than read: an initialization file is small.
inline constexpr std::size_t kMaxIniFileSize = 1 << 20;

TIniLoad LoadIniFile(const std::string& path);
// Writes to a temporary file beside `path` and renames it over the old one, so a failed
// write leaves the previous file as it was. Empty on success, else the reason.
std::string SaveIniFile(const std::string& path, const TIniFile& file);

}  // namespace pictavo
