/*
 * Renders the pages of the parameters dialog as help text, one entry per control, formatted by the
 * control's kind. ParamsPagesHelp builds the pages once for two readers: PrintParamsPagesHelp
 * prints them for --help, and the manual page prints them as well.
 */
#include "cli/params_help.h"

#include <algorithm>
#include <string>

#include "imageio/language_table.h"
#include "imageio/params_pages.h"

namespace pictavo {

namespace {

// A dialog label without its accelerator and colon: "&Quality:" -> "Quality".
std::string Plain(int label) {
  std::string text;
  // Every '&' is removed, then one trailing colon, e.g. "&Quality:" gives "Quality".
  for (char c : UiText(ulEnglish, label))
    if (c != '&') text += c;
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

bool SetsOneField(const TParamsControl& control) {
  // A control counts as one field only when every choice sets exactly one field and it is the same
  // field the first choice sets.
  for (const TParamsChoice& choice : control.Choices)
    if (choice.Sets.size() != 1 || std::string(choice.Sets[0].first) != control.Choices[0].Sets[0].first) return false;
  return true;
}

std::string ChoiceLine(const TParamsControl& control) {
  if (!SetsOneField(control)) {
    // One item a line: they set several fields each.
    std::string lines = Plain(control.Label) + ":";
    for (const TParamsChoice& choice : control.Choices) {
      std::string item = "\n      " + ChoiceText(choice, ulEnglish);
      // The item starts with a newline and six spaces, so padding it to 20 characters gives choice
      // texts 13 columns and lines up the field settings after them.
      item.resize(std::max<std::size_t>(item.size(), 20), ' ');
      for (const auto& [field, value] : choice.Sets) item += std::string(" ") + field + "=" + value;
      lines += item;
    }
    return lines;
  }
  std::string line = control.Choices[0].Sets[0].first + std::string(":");
  const char* separator = " ";
  for (const TParamsChoice& choice : control.Choices) {
    const std::string value = choice.Sets[0].second, text = ChoiceText(choice, ulEnglish);
    // A value is followed by its label only when they differ, e.g. value "1" with label "Fine"
    // gives "1 (Fine)"; separators are " " before the first value and " | " after.
    line += separator + value + (text == value ? "" : " (" + text + ")");
    separator = " | ";
  }
  return line;
}

std::string ControlLine(const TParamsControl& control) {
  const std::string field = control.Field ? control.Field : "";
  switch (control.Kind) {
    // A number control shows its range, e.g. Min 0 and Max 100 give "Field=0..100".
    case pkNumber: return field + "=" + std::to_string(control.Min) + ".." + std::to_string(control.Max);
    case pkCheck: return field + "=true|false";
    case pkText: return field + "=TEXT";
    case pkColor: return field + "=#RRGGBB";
    case pkChoice: return ChoiceLine(control);
  }
  // A kind outside the cases above prints just the field name.
  return field;
}

}  // namespace

std::vector<TParamsHelpPage> ParamsPagesHelp() {
  std::vector<TParamsHelpPage> pages;
  for (const TParamsPage& page : ParamsPages()) {
    // emplace_back returns the new page, so its controls are filled in place.
    TParamsHelpPage& help = pages.emplace_back(TParamsHelpPage{page.Caption, {}});
    for (const TParamsControl& control : page.Controls) help.Controls.push_back(ControlLine(control));
  }
  return pages;
}

void PrintParamsPagesHelp(std::ostream& out) {
  out << "\nSave parameters by format (--param), as the parameters dialog offers them:\n";
  for (const TParamsHelpPage& page : ParamsPagesHelp()) {
    out << "  " << page.Caption << "\n";
    for (const std::string& control : page.Controls) out << "    " << control << "\n";
  }
}

}  // namespace pictavo
