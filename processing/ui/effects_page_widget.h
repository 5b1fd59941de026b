#pragma once
// One tab page of the effects dialog. A page edits its share of the dialog's parameter
// record through its controls and raises Changed after each edit; the dialog previews.
// Simple pages are assembled from field rows (slider pairs, spin edits, check boxes,
// lists); pages with more behaviour derive from this class.
#include <QWidget>
#include <functional>
#include <vector>

#include "imageio/image_io.h"
#include "processing/effects_pages.h"

class QAbstractButton;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace pictavo {

class TColorPicker;
class TSliderEdit;

// The parameter a control edits.
using TIntRef = std::function<std::int32_t&(TEffectParams&)>;
using TBoolRef = std::function<bool&(TEffectParams&)>;
using TColorRef = std::function<TColor&(TEffectParams&)>;

// Fixed endings of captions after the table's text.
inline constexpr char kColon[] = ":";
inline constexpr char kPercent[] = " (%):";

class TEffectsPageWidget : public QWidget {
  Q_OBJECT

 public:
  TEffectsPageWidget(TEffectsPage page, TEffectParams& params, QWidget* parent = nullptr);
  TEffectsPage Page() const { return page_; }

  // Makes every control show the parameters, raising nothing.
  void ShowParams();
  void SetTexts(TUiLanguage language);

  // A mouse pick on the preview: the source pixel under it and its colour in the
  // unchanged source. True when the page took it.
  virtual bool Pick(Qt::MouseButton button, QPoint sourcePixel, TColor color);
  // The page's effect on the whole target. False when it could not be applied (the
  // page has told the user why).
  virtual bool Apply(TBitmap& target, const TPreviewMapping& mapping, bool preview, const TWorkerProgress& progress);
  // The source the previews are made from has changed.
  virtual void SourceChanged(const TBitmap& source);
  // The preview has been refreshed from the source: `clean` is the unchanged preview.
  virtual void PreviewRefreshed(const TBitmap& clean);

  // Picks on the preview move these coordinates (the light's or the lens's centre).
  void SetPickTarget(TIntRef x, TIntRef y);

  // A labelled row; `named` (the field or its edit) takes the caption as accessible name.
  void AddRow(QFormLayout* form, int text, const char* suffix, QWidget* field, QWidget* named);
  // Field rows, each edits one parameter.
  TSliderEdit* AddSlider(QFormLayout* form, int text, const char* suffix, int minimum, int maximum, TIntRef ref,
                         int scale = 1);
  QSpinBox* AddSpin(QFormLayout* form, int text, const char* suffix, int minimum, int maximum, int step, TIntRef ref);
  QCheckBox* AddCheck(QFormLayout* form, int text, TBoolRef ref);
  QListWidget* AddList(QFormLayout* form, int text, const std::vector<int>& items, TIntRef ref);
  TColorPicker* AddColor(QFormLayout* form, int text, TColorRef ref);
  // A toggle button that stays down while the parameter is true.
  QAbstractButton* AddToggle(QAbstractButton* button, int text, TBoolRef ref);
  // A frame holding a form, captioned " text ".
  QFormLayout* AddFrame(QLayout* into, int text);

  // Captions whose texts come from the language table.
  void Caption(QLabel* label, int text, const char* suffix = "");
  void Caption(QAbstractButton* button, int text, const char* suffix = "");
  void Caption(QGroupBox* box, int text);
  void Caption(std::function<void(const QString&)> set, int text, const char* suffix = "");
  // Code to run after ShowParams has loaded the fields.
  void OnShow(std::function<void()> show) { loaders_.push_back(std::move(show)); }

 signals:
  void Changed();

 protected:
  TEffectParams& Params() { return params_; }
  // Controls set while this is true raise nothing.
  bool Loading() const { return loading_; }
  void Edited();

 private:
  // Ties a control to a parameter: the control's changes are stored and raise Changed
  // (not while loading); ShowParams sets the control from the parameter.
  template <typename W, typename Signal, typename Ref, typename Show>
  void Bind(W* control, Signal changed, Ref ref, Show show) {
    connect(control, changed, this, [this, ref](auto value) {
      if (loading_) return;
      ref(params_) = value;
      Edited();
    });
    OnShow([this, control, ref, show] { (control->*show)(ref(params_)); });
  }

  struct TCaptionEntry {
    std::function<void(const QString&)> Set;
    int Text;
    const char* Suffix;
  };
  TEffectsPage page_;
  TEffectParams& params_;
  std::vector<TCaptionEntry> captions_;
  std::vector<std::function<void()>> loaders_;
  TIntRef pickX_, pickY_;
  bool loading_ = false;
};

// The text at `index` of the language table.
QString UiQString(TUiLanguage language, int index);

}  // namespace pictavo
