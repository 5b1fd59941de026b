#pragma once
// Reading the print forms' fields: numbers typed in the user's locale or with the other
// decimal separator, the measure unit, and the arrow buttons' steps.
#include <string>
#include <string_view>

#include "imageio/image_io.h"
#include "printing/layout.h"

namespace pictavo {

// The values typed in the forms, as text, and the two choices as indices.
struct TLayoutInput {
  std::string Left = "1", Top = "1", Right = "1", Bottom = "1";
  std::string Width = "6", Height = "4";
  std::string Gamma = "1";
  int Position = 4;              // 0..8, row by row from the top left
  int SizeMode = smFitToPage;    // the size list's index
};

// Largest magnitude a typed value keeps; beyond it the value is clamped.
constexpr double kMaxLayoutValue = 10000;
constexpr double kLengthStep = 0.01;
constexpr double kGammaStep = 0.1;

// The number in `text`, read with the locale's decimal separator first and then with the
// first comma turned into a point (or, with no comma, the first point into a comma);
// `fallback` when neither reads or the value is not finite.
double ParseLayoutNumber(std::string_view text, double fallback, char decimalPoint);

// The layout in inches: margins fall back to 0, sizes and gamma to 1.
TPrintLayout ReadLayout(const TLayoutInput& input, TMeasureUnit unit, char decimalPoint);

// The value an arrow button leaves: the field's value plus `delta`, never below 0.
double StepLayoutNumber(std::string_view text, double delta, double fallback, char decimalPoint);

}  // namespace pictavo
