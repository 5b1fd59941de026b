/*
 * Maps a language setting and a text index to a dialog text. The setting is resolved through the
 * locale to a built-in row, and any empty entry falls back to English. One process-wide row holds
 * the texts that SetUserUiText fills.
 */
#include "imageio/language_table.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "imageio/language_texts.h"

namespace pictavo {

namespace {

std::array<std::string, kUiTextCount>& UserTexts() {
  // Built on the first call; every entry starts empty, which UiText answers with the English text.
  static std::array<std::string, kUiTextCount> texts;
  return texts;
}

// The locale that decides message texts, in POSIX precedence; an empty variable counts
// as unset.
std::string_view MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

TUiLanguage LanguageOfCode(std::string_view code) {
  struct TCode {
    std::string_view Code;
    TUiLanguage Language;
  };
  static constexpr TCode kCodes[] = {
      {"de", ulGerman}, {"el", ulGreek},   {"es", ulSpanish},    {"fr", ulFrench},
      {"it", ulItalian}, {"nl", ulDutch}, {"pt", ulPortuguese}, {"ru", ulRussian},
  };
  for (const TCode& c : kCodes)
    if (c.Code == code) return c.Language;
  // Matching is exact and case-sensitive, so "pt" gives Portuguese while "PT", "C" or an empty
  // code gives English.
  return ulEnglish;
}

bool InTable(int index) { return index >= 0 && index < kUiTextCount; }

}  // namespace

TUiLanguage ResolveUiLanguage(TUiLanguage language) {
  if (language != ulSystem) return language;
  // "de_DE.UTF-8@euro": the language code ends at the territory, codeset or modifier.
  const std::string_view locale = MessagesLocale();
  // With no separator, find_first_of gives npos and the whole value is the code, so "fr" gives
  // French.
  return LanguageOfCode(locale.substr(0, locale.find_first_of("_.@")));
}

std::string_view UiText(TUiLanguage language, int index) {
  if (!InTable(index)) return {};
  const std::string_view english = (*BuiltInUiTexts(ulEnglish))[index];
  // Resolved after the English row is fetched, so ulSystem never reaches BuiltInUiTexts, which has
  // no row for it.
  language = ResolveUiLanguage(language);
  if (language == ulUser) {
    const std::string& text = UserTexts()[index];
    return text.empty() ? english : std::string_view(text);
  }
  const TUiRow* row = BuiltInUiTexts(language);
  if (!row || (*row)[index].empty()) return english;
  return (*row)[index];
}

void SetUserUiText(int index, std::string text) {
  if (InTable(index)) UserTexts()[index] = std::move(text);
}

}  // namespace pictavo
