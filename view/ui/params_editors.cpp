/*
 * Creates one Qt widget per parameters control, by its kind, and pairs it with a Value closure
 * that reads the widget back as the page table's text: decimal integers for numbers and list
 * indices, "true" or "false" for check boxes, and the colour name for colour buttons. Each change
 * signal is connected with the widget itself as context, so `changed` stops being called once that
 * widget is destroyed.
 */
#include "view/ui/params_editors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "imageio/language_table.h"

namespace pictavo {

namespace {

TParamsEditor NumberEditor(const TParamsControl& control, const std::string& value, const std::function<void()>& changed) {
  auto* box = new QSpinBox;
  // The range is set before the value so the value is clamped to Min..Max rather than to the spin
  // box's default range; text that is not a number reads as 0.
  box->setRange(control.Min, control.Max);
  box->setValue(QString::fromStdString(value).toInt());
  QObject::connect(box, &QSpinBox::valueChanged, box, changed);
  return {&control, box, [box] { return std::to_string(box->value()); }};
}

TParamsEditor CheckEditor(const TParamsControl& control, const std::string& value, TUiLanguage language,
                          const std::function<void()>& changed) {
  auto* box = new QCheckBox(ParamsLabel(control, language));
  // Only the exact text "true" checks the box.
  box->setChecked(value == "true");
  QObject::connect(box, &QCheckBox::toggled, box, changed);
  return {&control, box, [box] { return std::string(box->isChecked() ? "true" : "false"); }};
}

TParamsEditor ChoiceEditor(const TParamsControl& control, const std::string& value, TUiLanguage language,
                           const std::function<void()>& changed) {
  auto* list = new QComboBox;
  for (const TParamsChoice& choice : control.Choices) list->addItem(QString::fromStdString(ChoiceText(choice, language)));
  // The stored text is the item's index; unparsable text selects item 0.
  list->setCurrentIndex(QString::fromStdString(value).toInt());
  QObject::connect(list, &QComboBox::currentIndexChanged, list, changed);
  return {&control, list, [list] { return std::to_string(list->currentIndex()); }};
}

TParamsEditor TextEditor(const TParamsControl& control, const std::string& value, const std::function<void()>& changed) {
  auto* field = new QLineEdit(QString::fromStdString(value));
  QObject::connect(field, &QLineEdit::textChanged, field, changed);
  return {&control, field, [field] { return field->text().toStdString(); }};
}

void ShowColor(QPushButton* button, const QColor& color) {
  // The button text doubles as the stored value, a "#RRGGBB" name read back by Value and by the
  // picker.
  button->setText(color.name().toUpper());
  button->setStyleSheet(QString("QPushButton { background: %1; color: %2; }")
                            .arg(color.name(), color.lightness() < 128 ? "white" : "black"));
}

TParamsEditor ColorEditor(const TParamsControl& control, const std::string& value, const std::function<void()>& changed) {
  auto* button = new QPushButton;
  ShowColor(button, QColor(QString::fromStdString(value)));
  QObject::connect(button, &QPushButton::clicked, button, [button, changed] {
    const QColor picked = QColorDialog::getColor(QColor(button->text()), button);
    // Cancelling the picker returns an invalid colour, so the button and `changed` are left alone.
    if (!picked.isValid()) return;
    ShowColor(button, picked);
    changed();
  });
  return {&control, button, [button] { return button->text().toStdString(); }};
}

}  // namespace

QString ParamsLabel(const TParamsControl& control, TUiLanguage language) {
  const std::string_view text = UiText(language, control.Label);
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

TParamsEditor MakeParamsEditor(const TParamsControl& control, const std::string& value, TUiLanguage language,
                               const std::function<void()>& changed) {
  TParamsEditor editor;
  switch (control.Kind) {
    case pkNumber: editor = NumberEditor(control, value, changed); break;
    case pkCheck: editor = CheckEditor(control, value, language, changed); break;
    case pkChoice: editor = ChoiceEditor(control, value, language, changed); break;
    case pkText: editor = TextEditor(control, value, changed); break;
    case pkColor: editor = ColorEditor(control, value, changed); break;
  }
  // With no Field, the name is the first field set by the first choice's first pair.
  editor.Widget->setObjectName(control.Field ? control.Field : control.Choices.front().Sets.front().first);
  return editor;
}

}  // namespace pictavo
