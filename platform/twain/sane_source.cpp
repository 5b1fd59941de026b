/*
 * Offers each SANE device as a TWAIN data source. The constructor reads the device's options once
 * and publishes them as capabilities. StartScan writes the capabilities the application chose back
 * to the device and starts a worker thread, which reads every frame, assembles the frames into a
 * page, and then delivers the page or reports failure. StopScan cancels and joins that worker; it
 * runs before each new scan and on destruction, so a source has at most one worker.
 * SaneSourceEntries lists the devices, each with a unique product name and a factory that opens
 * the device only when the entry is opened.
 */
#include "platform/twain/sane_source.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <sane/saneopts.h>

#include "platform/twain/sane_frames.h"
#include "platform/twain/sane_library.h"
#include "platform/twain/sane_options.h"
#include "platform/twain/twain_values.h"
#include "platform/twain/virtual_source.h"

namespace pictavo::twain {

namespace {

constexpr double kMmPerInch = 25.4;
// Reading fails once one frame's data would pass 2 GiB.
constexpr std::size_t kMaxScanBytes = std::size_t(1) << 31;

// SANE mode names by the pixel type they give.
struct TModeWord {
  const char* Word;
  TW_UINT16 PixelType;
};
// Each mode the device lists is tested against these words, and the first mode that yields a pixel
// type becomes that type's choice.
constexpr TModeWord kModeWords[] = {
    {"color", TWPT_RGB}, {"gray", TWPT_GRAY}, {"grey", TWPT_GRAY},
    {"lineart", TWPT_BW}, {"binary", TWPT_BW}, {"halftone", TWPT_BW},
};

// The test is a case-insensitive substring match against a lowercase word, so "Color" and
// "Lineart" both match. The text is a copy, so lowering it changes nothing for the caller.
bool Contains(std::string text, const char* word) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text.find(word) != std::string::npos;
}

// How one pixel type is scanned: a mode and, when not empty, a depth.
struct TModeChoice {
  TW_UINT16 PixelType;
  std::string Mode;
  // Depth 0 makes ApplySettings leave the bit-depth option untouched.
  int Depth;
};

class TSaneSource : public TDataSource {
 public:
  TSaneSource(const TW_IDENTITY& identity, SANE_Handle handle)
      : TDataSource(identity), handle_(handle), options_(handle) {
    DescribeResolution();
    DescribeModes();
    DescribeArea();
    DescribeFeeder();
    TCapabilityTable& caps = Caps();
    caps.Put(Enumeration(ICAP_UNITS, TWTY_UINT16, {TWUN_INCHES}, TWUN_INCHES));
    caps.Put(Enumeration(ICAP_XFERMECH, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY}, TWSX_NATIVE));
    caps.Put(Enumeration(ICAP_PIXELFLAVOR, TWTY_UINT16, {TWPF_CHOCOLATE}, TWPF_CHOCOLATE));
    caps.Put(Enumeration(ICAP_PLANARCHUNKY, TWTY_UINT16, {TWPC_CHUNKY}, TWPC_CHUNKY));
    caps.Put(OneValue(CAP_INDICATORS, TWTY_BOOL, 1));
  }

  ~TSaneSource() override {
    StopScan();
    // StopScan runs first, so no worker is still reading from the handle when it is closed.
    Sane().Close(handle_);
  }

 protected:
  void StartScan() override {
    // Any earlier worker is cancelled and joined before the options change, so the device is never
    // reconfigured during a scan.
    StopScan();
    if (!ApplySettings()) {
      Fail();
      return;
    }
    // The flag is cleared before the thread starts; a stop left over from the previous scan would
    // otherwise end the new scan at once.
    stop_ = false;
    worker_ = std::thread([this] { Run(); });
  }

