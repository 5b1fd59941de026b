#pragma once
// The clipboard as the processing component sees it: one packed device-independent bitmap
// (header, colour table, bottom-up rows). The desktop program implements it on the
// system clipboard; TMemoryClipboard keeps it in memory for the CLI and the tests.
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

using TDibBytes = std::vector<std::uint8_t>;

class TClipboard {
 public:
  virtual ~TClipboard() = default;
  // Gains access for one operation; false when another program holds it.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Removes whatever the clipboard holds (ours or another program's).
  virtual void Empty() = 0;
  // The DIB on the clipboard, if any.
  virtual std::optional<TDibBytes> GetDib() const = 0;
  virtual void SetDib(TDibBytes dib) = 0;
};

class TMemoryClipboard : public TClipboard {
 public:
  bool Open() override;
  void Close() override { open_ = false; }
  void Empty() override { dib_.reset(); }
  std::optional<TDibBytes> GetDib() const override { return dib_; }
  void SetDib(TDibBytes dib) override { dib_ = std::move(dib); }

  // Stands in for another program holding the clipboard: Open fails while set.
  bool Locked = false;
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
  std::optional<TDibBytes> dib_;
};

}  // namespace pictavo
