/*
 * Extracts the thread count from the command line before the commands see it. --threads pairs are
 * removed while they lead the arguments, and again anywhere among convert's arguments. The values
 * of options that take one are skipped, so a value is never mistaken for the option. The last
 * valid count is passed to SetThreadCount; a bad one stops with a message.
 */
#include "cli/threads_option.h"

#include <charconv>

#include "imageio/parallel.h"
#include "processing/operation_table.h"

namespace pictavo {

namespace {

constexpr int kMaxThreadOption = 256;

// Whether option `a` of convert is followed by a value of its own.
bool TakesValue(const std::string& a) {
  for (const char* option : {"--read-param", "--param", "--out-dir", "--out", "--to", "-j", "--jobs"})
    if (a == option) return true;
  const TOperation* op = FindOperation(a);
  // Operations that declare an ArgName also take a value.
  return op && op->ArgName;
}

}  // namespace

std::string TakeThreadsOption(std::vector<std::string>& args) {
  int count = 0;
  // Leading global options, then convert's options among its files.
  std::size_t i = 0;
  const auto take = [&]() -> std::string {
    if (i + 1 >= args.size()) return "--threads needs a count";
    const std::string& v = args[i + 1];
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The end check rejects trailing text such as "8x", and the range check rejects 0 and anything
    // above 256.
    if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > kMaxThreadOption)
      return "--threads needs a whole number from 1 to " + std::to_string(kMaxThreadOption) + ", got \"" + v + "\"";
    count = n;
    // Both the option and its count are erased, so i already points at the next argument.
    args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + 2));
    return {};
  };
  // Only consecutive leading pairs are taken; the first other word ends this loop.
  while (i < args.size() && args[i] == "--threads")
    if (auto e = take(); !e.empty()) return e;
  if (i < args.size() && args[i] == "convert") {
    ++i;
    while (i < args.size()) {
      if (args[i] == "--threads") {
        if (auto e = take(); !e.empty()) return e;
      } else {
        // A step of 2 may pass the end, which the loop condition handles.
        i += TakesValue(args[i]) ? 2 : 1;
      }
    }
  }
  // A count of 0 means no --threads was given, so the thread setting is left unchanged.
  if (count > 0) SetThreadCount(count);
  return {};
}

}  // namespace pictavo