  void StopScan() override {
    if (!worker_.joinable()) return;
    // The flag is set before sane_cancel, so when the cancelled read returns, the worker sees the
    // stop and neither delivers nor fails.
    stop_ = true;
    Sane().Cancel(handle_);
    worker_.join();
  }

 private:
  void DescribeResolution() {
    resolution_ = options_.Find(SANE_NAME_SCAN_RESOLUTION);
    double current = 0, min, max, step;
    // Without a readable resolution, neither resolution capability is published.
    if (!options_.GetNumber(resolution_, current)) return;
    const std::vector<double> list = options_.NumberList(resolution_);
    // SANE has one resolution option, so both axes get the same description. A range whose quant
    // is 0 accepts any value, so the smallest FIX32 step, 1/65536, is offered instead.
    for (TW_UINT16 cap : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
      // Some backends start outside their own range; the nearest allowed value stands in.
      if (options_.NumberRange(resolution_, min, max, step))
        Caps().Put(Range(cap, min, max, step > 0 ? step : 1.0 / 65536, std::clamp(current, min, max)));
      else if (!list.empty())
        Caps().Put(Enumeration(cap, TWTY_FIX32, list, current));
      else
        Caps().Put(OneValue(cap, TWTY_FIX32, current, true));
    }
  }

  void DescribeModes() {
    mode_ = options_.Find(SANE_NAME_SCAN_MODE);
    depth_ = options_.Find(SANE_NAME_BIT_DEPTH);
    // A depth index of -1 makes the list empty, so hasDepth is false for every depth.
    const std::vector<double> depths = options_.NumberList(depth_);
    const auto hasDepth = [&](int d) { return std::find(depths.begin(), depths.end(), d) != depths.end(); };
    const std::string current = options_.GetText(mode_);
    std::set<TW_UINT16> offered;
    TW_UINT16 currentType = TWPT_GRAY;
    for (const std::string& mode : options_.TextList(mode_))
      for (const TModeWord& w : kModeWords)
        if (Contains(mode, w.Word) && offered.insert(w.PixelType).second) {
          // Colour and gray ask for 8 bits only when the device lists that depth, and line art
          // keeps the device's own depth. For the modes Color, Gray, Lineart and Halftone,
          // Halftone is skipped because Lineart already supplies black and white.
          choices_.push_back({w.PixelType, mode, w.PixelType == TWPT_BW || !hasDepth(8) ? 0 : 8});
          // currentType stays gray when the current mode matched no word or lost to an earlier
          // mode of the same type.
          if (mode == current) currentType = w.PixelType;
        }
    // Without a line-art mode, black and white is gray at one bit a sample.
    if (!offered.count(TWPT_BW) && offered.count(TWPT_GRAY) && hasDepth(1))
      for (const TModeChoice& c : std::vector<TModeChoice>(choices_))
        if (c.PixelType == TWPT_GRAY) choices_.push_back({TWPT_BW, c.Mode, 1}), offered.insert(TWPT_BW);
    // A device whose modes match no word publishes no pixel type, and ApplySettings then finds no
    // choice for the default gray.
    if (offered.empty()) return;
    Caps().Put(Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, std::vector<double>(offered.begin(), offered.end()),
                           currentType));
  }

  void DescribeArea() {
    // The indices keep the order left, top, right, bottom, which ApplySettings relies on when
    // pairing them with ScanArea's edges.
    for (const char* name : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y})
      area_.push_back(options_.Find(name));
    double min, maxX, maxY, step, l, t, r, b;
    const auto* unit = options_.Describe(area_[2]);
    // Only millimetre areas are described, because every value is divided by 25.4; a right edge
    // whose range ends at 215.9 mm gives a physical width of 8.5 inches. If any step fails, the
    // area is dropped and ApplySettings leaves the device's area alone.
    if (!unit || unit->unit != SANE_UNIT_MM || !options_.NumberRange(area_[2], min, maxX, step) ||
        !options_.NumberRange(area_[3], min, maxY, step) || !options_.GetNumber(area_[0], l) ||
        !options_.GetNumber(area_[1], t) || !options_.GetNumber(area_[2], r) || !options_.GetNumber(area_[3], b)) {
      area_.clear();
      return;
    }
    Caps().Put(OneValue(ICAP_PHYSICALWIDTH, TWTY_FIX32, maxX / kMmPerInch, true));
    Caps().Put(OneValue(ICAP_PHYSICALHEIGHT, TWTY_FIX32, maxY / kMmPerInch, true));
    TW_IMAGELAYOUT layout{{DoubleToFix32(l / kMmPerInch), DoubleToFix32(t / kMmPerInch),
                           DoubleToFix32(r / kMmPerInch), DoubleToFix32(b / kMmPerInch)}, 1, 1, 1};
    TW_UINT16 cc;
    // The layout goes through the source's own image-layout handling as if the application had set
    // it, so the starting frame is the device's current area. Its condition code is ignored.
    ImageLayout(MSG_SET, layout, cc);
  }

  void DescribeFeeder() {
    source_ = options_.Find(SANE_NAME_SCAN_SOURCE);
    flatbed_ = options_.GetText(source_);
    for (const std::string& s : options_.TextList(source_))
      if (feeder_.empty() && (Contains(s, "adf") || Contains(s, "feeder"))) feeder_ = s;
    if (feeder_.empty()) return;
    // The feeder starts disabled, so a scan without a CAP_FEEDERENABLED set uses the source that
    // was current when the device was opened.
    Caps().Put(OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0));
    Caps().Put(OneValue(CAP_FEEDERLOADED, TWTY_BOOL, 1, true));
    Caps().Put(OneValue(CAP_PAPERDETECTABLE, TWTY_BOOL, 0, true));
  }

  bool ApplySettings() {
    // Every option write ignores its result: a value the device refuses leaves its own value in
    // place. The resolution actually in force is read back at the end.
    const auto type = TW_UINT16(Caps().Number(ICAP_PIXELTYPE, TWPT_GRAY));
    for (const TModeChoice& c : choices_)
      if (c.PixelType == type) {
        options_.SetText(mode_, c.Mode);
        if (c.Depth) options_.SetNumber(depth_, c.Depth);
        break;
      }
    // Only the X resolution is applied, because SANE has a single resolution option.
    if (resolution_ >= 0) options_.SetNumber(resolution_, Caps().Number(ICAP_XRESOLUTION, 75));
    if (!feeder_.empty())
      options_.SetText(source_, Caps().Number(CAP_FEEDERENABLED, 0) != 0 ? feeder_ : flatbed_);
    if (area_.size() == 4) {
      double edges[4];
      ScanArea(edges[0], edges[1], edges[2], edges[3]);
      // Bottom-right first, so the top-left never has to pass it.
      for (int i : {2, 3, 0, 1}) options_.SetNumber(area_[std::size_t(i)], edges[i] * kMmPerInch);
    }
    double dpi = 75;
    // Reading the value back records what the device accepted, which may differ from what was
    // asked for. It stays 75 when it cannot be read.
    options_.GetNumber(resolution_, dpi);
    dpi_ = dpi;
    return true;
  }

  // On the worker thread: every frame of one scan, then the page.
  void Run() {
    std::vector<TSaneFrame> frames;
    bool ok = true;
    // Each sane_start begins one frame. A three-pass colour scan gives separate red, green and
    // blue frames, and last_frame on the final one ends the loop.
    for (bool last = false; ok && !last && !stop_;) {
      SANE_Parameters p;
      // bytes_per_line must be positive, because ReadFrame divides by it.
      ok = Sane().Start(handle_) == SANE_STATUS_GOOD && Sane().GetParameters(handle_, &p) == SANE_STATUS_GOOD &&
           p.bytes_per_line > 0;
      if (!ok) break;
      last = p.last_frame;
      frames.push_back({p.format, p.depth, p.pixels_per_line, p.bytes_per_line, 0, {}});
      ok = ReadFrame(frames.back());
    }
    // sane_cancel runs after the last frame whether or not the scan succeeded, which returns the
    // device to idle for the next sane_start.
    Sane().Cancel(handle_);
    TScannedPage page;
    if (ok && !stop_ && AssembleFrames(frames, page)) {
      page.XResolution = page.YResolution = dpi_;
      Deliver(std::move(page));
    } else if (!stop_) {
      Fail();
    }
  }

  bool ReadFrame(TSaneFrame& f) {
    std::uint8_t buffer[64 * 1024];
    for (;;) {
      SANE_Int got = 0;
      const SANE_Status status = Sane().Read(handle_, buffer, sizeof buffer, &got);
      if (status == SANE_STATUS_EOF) break;
      // stop_ is checked after each read, so a cancel ends the loop even if the backend keeps
      // returning data.
      if (status != SANE_STATUS_GOOD || stop_ || f.Data.size() + std::size_t(got) > kMaxScanBytes) return false;
      f.Data.insert(f.Data.end(), buffer, buffer + got);
    }
    // Hand scanners do not know their length: whole lines received count.
    f.Lines = std::int32_t(f.Data.size() / std::size_t(f.BytesPerLine));
    return true;
  }

  SANE_Handle handle_;
  TSaneOptions options_;
  int resolution_ = -1, mode_ = -1, depth_ = -1, source_ = -1;
  std::vector<int> area_;
  std::vector<TModeChoice> choices_;
  std::string feeder_, flatbed_;
  double dpi_ = 75;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

