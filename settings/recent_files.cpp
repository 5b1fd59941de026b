/*
 * Keeps a newest-first list of up to eight distinct paths, stored as keys File1 to File8 of
 * section Recent.
 */
#include "settings/recent_files.h"

#include <algorithm>

namespace pictavo {

namespace {
constexpr const char* kRecentSection = "Recent";
std::string KeyOf(std::size_t index) { return "File" + std::to_string(index + 1); }
}  // namespace

void TRecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  Remove(path);
  files_.insert(files_.begin(), path);
  if (files_.size() > kCapacity) files_.resize(kCapacity);
}

void TRecentFiles::Remove(const std::string& path) { std::erase(files_, path); }

void TRecentFiles::Read(const TIniFile& ini) {
  files_.clear();
  for (std::size_t i = 0; i < kCapacity; ++i) {
    const std::string path = ini.ReadString(kRecentSection, KeyOf(i), {});
    // Empty keys and duplicates are skipped, so later entries move up; if File2 is missing, File3
    // becomes second.
    if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
  }
}

void TRecentFiles::Write(TIniFile& ini) const {
  // Erased first so that keys beyond the current count do not survive.
  ini.EraseSection(kRecentSection);
  for (std::size_t i = 0; i < files_.size(); ++i) ini.WriteString(kRecentSection, KeyOf(i), files_[i]);
}

}  // namespace pictavo
