#pragma once
// Where each input of a batch conversion goes: the output pattern expanded for every input,
// and the clashes that would let two parallel conversions write one file, or let one
// conversion overwrite a file another is still to read.
#include <cstdint>
#include <string>
#include <vector>

namespace pictavo {

// The values of one input's placeholders.
struct TNameFields {
  std::string Name;        // {name}: the input's file name without folder and extension
  std::string Ext;         // {ext}: the output extension given with --to, without the dot
  std::size_t Index = 1;   // {index}: 1-based position among the inputs; {index:N} pads to N digits
  std::int32_t Page = 1;   // {page}: 1-based number of the page read from the input
};

// Expands the placeholders of `pattern`; on a malformed or unknown placeholder, or {ext}
// without an extension, returns false with the reason in `error`.
bool ExpandOutputName(const std::string& pattern, const TNameFields& fields, std::string& result, std::string& error);

struct TOutputNaming {
  std::string Dir;      // --out-dir; the pattern is relative to it
  std::string Pattern;  // --out; "{name}.{ext}" when only --out-dir is given; "-" is standard output
  std::string Ext;      // --to
};

struct TOutputPlan {
  std::vector<std::string> Outputs;  // one a input; "-" for standard output
  std::vector<std::string> Errors;   // every clash and bad pattern, in input order
};

// The input name standard input ("-") goes by in {name} and in messages.
extern const char* const kStdinName;

// Plans the outputs of `inputs` ("-" is standard input); pages[i] is the {page} of input i.
TOutputPlan PlanOutputs(const std::vector<std::string>& inputs, const std::vector<std::int32_t>& pages,
                        const TOutputNaming& naming);

}  // namespace pictavo
