/*
 * Sets one named TWAIN parameter from text. SetTwainField finds the name in a fixed table, matched
 * exactly and case-sensitively, and calls its setter, which parses the text and stores it. Each
 * setter returns an empty string on success or a short reason, which is prefixed with the field
 * name. The list fields set only the current value; the frame setter also switches the frame on.
 */
#include "scanner/twain_fields.h"

#include <charconv>
#include <sstream>

namespace pictavo {

namespace {

bool ParseNumber(const std::string& text, double& v) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars accepts no leading spaces or plus sign, and all text must be consumed: "12.5"
  // passes, "12.5 " and "" fail.
  return ec == std::errc() && p == end && !text.empty();
}

bool ParseBool(const std::string& text, bool& v) {
  // Only these four spellings are accepted, so "True" or "yes" fail and leave v unchanged.
  if (text == "true" || text == "1") v = true;
  else if (text == "false" || text == "0") v = false;
  else return false;
  return true;
}

using TSetter = std::string (*)(TTwainParams&, const std::string&);

template <auto List>
std::string SetCurrent(TTwainParams& p, const std::string& text) {
  double v;
  if (!ParseNumber(text, v)) return "needs a number";
  auto& list = p.Caps().*List;
  // The double is converted to the list's element type, so for Orientation, an int32 list, 2.7
  // becomes 2.
  list.SetCurrent(static_cast<std::remove_cvref_t<decltype(list.Current())>>(v));
  return {};
}

template <auto Flag>
std::string SetCapFlag(TTwainParams& p, const std::string& text) {
  // A parse failure leaves the flag unchanged.
  return ParseBool(text, p.Caps().*Flag) ? "" : "needs true or false";
}

template <auto Flag>
std::string SetFlag(TTwainParams& p, const std::string& text) {
  return ParseBool(text, p.*Flag) ? "" : "needs true or false";
}

template <auto Text>
std::string SetText(TTwainParams& p, const std::string& text) {
  p.*Text = text;
  return {};
}

std::string SetFrame(TTwainParams& p, const std::string& text) {
  // Expects four comma-separated numbers: "0,0,8.5,11" gives left 0, top 0, right 8.5, bottom 11.
  // The frame is assigned only after all four parse, so a failure changes nothing.
  std::array<double, 4> frame{};
  std::istringstream in(text);
  std::string part;
  for (double& edge : frame)
    if (!std::getline(in, part, ',') || !ParseNumber(part, edge)) return "needs left,top,right,bottom in inches";
  p.Caps().AcquireFrame = frame;
  p.Caps().AcquireFrameEnabled = true;
  return {};
}

struct TField {
  const char* Name;
  TSetter Set;
};
using C = TTwainCapabilities;
const TField kFields[] = {
    {"VisibleDialog", SetFlag<&TTwainParams::VisibleDialog>},
    {"BufferedTransfer", SetFlag<&TTwainParams::BufferedTransfer>},
    {"XResolution", SetCurrent<&C::XResolution>},
    {"YResolution", SetCurrent<&C::YResolution>},
    {"XScaling", SetCurrent<&C::XScaling>},
    {"YScaling", SetCurrent<&C::YScaling>},
    {"PixelType", SetCurrent<&C::PixelType>},
    {"Orientation", SetCurrent<&C::Orientation>},
    {"FeederEnabled", SetCapFlag<&C::FeederEnabled>},
    {"DuplexEnabled", SetCapFlag<&C::DuplexEnabled>},
    {"Indicators", SetCapFlag<&C::Indicators>},
    {"AcquireFrameEnabled", SetCapFlag<&C::AcquireFrameEnabled>},
    {"AcquireFrame", SetFrame},
    {"AppVersionInfo", SetText<&TTwainParams::AppVersionInfo>},
    {"AppManufacturer", SetText<&TTwainParams::AppManufacturer>},
    {"AppProductFamily", SetText<&TTwainParams::AppProductFamily>},
    {"AppProductName", SetText<&TTwainParams::AppProductName>},
};

}  // namespace

std::string SetTwainField(TTwainParams& params, const std::string& field, const std::string& value) {
  for (const TField& f : kFields)
    if (field == f.Name) {
      const std::string error = f.Set(params, value);
      // A failure reads like "field XResolution needs a number".
      return error.empty() ? error : "field " + field + " " + error;
    }
  return "unknown field \"" + field + "\"";
}

}  // namespace pictavo
