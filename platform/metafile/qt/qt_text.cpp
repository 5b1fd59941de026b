/*
 * Turns a font spec into a QFont using GDI's height sign rules, then draws one text run with it.
 * MakeFont clamps every pixel size to 1..4000. For a positive height, MakeFont sizes the font a
 * second time so that ascent plus descent fills the asked height, and it stretches the glyphs when
 * a character width is given. DrawTextRun measures the run in one of two ways: it sums the given
 * advances, or it asks the font metrics. It uses that width to place the run by its alignment
 * bits, rotates the run, fills an opaque background if asked, draws the text and returns the
 * width.
 */
#include "platform/metafile/qt/qt_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace pictavo::metafile {

namespace {
constexpr std::uint32_t kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24;
constexpr int kMaxPixelSize = 4000;
constexpr double kMaxRunWidth = 1 << 22;

QFont MakeFont(const TFontSpec& spec) {
  QFont font(spec.Face.empty() ? QStringLiteral("sans-serif") : QString::fromUtf8(spec.Face));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setWeight(QFont::Weight(spec.Weight > 0 ? std::clamp(spec.Weight, 1, 1000) : 400));
  font.setItalic(spec.Italic);
  font.setUnderline(spec.Underline);
  font.setStrikeOut(spec.StrikeOut);
  double em = std::abs(spec.PixelHeight);
  // The absolute height is the em in pixels, rounded and kept within 1..4000, so -12 and 12 both
  // start at 12 px.
  font.setPixelSize(std::clamp(int(std::lround(std::min(em, double(kMaxPixelSize)))), 1, kMaxPixelSize));
  if (spec.PixelHeight > 0) {
    // A positive height is the cell (ascent plus descent), not the em.
    const QFontMetricsF probe(font);
    const double cell = probe.ascent() + probe.descent();
    // The em is rescaled so the cell matches the asked height: a height of 20 whose first cell
    // measures 23.3 px gives 20*20/23.3 ≈ 17.2, so the font becomes 17 px.
    if (cell > 0) em = em * font.pixelSize() / cell;
    font.setPixelSize(std::clamp(int(std::lround(std::min(em, double(kMaxPixelSize)))), 1, kMaxPixelSize));
  }
  if (spec.CharWidth > 0) {
    const double natural = QFontMetricsF(font).averageCharWidth();
    // The stretch is a percentage of the font's natural average width, kept within 1..4000: a
    // width of 6 against a natural 8 gives 75.
    if (natural > 0) font.setStretch(int(std::lround(std::clamp(spec.CharWidth / natural * 100, 1.0, 4000.0))));
  }
  return font;
}
}  // namespace

double DrawTextRun(QPainter& painter, const TTextRun& run, QPointF origin) {
  const QFont font = MakeFont(run.Font);
  const QFontMetricsF metrics(font);
  const QString text(reinterpret_cast<const QChar*>(run.Text.data()), qsizetype(run.Text.size()));
  // The advances are used only when there is one for every character; a shorter array is ignored
  // and Qt measures the whole string.
  const bool spaced = run.Advances.size() >= run.Text.size();
  double width = 0;
  if (spaced) {
    for (std::size_t i = 0; i < run.Text.size(); ++i) width += run.Advances[i];
  } else {
    width = metrics.horizontalAdvance(text);
  }
  // A run wider than any target is a damaged spacing array, not text to draw.
  if (!std::isfinite(width) || std::abs(width) > kMaxRunWidth) return 0;
  // Masking with the center bits gives center when both bits are set and right when only bit 2 is
  // set; anything else draws left-aligned. With a width of 100, center gives x = -50 and right
  // gives x = -100.
  const std::uint32_t horizontal = run.Align & kTaCenter, vertical = run.Align & kTaBaseline;
  const double x = horizontal == kTaCenter ? -width / 2 : horizontal == kTaRight ? -width : 0;
  // A baseline-aligned run sits on y 0, a bottom-aligned run is lifted by the descent, and
  // otherwise the run is lowered by the ascent so that its top is at the origin.
  const double y = vertical == kTaBaseline ? 0 : vertical == kTaBottom ? -metrics.descent() : metrics.ascent();
  // The translation and rotation stay on the painter after this returns.
  painter.translate(origin);
  painter.rotate(-run.AngleDegrees);
  if (run.Background.Opaque)
    painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                     ToQColor(run.Background.Color));
  painter.setFont(font);
  painter.setPen(ToQColor(run.Color));
  if (!spaced) {
    painter.drawText(QPointF(x, y), text);
  } else {
    double at = x;
    for (std::size_t i = 0; i < run.Text.size(); ++i) {
      // Each character is drawn on its own at the running position, so the spacing comes from the
      // array and not from the font.
      painter.drawText(QPointF(at, y), QString(QChar(run.Text[i])));
      at += run.Advances[i];
    }
  }
  // A right-aligned run reports a negative advance, so a width of 100 returns -100.
  return horizontal == kTaRight ? -width : width;
}

}  // namespace pictavo::metafile
