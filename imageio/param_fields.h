#pragma once
// The parameters record's fields by name, for the CLI's --param and info output and for
// the parameters dialog. Values travel as text: numbers, true/false, texts, colours as
// #RRGGBB, arrays as comma-separated numbers.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "imageio/params.h"

namespace pictavo {

// Ordered, so fields print in the order they are declared.
using TJson = nlohmann::ordered_json;

struct TParamField {
  const char* Name;
  // Texts lose the NUL padding some writers store; numbers keep their exact value.
  TJson (*ToJson)(const TImageParams&);
  // Sets the field from text; returns an error message, empty on success.
  std::string (*FromText)(TImageParams&, const std::string&);
};

const std::vector<TParamField>& ParamFields();
const TParamField* FindParamField(const std::string& name);
// Every field as one JSON object, in declared order.
TJson ParamsToJson(const TImageParams& params);
// Indented JSON text; bytes that are not UTF-8 (legacy 8-bit texts) become U+FFFD.
std::string JsonText(const TJson& json);

}  // namespace pictavo