std::unique_ptr<TDataSource> OpenDevice(const std::string& device, const TW_IDENTITY& identity) {
  SANE_Handle handle = nullptr;
  // A device that fails to open gives nullptr, which the manager reports as TWCC_OPERATIONERROR.
  if (Sane().Open(device.c_str(), &handle) != SANE_STATUS_GOOD) return nullptr;
  return std::make_unique<TSaneSource>(identity, handle);
}

// The device name cut to 33 characters; a clash with an earlier name gets a number.
std::string UniqueName(const std::string& device, std::set<std::string>& taken) {
  // A 40-character name keeps its first 33 characters. A second name with the same start becomes
  // its first 31 characters plus "#2".
  std::string name = device.substr(0, 33);
  for (int n = 2; !taken.insert(name).second; ++n) {
    const std::string suffix = "#" + std::to_string(n);
    name = device.substr(0, 33 - suffix.size()) + suffix;
  }
  return name;
}

}  // namespace

std::vector<TSourceEntry> SaneSourceEntries() {
  std::vector<TSourceEntry> entries;
  const SANE_Device** devices = nullptr;
  // Having no library, a failed lookup or no device list each give an empty list; the catalogue
  // still adds the virtual source afterwards.
  if (!Sane().Error.empty() || Sane().GetDevices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices) return entries;
  // The virtual source's name is taken first, so no device can be given it.
  std::set<std::string> taken{kVirtualSourceName};
  for (const SANE_Device** d = devices; *d; ++d) {
    const auto text = [](const char* t) { return std::string(t ? t : ""); };
    const TW_IDENTITY id = MakeSourceIdentity(text((*d)->vendor), text((*d)->model),
                                              UniqueName(text((*d)->name), taken), "SANE");
    const std::string device = text((*d)->name);
    // The device name is captured by value, so the factory does not depend on SANE's device list,
    // which a later lookup may replace.
    entries.push_back({id, [device](const TW_IDENTITY& identity) { return OpenDevice(device, identity); }});
  }
  return entries;
}

}  // namespace pictavo::twain

#if defined(__SANITIZE_ADDRESS__)
// SANE backends keep buffers until the process ends; under the leak checker those are
// theirs to answer for, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane\n"; }
#endif
