/*
 * Checks the UI text table: English strings at fixed indices, empty strings for free or
 * out-of-range slots, per-entry English fallback in translations, user overrides, and how the
 * system language is chosen from the locale environment. The locale tests run in a fixture that
 * saves LC_ALL, LC_MESSAGES and LANG before each test and restores or unsets them afterwards, so
 * one case's settings never reach another test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "imageio/language_table.h"

namespace pictavo {
namespace {

// Sets the three locale variables for one test and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  // Locale and saved_ both index the variables by position in this array.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kNames[i]);
      // Unset is kept apart from empty, so TearDown can restore either state exactly.
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  // Each argument null = unset.
  static void Locale(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(kNames[i], values[i], 1);
      else unsetenv(kNames[i]);
    }
  }

 private:
  std::optional<std::string> saved_[3];
};

// Reads the lead byte's high bits to learn how many continuation bytes follow (0 to 3), then
// requires each of them to start with the bits 10. Any other lead byte, or a sequence cut off by
// the end, fails. Only the byte structure is checked, not overlong forms or surrogates.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra + 1 > s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += extra + 1;
  }
  return true;
}

TEST(LanguageTable, EnglishTextsSitAtTheirIndices) {
  const struct {
    int Index;
    const char* Text;
  } cases[] = {
      {0, "Preview"},        {1, "Original"},
      {4, "Cancel"},         {6, "Copy Result to Original"},
      {34, "Original image quantity"}, {36, "Refraction"},
      {41, "Gray scale"},    {66, "Filter"},
      {73, "Morphing filters"}, {82, "Vertical"},
      {84, "Select the region to clean"}, {86, "Reset"},
      {89, "Save filter"},   {90, "Bump map"},
      {utParamsCaption, "Paramters preview"}, {utParamsOf, "o&f"},
      {utPrintLocationSize, "Location/size"}, {utPrintBottomRight, "Bottom Right"},
  };
  for (const auto& c : cases) EXPECT_EQ(UiText(ulEnglish, c.Index), c.Text) << c.Index;
}

TEST(LanguageTable, FreeSlotsAndOutsideIndicesAreEmpty) {
  EXPECT_EQ(UiText(ulEnglish, 119), "");
  EXPECT_EQ(UiText(ulEnglish, -1), "");
  EXPECT_EQ(UiText(ulGerman, kUiTextCount), "");
  EXPECT_EQ(UiText(ulUser, kUiTextCount), "");
}

TEST(LanguageTable, TranslationsFallBackToEnglishPerEntry) {
  EXPECT_EQ(UiText(ulGerman, utCancel), "Abbrechen");
  // German has no text of its own for utPrintTopLeft, so English is returned for that one entry.
  EXPECT_EQ(UiText(ulGerman, utPrintTopLeft), "Top Left");
  EXPECT_EQ(UiText(ulRussian, utPrint), "Печать");
  EXPECT_EQ(UiText(ulRussian, utBumpMap), "Bump map");
  // A value outside the enumeration speaks English rather than failing.
  EXPECT_EQ(UiText(static_cast<TUiLanguage>(200), utOk), "OK");
}

TEST(LanguageTable, EveryEntryOfEveryLanguageIsUtf8) {
  // Walks from ulEnglish up to but not including ulUser, so this covers exactly the languages
  // enumerated between the two.
  for (int language = ulEnglish; language < ulUser; ++language)
    for (int i = 0; i < kUiTextCount; ++i)
      EXPECT_TRUE(ValidUtf8(UiText(static_cast<TUiLanguage>(language), i))) << language << "/" << i;
}

TEST(LanguageTable, UserEntriesOverrideEnglishUntilCleared) {
  EXPECT_EQ(UiText(ulUser, utLens), "Lens");
  SetUserUiText(utLens, "Lente");
  EXPECT_EQ(UiText(ulUser, utLens), "Lente");
  EXPECT_EQ(UiText(ulEnglish, utLens), "Lens");
  // An empty user entry counts as cleared, and English shows again. The two out-of-range calls
  // below carry no assertion; they only have to return.
  SetUserUiText(utLens, "");
  EXPECT_EQ(UiText(ulUser, utLens), "Lens");
  SetUserUiText(kUiTextCount, "ignored");
  SetUserUiText(-5, "ignored");
}

TEST_F(LocaleEnvironment, SystemLanguageFollowsThePosixPrecedence) {
  // LC_ALL outranks LC_MESSAGES, which outranks LANG. The language is the code before '_', '.' or
  // '@', and codes with no table, as well as the C and POSIX locales, give English.
  const struct {
    const char* All;
    const char* Messages;
    const char* Lang;
    TUiLanguage Expected;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", ulGerman},
      {"", "fr_FR.UTF-8", "it_IT.UTF-8", ulFrench},  // empty counts as unset
      {nullptr, nullptr, "el_GR.UTF-8", ulGreek},
      {nullptr, nullptr, "es", ulSpanish},
      {nullptr, nullptr, "nl_BE@euro", ulDutch},
      {nullptr, nullptr, "pt_BR.ISO-8859-1", ulPortuguese},
      {nullptr, "ru_RU.KOI8-R", nullptr, ulRussian},
      {nullptr, nullptr, "C.UTF-8", ulEnglish},
      {nullptr, nullptr, "POSIX", ulEnglish},
      {nullptr, nullptr, "ja_JP.UTF-8", ulEnglish},
      {nullptr, nullptr, "dea_DE", ulEnglish},  // only the whole code counts
      {nullptr, nullptr, nullptr, ulEnglish},
  };
  for (const auto& c : cases) {
    Locale(c.All, c.Messages, c.Lang);
    EXPECT_EQ(ResolveUiLanguage(ulSystem), c.Expected) << (c.Lang ? c.Lang : "-");
  }
}

TEST_F(LocaleEnvironment, ConcreteLanguagesIgnoreTheLocale) {
  Locale("de_DE.UTF-8", nullptr, nullptr);
  EXPECT_EQ(ResolveUiLanguage(ulItalian), ulItalian);
  EXPECT_EQ(ResolveUiLanguage(ulUser), ulUser);
  // ulSystem goes through the locale and so gives the German word, while a concrete language
  // ignores the locale.
  EXPECT_EQ(UiText(ulSystem, utSave), "Speichern");
  EXPECT_EQ(UiText(ulEnglish, utSave), "Save");
}

}  // namespace
}  // namespace pictavo
