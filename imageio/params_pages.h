#pragma once
// The pages of the format-parameters dialog: which record fields each format's page
// edits, with what control, label and choices. The dialog builds its widgets from this
// table and the CLI's help lists the same fields, so the two cannot drift apart. Values
// travel as text, as the record's field table reads and writes them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imageio/image_io.h"

namespace pictavo {

enum TParamsControlKind : std::uint8_t { pkNumber, pkCheck, pkChoice, pkText, pkColor };

struct TParamsChoice {
  // Shown as it is, unless TextIndex names a language-table text (-1: none).
  const char* Text;
  int TextIndex;
  // The fields a pick of this item sets, as name and value.
  std::vector<std::pair<const char*, const char*>> Sets;
};

struct TParamsControl {
  TParamsControlKind Kind;
  int Label;          // language-table text
  const char* Field;  // the record field; none for choices, whose items name theirs
  int Min = 0, Max = 0;
  std::vector<TParamsChoice> Choices;
};

struct TParamsPage {
  std::uint16_t Bit;  // the page's bit in the dialog's pages argument
  TFileType FileType;
  const char* Caption;
  std::vector<TParamsControl> Controls;
};

constexpr std::uint16_t kAllParamsPages = 1;

// Every page in tab order: JPEG, TIFF, GIF, BMP, PCX, PNG, TGA.
const std::vector<TParamsPage>& ParamsPages();

// Bit 0 shows every page, a page's own bit shows it, bit 1 adds the page of `fileType`.
std::vector<const TParamsPage*> VisibleParamsPages(std::uint16_t pages, std::int32_t fileType);
// The page bit of a format, 0 when it has no page.
std::uint16_t ParamsPageBit(std::int32_t fileType);
// The pages for saving under `extension` (".jpg"): its format's page, else all of them.
std::uint16_t ParamsPagesForExtension(const std::string& extension);

std::string ChoiceText(const TParamsChoice& choice, TUiLanguage language);
// A control's current value: the field's text, or for choices the index of the first item
// whose settings all hold (0 when none does).
std::string ControlValue(const TParamsControl& control, const TImageParams& params);
// Sets a control's fields from its value; returns an error message, empty on success.
std::string StoreControl(const TParamsControl& control, const std::string& value, TImageParams& params);

}  // namespace pictavo
