// The effects dialog as the user drives it: its pages and captions, the filter files, the
// slider edits, previews, picks on a zoomed view, and what OK, Cancel and "<<" leave.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <stdexcept>

#include "gui/gui_test_support.h"
#include "imageio/language_table.h"
#include "processing/colour_adjust.h"
#include "processing/effects/fourier_image.h"
#include "processing/ui/effects_dialog_ui.h"
#include "processing/ui/effects_form.h"
#include "processing/ui/effects_page_widget.h"
#include "processing/ui/equalization_page.h"
#include "processing/ui/filter_page.h"
#include "processing/ui/histogram_box.h"
#include "processing/ui/slider_edit.h"
#include "view/image_view.h"
#include "workspace/child_view.h"
#include "workspace/main_form.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Fills a w x h bitmap with colours that differ from pixel to pixel. Components wrap through the
// uint8_t cast; for example x = 40, y = 0 gives a first component of 280 - 256 = 24. The third
// component always stays between 100 and 199.
TBitmap Pattern(std::int32_t w, std::int32_t h) {
  TBitmap b(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      b.SetPixel(x, y, {std::uint8_t(x * 7 + y), std::uint8_t(x * 3 + y * 5), std::uint8_t(100 + (x ^ y) % 100)});
  return b;
}

// The slider pair that edits a parameter, found by its label's text.
TSliderEdit* SliderNamed(QWidget* page, const QString& name) {
  // Returns the first pair whose edit has that accessible name, or nullptr if there is none. Type
  // and the tests use the result without checking it.
  for (TSliderEdit* s : page->findChildren<TSliderEdit*>())
    if (s->Edit()->accessibleName() == name) return s;
  return nullptr;
}

void Type(TSliderEdit* pair, const QString& text) {
  // The whole text is selected first so that the typed text replaces the old value instead of
  // being added to it.
  pair->Edit()->selectAll();
  QTest::keyClicks(pair->Edit(), text);
}

void Settle() {
  // Three passes let work posted while an earlier pass was being handled, such as zero-delay
  // timers, also run before the caller's checks.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool IsEllipse(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // The test uses a centre of ((w - 1) / 2, (h - 1) / 2) and radii w / 2 and h / 2. For 30 x 20,
  // corner (0, 0) gives 0.935 + 0.9025 > 1, so it is outside; (15, 10) gives about 0.001 + 0.0025,
  // so it is inside.
  const double dx = (x - (w - 1) / 2.0) / (w / 2.0), dy = (y - (h - 1) / 2.0) / (h / 2.0);
  return dx * dx + dy * dy <= 1;
}

// A dialog on a pattern of the given size, shown with its texts in English.
struct TOpenForm {
  // Session is declared before Form, so it is built before the form and destroyed after it.
  TEffectsSession Session;
  std::unique_ptr<TfrmEffects> Form;
  TOpenForm(std::int32_t width, std::int32_t height, std::uint16_t pages = kAllEffectsPages) {
    Session.Source = Pattern(width, height);
    Session.Pages = pages;
    Session.Language = ulEnglish;
    Form = std::make_unique<TfrmEffects>(Session);
    // The form is shown and events are settled so that each test starts from a laid-out dialog.
    Form->show();
    Settle();
  }
};

}  // namespace

class EffectsDialogTest : public QObject {
  Q_OBJECT

 private:
  // Runs ShowEffectsDialog on `view` and lets `drive` work the shown dialog.
  bool RunDialog(THeadlessView& view, std::uint16_t pages, std::function<void(TfrmEffects&)> drive) {
    // ShowEffectsDialog's result is returned; the tests read true as "the edit was applied".
    TImageProc proc;
    proc.SetAttachedView(&view);
    // drive is captured by value because the handler outlives this call's parameter.
    proc.OnPreview = [drive](TImageProc&, TfrmEffects& form) {
      // The zero-delay timer makes drive run from the event loop after OnPreview has returned.
      // Because the form is the timer's context, Qt drops the call if the form is destroyed first.
      QTimer::singleShot(0, &form, [&form, drive] {
        Settle();
        drive(form);
        // A failed check inside `drive` returns early; the dialog must still close.
        if (form.isVisible()) form.reject();
      });
    };
    return proc.ShowEffectsDialog(pages);
  }

