/*
 * Reads convert's arguments into TConvertOptions. Plain words and "-" are files, and --quiet and
 * the -j forms are flags. A fixed set of options take the next argument as their value, and any
 * other dash word must name an operation from the operation table, becoming a step in command-line
 * order. The first error ends parsing with its message.
 */
#include "cli/convert_options.h"

#include <charconv>

namespace pictavo {

namespace {

constexpr std::size_t kMaxJobs = 256;

std::string ParseJobs(const std::string& text, std::size_t& jobs) {
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), last, jobs);
  // The whole text must be a decimal number from 1 to 256; from_chars takes no sign, spaces or
  // trailing characters.
  if (ec != std::errc() || ptr != last || jobs == 0 || jobs > kMaxJobs)
    return "-j needs a number of jobs from 1 to " + std::to_string(kMaxJobs) + ", got \"" + text + "\"";
  return {};
}

// The options that take a value and where it goes; operations come from their table.
std::string* ValueSlot(const std::string& option, TConvertOptions& o) {
  if (option == "--out-dir") return &o.Naming.Dir;
  if (option == "--out") return &o.Naming.Pattern;
  if (option == "--to") return &o.Settings.To;
  return nullptr;
}

}  // namespace

std::string ParseConvertOptions(const std::vector<std::string>& args, TConvertOptions& o) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and "-" count as files; "-" means standard input or output.
    if (a == "-" || a.empty() || a[0] != '-') {
      o.Files.push_back(a);
      continue;
    }
    if (a == "--quiet" || a == "-q") {
      o.Quiet = true;
      continue;
    }
    // The attached form "-j4"; a bare "-j" takes the next argument below.
    if (a.size() > 2 && a.rfind("-j", 0) == 0) {
      if (auto e = ParseJobs(a.substr(2), o.Jobs); !e.empty()) return e;
      continue;
    }
    const bool listed = a == "--read-param" || a == "--param" || a == "-j" || a == "--jobs" || ValueSlot(a, o);
    const TOperation* op = listed ? nullptr : FindOperation(a);
    if (!listed && !op) return "unknown option \"" + a + "\" (see --help)";
    const bool needsArg = listed || op->ArgName;
    if (needsArg && i + 1 >= args.size()) return a + " needs a value";
    // The next argument is taken as the value even if it begins with a dash.
    const std::string value = needsArg ? args[++i] : std::string();
    if (a == "--read-param") o.Settings.ReadParams.push_back(value);
    else if (a == "--param") o.Settings.Params.push_back(value);
    else if (a == "-j" || a == "--jobs") {
      if (auto e = ParseJobs(value, o.Jobs); !e.empty()) return e;
    } else if (std::string* slot = ValueSlot(a, o)) *slot = value;
    else o.Settings.Steps.push_back({op, value});
  }
  // "--to .png" and "--to png" mean the same.
  if (!o.Settings.To.empty() && o.Settings.To[0] == '.') o.Settings.To.erase(0, 1);
  // Output naming's {ext} uses the same extension as --to.
  o.Naming.Ext = o.Settings.To;
  return {};
}

}  // namespace pictavo
