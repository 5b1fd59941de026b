#pragma once
// One widget for each control of a parameters page: spin box, check box, list, text field
// or colour button, holding its value as the page table's text.
#include <QString>
#include <functional>
#include <string>

#include "imageio/params_pages.h"

class QWidget;

namespace pictavo {

struct TParamsEditor {
  const TParamsControl* Control = nullptr;
  QWidget* Widget = nullptr;
  std::function<std::string()> Value;
};

// The editor shows `value`; `changed` runs on every edit. The widget is named after the
// field it edits (a choice after the first field its items set).
TParamsEditor MakeParamsEditor(const TParamsControl& control, const std::string& value, TUiLanguage language,
                               const std::function<void()>& changed);

// A control's label as the dialog shows it.
QString ParamsLabel(const TParamsControl& control, TUiLanguage language);

}  // namespace pictavo