 private slots:
  void initTestCase() { RegisterEffectsDialogUi(); }

  // Each row gives a page mask and the tab captions it must show, in order. The "all" row shows
  // that tabs follow one fixed order, with the sets mixed together.
  void PagesShowTheirTabsInOrderWithEnglishCaptions_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("effects") << 4000
                             << QStringList{"User filter", "Bump map", "Lens", "Wave", "Morphing filters", "Rotate"};
    QTest::newRow("colour") << 4190 << QStringList{"Contrast", "HSV", "HSL", "RGB", "Equalization", "FFT"};
    QTest::newRow("all") << 1
                         << QStringList{"Contrast", "HSV", "HSL", "RGB", "User filter", "Equalization", "Bump map",
                                        "Lens", "Wave", "Morphing filters", "Rotate", "FFT"};
  }
  void PagesShowTheirTabsInOrderWithEnglishCaptions() {
    QFETCH(int, pages);
    QFETCH(QStringList, tabs);
    TOpenForm open(40, 30, std::uint16_t(pages));
    TfrmEffects& form = *open.Form;
    QStringList shown;
    for (int i = 0; i < form.Tabs()->count(); ++i) shown << form.Tabs()->tabText(i);
    QCOMPARE(shown, tabs);
    QCOMPARE(form.Tabs()->currentIndex(), 0);
    // Captions come out in English because TOpenForm sets the session's language to ulEnglish.
    QCOMPARE(form.windowTitle(), QString("Preview"));
    QCOMPARE(form.PreviewButton()->text(), QString("Preview"));
    QCOMPARE(form.LockButton()->toolTip(), QString("Lock preview"));
    QCOMPARE(form.CopyBackButton()->toolTip(), QString("Copy Result to Original"));
  }

  // Picking the Emboss preset with a click sets the first coefficient to -1. SaveTo must then
  // write exactly the bytes given here.
  void FilterFilesSaveAndLoadTheRecord() {
    TOpenForm open(20, 20);
    TfrmEffects& form = *open.Form;
    QVERIFY(form.SelectPage(epUserFilter));
    Settle();
    auto* page = static_cast<TFilterPage*>(form.Page(epUserFilter));
    QCOMPARE(page->Presets()->currentItem()->text(), QString("None"));
    QTemporaryDir dir;
    const QString path = dir.filePath("emboss.flt");
    QListWidgetItem* emboss = page->Presets()->findItems("Emboss", Qt::MatchExactly).first();
    QTest::mouseClick(page->Presets()->viewport(), Qt::LeftButton, {},
                      page->Presets()->visualItemRect(emboss).center());
    QCOMPARE(page->Coefficient(0)->value(), -1);
    QVERIFY(page->SaveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll().toHex(' '),
             QByteArray("01 03 03 ff ff ff ff 00 00 00 00 01 00 00 00 ff ff ff ff 01 00 00 00 01 00 00 00 "
                        "ff ff ff ff 00 00 00 00 01 00 00 00 01 00 00 00"));

    // A file that is not a filter clears every value; a short one keeps the rest zero.
    QFile wrong(dir.filePath("wrong.flt"));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    // This file's header differs from the one SaveTo wrote. LoadFrom still returns true, but every
    // coefficient and the divisor must read 0.
    wrong.write(QByteArray::fromHex("010304") + QByteArray(40, '\x11'));
    wrong.close();
    QVERIFY(page->LoadFrom(wrong.fileName()));
    for (int i = 0; i < 9; ++i) QCOMPARE(page->Coefficient(i)->value(), 0);
    QCOMPARE(page->Divisor()->text(), QString("0"));
    QFile shortFile(dir.filePath("short.flt"));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    // A file cut short just after the first byte of its fifth value must still load. expected
    // lists what the page must then show, with every value past the end zero.
    shortFile.write(QByteArray::fromHex("010303" "02000000" "03000000" "04000000" "05000000" "06"));
    shortFile.close();
    QVERIFY(page->LoadFrom(shortFile.fileName()));
    const int expected[9] = {2, 3, 4, 5, 6, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) QCOMPARE(page->Coefficient(i)->value(), expected[i]);
    // The form's parameters follow the page, so the loaded divisor is 0 there as well.
    QCOMPARE(form.Params().Filter.Divisor, 0);

    // A missing file is reported and changes nothing.
    AnswerNextMessageBox("OK");
    QVERIFY(!page->LoadFrom(dir.filePath("missing.flt")));
    QVERIFY(DialogWasAnswered());
    QCOMPARE(page->Coefficient(0)->value(), 2);
  }

  // A typed 500 is limited to 100 in the slider, the edit and the parameters. A lone "-" is left
  // in the edit instead of being replaced, so typing "40" after it gives -40. Moving the slider
  // writes its value back into the edit.
  void TypedValuesAreLimitedWithoutFightingASign() {
    TOpenForm open(20, 20);
    TfrmEffects& form = *open.Form;
    TSliderEdit* contrast = SliderNamed(form.Page(epContrast), "Contrast");
    QVERIFY(contrast);
    Type(contrast, "500");
    QCOMPARE(contrast->Slider()->value(), 100);
    QCOMPARE(contrast->Edit()->text(), QString("100"));
    QCOMPARE(form.Params().Contrast, 100);
    Type(contrast, "-");
    QCOMPARE(contrast->Edit()->text(), QString("-"));
    QTest::keyClicks(contrast->Edit(), "40");
    QCOMPARE(form.Params().Contrast, -40);
    contrast->Slider()->setValue(-7);
    QCOMPARE(contrast->Edit()->text(), QString("-7"));
  }

  void SlidersHaveThumbsTenPixelsLong() {
    TOpenForm open(20, 20);
    const QList<QSlider*> sliders = open.Form->findChildren<QSlider*>();
    QVERIFY(!sliders.isEmpty());
    // Every slider's thumb must be 10 pixels wide, whatever its orientation.
    for (QSlider* slider : sliders) {
      QStyleOptionSlider option;
      option.initFrom(slider);
      option.orientation = slider->orientation();
      option.minimum = slider->minimum();
      option.maximum = slider->maximum();
      option.sliderPosition = option.sliderValue = slider->value();
      const QRect thumb = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
      QCOMPARE(thumb.width(), 10);
    }
  }

  // The component's font is the dialog's; while the dialog is open the document's view
  // takes no selection, and it is unlocked however the dialog ends.
  void TheViewIsLockedWhileTheDialogIsOpen_data() {
    // The "exception" ending makes OnPreview throw before any timer is started, so
    // ShowEffectsDialog must pass the exception on.
    QTest::addColumn<QString>("ending");
    for (const char* ending : {"ok", "cancel", "close", "exception"}) QTest::newRow(ending) << QString(ending);
  }
  // drag presses at (3, 3), moves to (30, 25), releases, and reports whether the view then has a
  // selection. After every ending, including the thrown one, the view must be unlocked and must
  // select again. The in-dialog checks are skipped when the timer never ran.
  void TheViewIsLockedWhileTheDialogIsOpen() {
    QFETCH(QString, ending);
    TImageView view;
    const TBitmap picture = Pattern(40, 30);
    view.AssignBitmap(&picture);
    view.resize(200, 150);
    view.show();
    const auto drag = [&view] {
      QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
      QTest::mouseMove(view.viewport(), QPoint(30, 25));
      QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(30, 25));
      return view.SelectionPresent();
    };
    TImageProc proc;
    proc.SetAttachedView(&view);
    // The font is passed as QFont::toString text, and the dialog must take its 15-point size.
    proc.PreviewFont = QFont("Sans", 15).toString().toStdString();
    bool lockedWhileOpen = false, selectedWhileOpen = true;
    int pointSize = 0;
    proc.OnPreview = [&](TImageProc&, TfrmEffects& form) {
      if (ending == "exception") throw std::runtime_error("preview handler failed");
      QTimer::singleShot(0, &form, [&] {
        lockedWhileOpen = view.CanvasLocked();
        pointSize = form.font().pointSize();
        selectedWhileOpen = drag();
        if (ending == "ok") form.accept();
        if (ending == "cancel") form.reject();
        // close is called after accept and reject as well; for the "close" ending it is the only
        // way the dialog is left.
        form.close();
      });
    };
    bool thrown = false;
    try {
      proc.ShowEffectsDialog(kColorAdjustPages);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    QCOMPARE(thrown, ending == "exception");
    QVERIFY(!view.CanvasLocked());
    QVERIFY(drag());
    if (thrown) return;
    QVERIFY(lockedWhileOpen);
    QVERIFY(!selectedWhileOpen);
    QCOMPARE(pointSize, 15);
  }

  // The one-bit mask marks the ellipse inside 30 x 20. The expected image adds 100 to every
  // channel over the whole rectangle. Pixels inside the ellipse must match it, and pixels outside
  // must match the original.
  void OkOnAnEllipseChangesOnlyItsInside() {
    THeadlessView view;
    view.Image() = Pattern(30, 20);
    const TBitmap before = view.Image();
    TImageMask& sel = view.SelectionMask();
    sel.Allocate(30, 20, 1);
    for (std::int32_t y = 0; y < 20; ++y)
      for (std::int32_t x = 0; x < 30; ++x)
        if (IsEllipse(x, y, 30, 20)) sel.SetPixel(x, y, 1);
    const bool applied = RunDialog(view, 4190, [](TfrmEffects& form) {
      QVERIFY(form.SelectPage(epRgb));
      Settle();
      for (const char* name : {"Red", "Green", "Blue"}) Type(SliderNamed(form.Page(epRgb), name), "100");
      form.accept();
    });
    QVERIFY(applied);
    TBitmap brighter = before;
    AddToChannels(brighter, {0, 0, 30, 20}, {}, 100, 100, 100);
    for (std::int32_t y = 0; y < 20; ++y)
      for (std::int32_t x = 0; x < 30; ++x)
        QCOMPARE(view.Image().GetPixel(x, y), (IsEllipse(x, y, 30, 20) ? brighter : before).GetPixel(x, y));
  }

  // Cancel must leave the pixels as they were and must not count a single change on the view.
  void CancelLeavesTheImage() {
    THeadlessView view;
    view.Image() = Pattern(30, 20);
    const TBitmap before = view.Image();
    const bool applied = RunDialog(view, 4190, [](TfrmEffects& form) {
      Type(SliderNamed(form.Page(epContrast), "Contrast"), "80");
      form.reject();
    });
    QVERIFY(!applied);
    QCOMPARE(view.Image(), before);
    QCOMPARE(view.ChangeCount, 0);
  }

  // Rotating through the dialog must give the same pixels as calling Rotate(true, 90) directly.
  // The 30 x 20 picture becomes 20 wide.
  void WholeImageRotationEqualsRotate() {
    THeadlessView view;
    view.Image() = Pattern(30, 20);
    THeadlessView reference;
    reference.Image() = view.Image();
    TImageProc direct;
    direct.SetAttachedView(&reference);
    direct.Rotate(true, 90);
    QVERIFY(RunDialog(view, 4000, [](TfrmEffects& form) {
      QVERIFY(form.SelectPage(epRotate));
      Settle();
      Type(SliderNamed(form.Page(epRotate), "Rotate"), "90");
      // The parameter holds the typed angle times 100: 90 gives 9000.
      QCOMPARE(form.Params().RotateAngle, 9000);
      form.accept();
    }));
    QCOMPARE(view.Image().Width(), 20);
    QVERIFY(view.Image() == reference.Image());
  }

  // All nine coefficients are set to INT_MAX and the divisor to -1, and every pixel of the result
  // must then be black.
  void HugeCoefficientsWithNegativeDivisorApply() {
    THeadlessView view;
    view.Image() = Pattern(16, 12);
    QVERIFY(RunDialog(view, 4000, [](TfrmEffects& form) {
      auto* page = static_cast<TFilterPage*>(form.Page(epUserFilter));
      form.LockButton()->setChecked(true);
      for (int i = 0; i < 9; ++i) page->Coefficient(i)->setValue(INT_MAX);
      page->Divisor()->selectAll();
      QTest::keyClicks(page->Divisor(), "-1");
      QCOMPARE(form.Params().Filter.Divisor, -1);
      Settle();
      form.accept();
    }));
    for (std::int32_t y = 0; y < 12; ++y)
      for (std::int32_t x = 0; x < 16; ++x) QCOMPARE(view.Image().GetPixel(x, y), (TBgrTriple{0, 0, 0}));
  }

  // The source view is zoomed to 300 % and then 150 %, and scrolled. The scroll values are read
  // back because a scrollbar limits them to its range. TPreviewMapping turns image point (60, 45)
  // into preview coordinates. The result view's geometry turns those into a viewport pixel. A
  // left-button pick there must set the lens centre to exactly (60, 45).
  void PicksLandWhereTheLensIsShownOnAZoomedScrolledView() {
    TOpenForm open(300, 200, kEffectsPages);
    TfrmEffects& form = *open.Form;
    QVERIFY(form.SelectPage(epLens));
    Settle();
    TImageView* source = form.SourceView();
    for (double zoom : {300.0, 150.0}) {
      source->SetZoom(zoom);
      source->horizontalScrollBar()->setValue(50);
      source->verticalScrollBar()->setValue(40);
      Settle();
      const TPreviewMapping m{zoom / 100, source->horizontalScrollBar()->value(), source->verticalScrollBar()->value()};
      const QPoint shown(m.ToPreviewX(60), m.ToPreviewY(45));
      const QPointF at = form.ResultView()->Geometry().ImageToViewport(QPointF(shown));
      form.PickAt(at.toPoint(), Qt::LeftButton);
      QCOMPARE(form.Params().Lens.CenterX, 60);
      QCOMPARE(form.Params().Lens.CenterY, 45);
    }
  }

  // With the preview locked, a single slider change yields `one` image changes once events settle.
  // Four changes made in a row before settling must yield only one more such batch, for 2 * one in
  // total.
  void PreviewsOfOneTurnAreCoalesced() {
    TOpenForm open(60, 40);
    TfrmEffects& form = *open.Form;
    form.LockButton()->setChecked(true);
    Settle();
    int changes = 0;
    connect(form.ResultView(), &TImageView::ImageChange, this, [&changes] { ++changes; });
    TSliderEdit* contrast = SliderNamed(form.Page(epContrast), "Contrast");
    contrast->Slider()->setValue(10);
    Settle();
    const int one = changes;
    QVERIFY(one > 0);
    for (int v : {20, 30, 40, 50}) contrast->Slider()->setValue(v);
    Settle();
    QCOMPARE(changes, 2 * one);
  }

  // After a brightness of 30, "<<" must make the source view equal the pattern brightened by 30,
  // and must set the slider and the parameter back to 0.
  void CopyBackMakesTheResultTheSourceAndResetsThePage() {
    TOpenForm open(60, 40);
    TfrmEffects& form = *open.Form;
    Type(SliderNamed(form.Page(epContrast), "Brightness"), "30");
    TBitmap expected = Pattern(60, 40);
    AddToChannels(expected, {0, 0, 60, 40}, {}, 30, 30, 30);
    form.CopyBackButton()->click();
    Settle();
    QVERIFY(form.SourceView()->Image() == expected);
    QCOMPARE(SliderNamed(form.Page(epContrast), "Brightness")->Edit()->text(), QString("0"));
    QCOMPARE(form.Params().Brightness, 0);
  }

  // The histogram starts as gray. Unchecking Gray and checking Red switches it to red.
  void EqualizationGripsPushEachOtherAndSetTheCheckedChannels() {
    TOpenForm open(40, 30, kColorAdjustPages);
    TfrmEffects& form = *open.Form;
    QVERIFY(form.SelectPage(epEqualization));
    Settle();
    auto* page = static_cast<TEqualizationPage*>(form.Page(epEqualization));
    QCOMPARE(page->Histogram()->Kinds(), int(THistogramBox::hkGray));
    page->Channels()->item(3)->setCheckState(Qt::Unchecked);  // Gray
    page->Channels()->item(0)->setCheckState(Qt::Checked);    // Red
    QCOMPARE(page->Histogram()->Kinds(), int(THistogramBox::hkRed));
    // Moving the low grip past the high one pushes the high grip along to 120.2. Only the checked
    // red channel, the third component of a blue-first triple, takes 120 in Levels. The other
    // channels keep 0 and 255, and Threshold stays zero.
    page->LevelsRuler()->MoveGrip(TDualGripRuler::grHigh, 90.7);
    page->LevelsRuler()->MoveGrip(TDualGripRuler::grLow, 120.2);
    QCOMPARE(page->LevelsRuler()->High(), 120.2);
    QCOMPARE(form.Params().Levels.Low, (TBgrTriple{0, 0, 120}));
    QCOMPARE(form.Params().Levels.High, (TBgrTriple{255, 255, 120}));
    QCOMPARE(form.Params().Threshold.Low, (TBgrTriple{0, 0, 0}));
    // "<<" starts the page afresh.
    form.CopyBackButton()->click();
    QCOMPARE(page->LevelsRuler()->Low(), 0.0);
    QCOMPARE(page->Histogram()->Kinds(), int(THistogramBox::hkGray));
  }

  // The Effects command opens a six-tab dialog starting at User filter, and rejecting it records
  // no undo step. The ColorAdjust command opens at Contrast. Accepting a brightness change alters
  // the image, marks the document modified and enables Undo, and Undo restores the earlier pixels.
  void WorkspaceCommandsOpenTheirPagesAndOkIsUndoable() {
    TMainForm main;
    main.show();
    TfrmChildView* doc = main.OpenDocument("Untitled", true);
    const TBitmap picture = Pattern(50, 40);
    doc->View()->AssignBitmap(&picture);
    doc->View()->Proc().ClearUndo();
    const TBitmap before = doc->View()->Image();
    QStringList tabs;
    AnswerNextDialog([&tabs](QWidget* w) {
      auto* form = qobject_cast<TfrmEffects*>(w);
      QVERIFY(form);
      tabs << form->Tabs()->tabText(0) << QString::number(form->Tabs()->count());
      form->reject();
    });
    main.RunCommand(TCommand::Effects);
    QCOMPARE(tabs, (QStringList{"User filter", "6"}));
    QVERIFY(!doc->View()->Proc().CanUndo());
    AnswerNextDialog([](QWidget* w) {
      auto* form = qobject_cast<TfrmEffects*>(w);
      QVERIFY(form);
      QCOMPARE(form->Tabs()->tabText(0), QString("Contrast"));
      Type(SliderNamed(form->Page(epContrast), "Brightness"), "20");
      form->accept();
    });
    main.RunCommand(TCommand::ColorAdjust);
    QVERIFY(!(doc->View()->Image() == before));
    QVERIFY(doc->Modified);
    QVERIFY(main.Actions().MenuItem(TCommand::Undo)->isEnabled());
    main.RunCommand(TCommand::Undo);
    QVERIFY(doc->View()->Image() == before);
    // Modified is cleared again, so main is destroyed with no unsaved document.
    doc->Modified = false;
  }

  // For a 64 x 48 picture the frequency view is 128 x 128 and the result view 128 x 96. A view
  // with the accessible name "Frequencies" takes the place of the first image view found.
  // Selecting an 8 x 8 block there and accepting must change the pixels but keep the width at 64.
  void FourierPageFiltersThePreviewAndRefusesWhatWouldNotFit() {
    THeadlessView view;
    view.Image() = Pattern(64, 48);
    const TBitmap before = view.Image();
    QVERIFY(RunDialog(view, 4190, [](TfrmEffects& form) {
      QVERIFY(form.SelectPage(epFft));
      Settle();
      TImageView* frequencies = form.findChild<TImageView*>(QString(), Qt::FindChildrenRecursively);
      for (TImageView* v : form.findChildren<TImageView*>())
        if (v->accessibleName() == "Frequencies") frequencies = v;
      QCOMPARE(frequencies->Image().Width(), 128);
      QCOMPARE(frequencies->Image().Height(), 128);
      QCOMPARE(form.ResultView()->Image().Width(), 128);
      QCOMPARE(form.ResultView()->Image().Height(), 96);
      frequencies->SelectImageRect(QRect(60, 60, 8, 8));
      form.accept();
    }));
    QCOMPARE(view.Image().Width(), 64);
    QVERIFY(!(view.Image() == before));

    // For a 2 x 8193 picture, OK shows a message box and leaves the dialog open. It is then
    // rejected, so RunDialog must return false.
    THeadlessView tall;
    tall.Image() = Pattern(2, 8193);
    QVERIFY(RunDialog(tall, 4190, [](TfrmEffects& form) {
      QVERIFY(form.SelectPage(epFft));
      Settle();
      AnswerNextMessageBox("OK");
      form.accept();
      QVERIFY(DialogWasAnswered());
      QVERIFY(form.isVisible());
      form.reject();
    }) == false);
  }
};

QTEST_MAIN(EffectsDialogTest)
#include "effects_dialog_test.moc"
