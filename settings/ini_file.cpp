/*
 * Parses initialization text into sections of lines and keeps every line so Text can write it
 * back. Lookups match names without regard to case, and the first match wins. Lines before the
 * first header sit in an unnamed leading section that no lookup matches. LoadIniFile reads the
 * whole file under a size cap, and SaveIniFile writes a temporary file and renames it into place.
 */
#include "settings/ini_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pictavo {

namespace {

std::string_view Trim(std::string_view s) {
  // Carriage returns are trimmed too, so CRLF files lose their \r and are written back with \n
  // only.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // ASCII letters only; other bytes compare exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string Describe(const std::string& path, const char* what) {
  return what + (" \"" + path + "\": ") + std::strerror(errno);
}

}  // namespace

TIniFile TIniFile::Parse(std::string_view text) {
  TIniFile ini;
  // The unnamed leading section always exists, so lines before any header have a place.
  ini.sections_.push_back({});
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline is still read, and a trailing newline adds no empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string_view line = Trim(raw);
    // Example: "[ Main ]" opens section "Main"; a repeated header starts a second section of that
    // name, which lookups never reach.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      ini.sections_.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    const std::size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
    // A line with no '=', an empty key or a leading ';' is kept raw; for example, " a = b "
    // becomes key "a" and value "b", written as "a=b".
    if (key.empty() || line.front() == ';')
      ini.sections_.back().Lines.push_back({{}, std::string(raw)});
    else
      ini.sections_.back().Lines.push_back({std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  return ini;
}

std::string TIniFile::Text() const {
  std::string text;
  for (const TSection& section : sections_) {
    if (!section.Name.empty()) text += "[" + section.Name + "]\n";
    for (const TLine& line : section.Lines) text += line.Key.empty() ? line.Value + "\n" : line.Key + "=" + line.Value + "\n";
  }
  return text;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  for (const TSection& section : sections_)
    if (!section.Name.empty() && SameName(section.Name, name)) return &section;
  return nullptr;
}

TIniFile::TSection& TIniFile::SectionFor(std::string_view name) {
  if (const TSection* found = FindSection(name)) return const_cast<TSection&>(*found);
  return sections_.emplace_back(TSection{std::string(name), {}});
}

std::optional<std::string> TIniFile::Value(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const TLine& line : s->Lines)
    if (!line.Key.empty() && SameName(line.Key, key)) return line.Value;
  return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, const std::string& fallback) const {
  return Value(section, key).value_or(fallback);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> text = Value(section, key);
  if (!text) return fallback;
  const char* first = text->data();
  const char* last = first + text->size();
  // from_chars takes '-' but not '+', so one leading '+' is skipped.
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Trailing text or overflow gives the fallback, as "12px" or "99999999999" do.
  return error == std::errc() && end == last ? value : fallback;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // Non-numeric text such as "true" gives the fallback, not true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, const std::string& value) {
  TSection& s = SectionFor(section);
  for (TLine& line : s.Lines) {
    if (!line.Key.empty() && SameName(line.Key, key)) {
      line.Value = value;
      return;
    }
  }
  // After the section's last key, so blank lines that separate sections stay where they are.
  auto after = std::find_if(s.Lines.rbegin(), s.Lines.rend(), [](const TLine& l) { return !l.Key.empty(); });
  // Example: with lines a=1, b=2 and a blank line, the new key goes before the blank; with no
  // keys, it goes first.
  s.Lines.insert(after.base(), {std::string(key), value});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section) {
  // Every section of that name goes, repeats included, but never the unnamed leading one.
  std::erase_if(sections_, [&](const TSection& s) { return !s.Name.empty() && SameName(s.Name, section); });
}

TIniLoad LoadIniFile(const std::string& path) {
  TIniLoad result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file is no error and yields an empty file.
    if (errno != ENOENT) result.Error = Describe(path, "Cannot read");
    return result;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg returns -1 and is refused, as is an oversized file.
  if (size < 0 || std::size_t(size) > kMaxIniFileSize) {
    result.Error = "\"" + path + "\" is larger than an initialization file can be; it was not read.";
    return result;
  }
  in.seekg(0);
  std::string text(std::size_t(size), '\0');
  if (!in.read(text.data(), size)) {
    result.Error = Describe(path, "Cannot read");
    return result;
  }
  result.File = TIniFile::Parse(text);
  return result;
}

std::string SaveIniFile(const std::string& path, const TIniFile& file) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Describe(path, "Cannot create");
  // The new file takes the old file's permission bits, or 0644 when there is no old file.
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
  const std::string text = file.Text();
  std::FILE* out = ::fdopen(fd, "wb");
  bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose is checked because buffered data is written only then; it also closes fd.
  ok = out && std::fclose(out) == 0 && ok;
  if (!out) ::close(fd);
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return {};
  const std::string reason = Describe(path, "Cannot write");
  ::unlink(temp.c_str());
  return reason;
}

}  // namespace pictavo
