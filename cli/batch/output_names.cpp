/*
 * Expands output name patterns and checks the resulting plan for clashes. ExpandOutputName copies
 * plain characters and passes each brace pair's text to ExpandField. PlanOutputs expands the
 * pattern for each input and joins it to the output folder. It compares each output's file key
 * with earlier outputs and with every input, collecting all clashes but stopping at the first
 * pattern error.
 */
#include "cli/batch/output_names.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <system_error>

namespace pictavo {

namespace fs = std::filesystem;

const char* const kStdinName = "stdin";

namespace {

constexpr std::size_t kMaxIndexWidth = 9;

// One placeholder's text between the braces, e.g. "index:3".
bool ExpandField(const std::string& field, const TNameFields& f, std::string& result, std::string& error) {
  if (field == "name") {
    result += f.Name;
  } else if (field == "ext") {
    if (f.Ext.empty()) {
      error = "{ext} needs --to EXT";
      return false;
    }
    result += f.Ext;
  } else if (field == "page") {
    result += std::to_string(f.Page);
  } else if (field == "index" || field.rfind("index:", 0) == 0) {
    std::size_t width = 0;
    // Here any field longer than "index" is "index:...", so the width text starts after the colon;
    // "index:" alone leaves an empty range that from_chars rejects.
    if (field.size() > 5) {
      const char* first = field.data() + 6;
      const char* last = field.data() + field.size();
      auto [ptr, ec] = std::from_chars(first, last, width);
      if (ec != std::errc() || ptr != last || width == 0 || width > kMaxIndexWidth) {
        error = "{" + field + "}: the width of {index:N} is a number from 1 to " + std::to_string(kMaxIndexWidth);
        return false;
      }
    }
    const std::string digits = std::to_string(f.Index);
    // Padding only adds zeros: with width 3, index 7 becomes "007", while 1234 stays "1234".
    if (digits.size() < width) result.append(width - digits.size(), '0');
    result += digits;
  } else {
    error = "unknown placeholder {" + field + "} (known: {name}, {ext}, {index}, {index:N}, {page})";
    return false;
  }
  return true;
}

std::string NameOf(const std::string& input) { return input == "-" ? kStdinName : fs::path(input).stem().string(); }

// A file's identity for the clash check: the same file reached by two spellings
// ("a.png", "./a.png", through a symbolic link) is one file.
std::string FileKey(const std::string& path) {
  if (path == "-") return path;
  std::error_code ec;
  // weakly_canonical resolves only the part of the path that exists, so an output not yet written
  // still gets a comparable key; on error the lexically normalized spelling is used.
  const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::path(path).lexically_normal().string() : canonical.string();
}

std::string Shown(const std::string& output) { return output == "-" ? "standard output" : output; }

}  // namespace

bool ExpandOutputName(const std::string& pattern, const TNameFields& fields, std::string& result, std::string& error) {
  result.clear();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '}') {
      error = "\"}\" without \"{\" in the output pattern";
      return false;
    }
    if (pattern[i] != '{') {
      result += pattern[i];
      continue;
    }
    // A '{' inside the braces is not looked for, so "{a{b}" passes "a{b" to ExpandField, which
    // rejects it as unknown.
    const std::size_t close = pattern.find('}', i);
    if (close == std::string::npos) {
      error = "\"{\" without \"}\" in the output pattern";
      return false;
    }
    if (!ExpandField(pattern.substr(i + 1, close - i - 1), fields, result, error)) return false;
    i = close;
  }
  if (result.empty()) {
    error = "the output pattern gives an empty name";
    return false;
  }
  return true;
}

TOutputPlan PlanOutputs(const std::vector<std::string>& inputs, const std::vector<std::int32_t>& pages,
                        const TOutputNaming& naming) {
  TOutputPlan plan;
  const std::string pattern = naming.Pattern.empty() ? "{name}.{ext}" : naming.Pattern;
  std::map<std::string, std::size_t> writers, readers;
  // Standard input gets no reader key, and emplace keeps the first index when the same input is
  // listed twice.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i] != "-") readers.emplace(FileKey(inputs[i]), i);

  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Index is i + 1, and pages must hold an entry for every input.
    const TNameFields fields{NameOf(inputs[i]), naming.Ext, i + 1, pages[i]};
    std::string name, error;
    // With pattern "-" nothing is expanded and every output is "-", so two or more inputs give a
    // writer clash on standard output.
    if (pattern != "-" && !ExpandOutputName(pattern, fields, name, error)) {
      plan.Errors.push_back(error);
      return plan;
    }
    const std::string output =
        pattern == "-" ? "-" : naming.Dir.empty() ? name : (fs::path(naming.Dir) / name).string();
    plan.Outputs.push_back(output);
    const std::string key = FileKey(output);
    // emplace keeps the first writer, so a third input aimed at the same file is reported against
    // the first input.
    if (auto [it, fresh] = writers.emplace(key, i); !fresh)
      plan.Errors.push_back(inputs[it->second] + " and " + inputs[i] + " would both be written to " + Shown(output));
    // An input that is its own output (it->second == i) is not reported; only a file another input
    // reads counts.
    if (auto it = readers.find(key); it != readers.end() && it->second != i)
      plan.Errors.push_back(Shown(output) + ", written from " + inputs[i] + ", is also the input " +
                            inputs[it->second]);
  }
  return plan;
}

}  // namespace pictavo
