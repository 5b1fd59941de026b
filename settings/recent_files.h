#pragma once
// The files last opened or saved, newest first, kept in section "Recent" of the settings
// file as "File1" to "File8".
#include <string>
#include <vector>

#include "settings/ini_file.h"

namespace pictavo {

class TRecentFiles {
 public:
  static constexpr std::size_t kCapacity = 8;

  // Puts the file first; an earlier entry of the same path (exactly, as paths are
  // case-sensitive here) moves rather than repeats, and the oldest beyond the capacity go.
  void Add(const std::string& path);
  void Remove(const std::string& path);
  const std::vector<std::string>& Files() const { return files_; }

  void Read(const TIniFile& ini);
  void Write(TIniFile& ini) const;

 private:
  std::vector<std::string> files_;
};

}  // namespace pictavo
