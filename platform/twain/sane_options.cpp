/*
 * Reads and writes a SANE handle's options through the dynamically loaded library, converting
 * between doubles and SANE words so callers need not know whether an option is INT or FIXED. Each
 * accessor first fetches the descriptor by index and checks type, size and capability, then
 * returns false, empty or nothing instead of calling the device when they do not fit. Find
 * supplies the index the others take, and -1 stands for an absent option throughout.
 */
#include "platform/twain/sane_options.h"

#include <cmath>
#include <cstring>

#include "platform/twain/sane_library.h"

namespace pictavo::twain {

namespace {

bool Numeric(const SANE_Option_Descriptor* d) {
  // The size must hold at least one word, because GetNumber reads words[0] and SetNumber writes a
  // single word.
  return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size >= SANE_Int(sizeof(SANE_Word));
}

double FromWord(const SANE_Option_Descriptor* d, SANE_Word w) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word ToWord(const SANE_Option_Descriptor* d, double v) {
  // INT values round to nearest, so 299.6 becomes 300. FIXED uses SANE's 16.16 fixed-point
  // conversion.
  return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

}  // namespace

const SANE_Option_Descriptor* TSaneOptions::Describe(int option) const {
  // A negative index, such as -1 from a failed Find, returns null without calling the library, so
  // every accessor quietly fails for an absent option.
  return option < 0 ? nullptr : Sane().GetOptionDescriptor(handle_, option);
}

int TSaneOptions::Find(const char* name) const {
  // Index 0 is SANE's option count, so the search starts at 1. A name that matches an inactive
  // option gives -1 at once, so a later option of the same name is never reached.
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = Describe(i);
    if (!d) return -1;
    if (d->name && std::strcmp(d->name, name) == 0) return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
  }
}

bool TSaneOptions::GetNumber(int option, double& value) const {
  const SANE_Option_Descriptor* d = Describe(option);
  if (!Numeric(d)) return false;
  // A vector option answers with all its words; the first is the one we use.
  std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word));
  if (Sane().ControlOption(handle_, option, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD)
    return false;
  value = FromWord(d, words[0]);
  return true;
}

bool TSaneOptions::SetNumber(int option, double value) {
  const SANE_Option_Descriptor* d = Describe(option);
  if (!Numeric(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  SANE_Word w = ToWord(d, value);
  return Sane().ControlOption(handle_, option, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

std::string TSaneOptions::GetText(int option) const {
  const SANE_Option_Descriptor* d = Describe(option);
  if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return {};
  // One byte more than the option size keeps the text terminated even when the device fills every
  // byte.
  std::vector<char> text(std::size_t(d->size) + 1, '\0');
  if (Sane().ControlOption(handle_, option, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD) return {};
  return text.data();
}

bool TSaneOptions::SetText(int option, const std::string& value) {
  const SANE_Option_Descriptor* d = Describe(option);
  // The size counts the terminator, so the value must be strictly shorter: for size 8, at most 7
  // characters.
  if (!d || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || SANE_Int(value.size()) >= d->size)
    return false;
  std::vector<char> text(value.begin(), value.end());
  // The buffer is padded with zeros to the full option size, because the device reads that many
  // bytes.
  text.resize(std::size_t(d->size), '\0');
  return Sane().ControlOption(handle_, option, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD;
}

bool TSaneOptions::NumberRange(int option, double& min, double& max, double& step) const {
  const SANE_Option_Descriptor* d = Describe(option);
  if (!Numeric(d) || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return false;
  min = FromWord(d, d->constraint.range->min);
  max = FromWord(d, d->constraint.range->max);
  step = FromWord(d, d->constraint.range->quant);
  return true;
}

std::vector<double> TSaneOptions::NumberList(int option) const {
  const SANE_Option_Descriptor* d = Describe(option);
  std::vector<double> values;
  if (!Numeric(d) || d->constraint_type != SANE_CONSTRAINT_WORD_LIST || !d->constraint.word_list) return values;
  const SANE_Word* list = d->constraint.word_list;
  // The first word of a SANE word list is its length: {3, 75, 150, 300} gives 75, 150 and 300.
  for (SANE_Word i = 1; i <= list[0]; ++i) values.push_back(FromWord(d, list[i]));
  return values;
}

std::vector<std::string> TSaneOptions::TextList(int option) const {
  const SANE_Option_Descriptor* d = Describe(option);
  std::vector<std::string> values;
  if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list) return values;
  // The string list ends with a null pointer.
  for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) values.emplace_back(*s);
  return values;
}

}  // namespace pictavo::twain
