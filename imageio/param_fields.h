#pragma once
// The parameters record's fields by name, for the CLI's --param and info output and for
// the parameters dialog. Values travel as text: numbers, true/false, texts, colours as
// #RRGGBB, arrays as comma-separated numbers.
#include <string>
#include <vector>

#include "imageio/params.h"

namespace pictavo {

struct TParamField {
  const char* Name;
  // Reads the field as JSON text (numbers bare, texts quoted, arrays in brackets).
  std::string (*ToJson)(const TImageParams&);
  // Sets the field from text; returns an error message, empty on success.
  std::string (*FromText)(TImageParams&, const std::string&);
};

const std::vector<TParamField>& ParamFields();
const TParamField* FindParamField(const std::string& name);
// Every field as one JSON object, in declared order.
std::string ParamsToJson(const TImageParams& params);
std::string JsonQuote(const std::string& text);

}  // namespace pictavo
