#pragma once
// Progress of long loads and saves, shown in the status bar while they run.
#include <QProgressBar>

namespace pictavo {

class TStatusProgress : public QProgressBar {
  Q_OBJECT

 public:
  explicit TStatusProgress(QWidget* parent = nullptr);

 public slots:
  // Shows the bar at this percentage and paints it at once: the work runs on this thread,
  // so no event loop would paint it before the work ends.
  void SetPercent(int percent);
  void Finish();
};

// Hides the bar when an operation ends, whichever way it ends.
class TProgressScope {
 public:
  explicit TProgressScope(TStatusProgress& progress) : progress_(progress) {}
  ~TProgressScope() { progress_.Finish(); }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  TStatusProgress& progress_;
};

}  // namespace pictavo
