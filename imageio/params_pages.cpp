/*
 * Builds the dialog's page table once and translates between its controls and the record's fields
 * through the field table's text form. Each page carries a distinct power-of-two bit from 4 up,
 * which leaves bits 0 and 1 free as flags for VisibleParamsPages. A plain control maps to one
 * field. A choice control maps an item index to a set of field values, and reading it back
 * searches for the first item whose values all match. Errors travel as text, empty on success.
 */
#include "imageio/params_pages.h"

#include <charconv>

#include "imageio/format_registry.h"
#include "imageio/language_table.h"
#include "imageio/param_fields.h"

namespace pictavo {

namespace {

// The upper bound for indices, positions, delays and page numbers: the range of an unsigned 16-bit
// value.
constexpr int kMaxPosition = 65535;

// One colour item sets two fields together; for example "256" sets SamplesPerPixel to 1 and
// BitsPerSample to 8.
TParamsChoice SamplesBits(const char* text, const char* samples, const char* bits) {
  return {text, -1, {{"SamplesPerPixel", samples}, {"BitsPerSample", bits}}};
}

TParamsControl Colors(std::vector<TParamsChoice> items) {
  return {pkChoice, utParamsColors, nullptr, 0, 0, std::move(items)};
}

// Items that each set one field to their position's value.
TParamsControl Enumerated(int label, const char* field, std::vector<std::pair<const char*, const char*>> items) {
  TParamsControl control{pkChoice, label, nullptr, 0, 0, {}};
  // An item's stored value need not equal its position: in the TIFF compression list, position 6
  // stores "8", since the values skip 6 and 7.
  for (const auto& [text, value] : items) control.Choices.push_back({text, -1, {{field, value}}});
  return control;
}

TParamsControl Number(int label, const char* field, int min, int max) { return {pkNumber, label, field, min, max, {}}; }
TParamsControl Check(int label, const char* field) { return {pkCheck, label, field, 0, 0, {}}; }
TParamsControl Text(int label, const char* field) { return {pkText, label, field, 0, 0, {}}; }
TParamsControl Color(int label, const char* field) { return {pkColor, label, field, 0, 0, {}}; }

// The uncompressed item takes its label from the language table, and the other is shown as "RLE".
// The off and on values are written as given, so TGA uses "false"/"true" and BMP and PCX use
// "0"/"1".
TParamsControl Compression(const char* field, const char* off, const char* on) {
  return {pkChoice, utParamsCompression, nullptr, 0, 0,
          {{"UNCOMPRESSED", utParamsUncompressed, {{field, off}}}, {"RLE", -1, {{field, on}}}}};
}

std::vector<TParamsPage> BuildPages() {
  // A lambda, so that PNG and TGA each get their own copy of the same three colour items.
  const auto paletteOrTrueColor = [] {
    return Colors({SamplesBits("B/W", "1", "1"), SamplesBits("256", "1", "8"), SamplesBits("16M", "3", "8")});
  };
  // Bits must stay distinct powers of two above 2, since VisibleParamsPages tests them with & and
  // reads 1 and 2 as flags.
  return {
      {4, ftJpeg, "JPEG",
       {Number(utParamsQuality, "JpegQuality", 0, 100),
        Enumerated(utParamsPhotometric, "JpegColorSpace",
                   {{"RGB", "0"}, {"Gray level", "1"}, {"YCbCr", "2"}, {"CMYK", "3"}, {"YCbCrK", "4"}}),
        Enumerated(utParamsDctMethod, "JpegDctMethod", {{"Integer", "0"}, {"Fast integer", "1"}, {"Floating point", "2"}}),
        Check(utParamsOptimalHuffman, "JpegOptimalHuffman"),
        Number(utParamsSmoothing, "JpegSmoothing", 0, 100),
        Check(utParamsProgressive, "JpegProgressive")}},
      {8, ftTiff, "TIFF",
       {Colors({SamplesBits("B/W", "1", "1"), SamplesBits("16", "1", "4"), SamplesBits("256", "1", "8"),
                SamplesBits("65536", "1", "16"), SamplesBits("16M", "3", "8")}),
        Enumerated(utParamsCompression, "TiffCompression",
                   {{"Uncompressed", "0"}, {"CCITT Huffman", "1"}, {"Group 3 Fax", "2"}, {"Group 3 Fax 2D", "3"},
                    {"Group 4 Fax", "4"}, {"LZW", "5"}, {"PackBits RLE", "8"}, {"Deflate", "9"}}),
        Enumerated(utParamsPhotometric, "TiffPhotometric", {{"RGB", "2"}, {"CMYK", "5"}, {"CIELAB", "7"}}),
        Number(utParamsImageIndex, "TiffImageIndex", 0, kMaxPosition),
        Number(utParamsXPos, "TiffXPos", 0, kMaxPosition),
        Number(utParamsYPos, "TiffYPos", 0, kMaxPosition),
        Text(utParamsName, "TiffDocumentName"),
        Text(utParamsDescription, "TiffImageDescription"),
        Text(utParamsPageName, "TiffPageName"),
        Number(utParamsPage, "TiffPageNumber", 0, kMaxPosition),
        Number(utParamsOf, "TiffPageCount", 0, kMaxPosition)}},
      {16, ftGif, "GIF",
       {Enumerated(utParamsColors, "BitsPerSample",
                   {{"B/W", "1"}, {"4", "2"}, {"8", "3"}, {"16", "4"}, {"32", "5"}, {"64", "6"}, {"128", "7"},
                    {"256", "8"}}),
        Number(utParamsImageIndex, "GifImageIndex", 0, kMaxPosition),
        Number(utParamsXPos, "GifXPos", 0, kMaxPosition),
        Number(utParamsYPos, "GifYPos", 0, kMaxPosition),
        Number(utParamsDelayTime, "GifDelayTime", 0, kMaxPosition),
        Check(utParamsTransparent, "GifTransparent"),
        Color(utParamsTransparentColor, "GifTranspColor"),
        Check(utParamsInterlaced, "GifInterlaced"),
        Color(utParamsBackground, "GifBackground")}},
      {32, ftBmp, "BMP",
       {Colors({SamplesBits("B/W", "1", "1"), SamplesBits("16", "1", "4"), SamplesBits("256", "1", "8"),
                SamplesBits("65536", "3", "5"), SamplesBits("16M", "3", "8"), SamplesBits("16M (32bit)", "3", "8")}),
        Compression("BmpCompression", "0", "1")}},
      {64, ftPcx, "PCX",
       {Colors({SamplesBits("B/W", "1", "1"), SamplesBits("16", "1", "4"), SamplesBits("256", "1", "8"),
                SamplesBits("16M", "3", "8")}),
        Compression("PcxCompression", "0", "1")}},
      {128, ftPng, "PNG",
       {paletteOrTrueColor(),
        Color(utParamsBackground, "PngBackground"),
        Check(utParamsInterlaced, "PngInterlaced"),
        Enumerated(utParamsFilter, "PngFilter", {{"NONE", "0"}, {"SUB", "1"}, {"PAETH", "2"}}),
        Enumerated(utParamsCompressionLevel, "PngCompression",
                   {{"NONE", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"},
                    {"7", "7"}, {"8", "8"}, {"MAX", "9"}})}},
      {256, ftTga, "TGA",
       {paletteOrTrueColor(),
        Color(utParamsBackground, "TgaBackground"),
        Compression("TgaCompressed", "false", "true"),
        Text(utParamsName, "TgaName"),
        Text(utParamsDescription, "TgaDescription")}},
  };
}

// The field's value as plain text: texts as they are, anything else as its JSON.
std::string FieldText(const char* name, const TImageParams& params) {
  const TParamField* field = FindParamField(name);
  // An unknown name yields empty text, which matches no non-empty choice value.
  if (!field) return {};
  const TJson json = field->ToJson(params);
  // Strings come back unquoted, while numbers and booleans come back as dumped JSON, such as "8"
  // or "true". ControlValue compares these texts with the choice values, so a choice value has to
  // be spelled the way the field table dumps it.
  return json.is_string() ? json.get<std::string>() : json.dump();
}

std::string StoreField(const char* name, const std::string& value, TImageParams& params) {
  const TParamField* field = FindParamField(name);
  if (!field) return std::string("unknown parameter ") + name;
  const std::string error = field->FromText(params, value);
  // The field name is put in front, for example "JpegQuality " followed by the field table's
  // message.
  return error.empty() ? error : std::string(name) + " " + error;
}

}  // namespace

const std::vector<TParamsPage>& ParamsPages() {
  // Built on the first call and never changed, so the page pointers that VisibleParamsPages hands
  // out stay valid for the rest of the program.
  static const std::vector<TParamsPage> pages = BuildPages();
  return pages;
}

std::vector<const TParamsPage*> VisibleParamsPages(std::uint16_t pages, std::int32_t fileType) {
  std::vector<const TParamsPage*> visible;
  for (const TParamsPage& page : ParamsPages())
    if ((pages & 1) || (pages & page.Bit) || ((pages & 2) && page.FileType == fileType)) visible.push_back(&page);
  return visible;
}

std::uint16_t ParamsPageBit(std::int32_t fileType) {
  for (const TParamsPage& page : ParamsPages())
    if (page.FileType == fileType) return page.Bit;
  return 0;
}

std::uint16_t ParamsPagesForExtension(const std::string& extension) {
  // The leading dot is optional, so ".png" and "png" look up the same entry.
  const TFormatEntry* entry = EntryByExtension(extension.starts_with('.') ? extension.substr(1) : extension);
  const std::uint16_t bit = entry ? ParamsPageBit(entry->FileType) : 0;
  // An unknown extension, or a format with no page, opens every page rather than none.
  return bit ? bit : kAllParamsPages;
}

std::string ChoiceText(const TParamsChoice& choice, TUiLanguage language) {
  return choice.TextIndex >= 0 ? std::string(UiText(language, choice.TextIndex)) : choice.Text;
}

std::string ControlValue(const TParamsControl& control, const TImageParams& params) {
  if (control.Kind != pkChoice) return FieldText(control.Field, params);
  for (std::size_t i = 0; i < control.Choices.size(); ++i) {
    bool holds = true;
    // Every pair of the item must hold.
    for (const auto& [field, value] : control.Choices[i].Sets) holds = holds && FieldText(field, params) == value;
    if (holds) return std::to_string(i);
  }
  return "0";
}

std::string StoreControl(const TParamsControl& control, const std::string& value, TImageParams& params) {
  if (control.Kind != pkChoice) return StoreField(control.Field, value, params);
  std::size_t index = 0;
  // Parsing must consume the whole text, so "2x", "" and "-1" are all rejected, and so is an index
  // past the last item.
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
  if (ec != std::errc() || end != value.data() + value.size() || index >= control.Choices.size())
    return "no such choice: " + value;
  for (const auto& [field, v] : control.Choices[index].Sets)
    if (std::string error = StoreField(field, v, params); !error.empty()) return error;
  return {};
}

}  // namespace pictavo
