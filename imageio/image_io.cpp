/*
 * Loads and saves the image of an attached view or of a bare bitmap through the codec table. The
 * format is chosen by file extension, file signature or stream content. Each public operation
 * first calls Start to clear the abort state, then goes through RunRead or RunWrite; their
 * progress record points at this object's Aborted and AbortReason, which is where failures appear
 * rather than in return values. File saves through built-in codecs go to a temporary file next to
 * the target, which is renamed over the target only on success. Header-only reads swap in a
 * scratch bitmap, so the document's pixels are never touched.
 */
#include "imageio/image_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "imageio/detect.h"
#include "imageio/format_registry.h"

namespace pictavo {

namespace {

// No format has a use for a file without pixels, and several would write one that no
// reader accepts.
constexpr const char* kNothingToSave = "the image is empty (0 x 0 pixels); there is nothing to save";

// Pairs a lower-case extension with its dot, as LowerExtension returns it, with a format code.
struct TExtensionRule {
  const char* Extension;
  std::int32_t FileType;
};

// Loads by extension; ".win" is a Targa name the registry does not list.
constexpr TExtensionRule kLoadRules[] = {
    {".jpg", ftJpeg}, {".jpeg", ftJpeg}, {".jpe", ftJpeg}, {".png", ftPng}, {".tif", ftTiff},
    {".tiff", ftTiff}, {".pcx", ftPcx}, {".gif", ftGif}, {".wmf", ftWmf}, {".emf", ftEmf},
    {".bmp", ftBmp}, {".dib", ftBmp}, {".rle", ftBmp}, {".cur", ftCur}, {".ico", ftIco},
    {".tga", ftTga}, {".targa", ftTga}, {".vda", ftTga}, {".icb", ftTga}, {".vst", ftTga},
    {".win", ftTga}, {".pxm", ftPxm}, {".ppm", ftPxm}, {".pgm", ftPxm}, {".pbm", ftPxm},
};

// Metafile, icon and cursor names are absent here, so saving to them falls through to the registry
// lookup in SaveToFile.
constexpr TExtensionRule kSaveRules[] = {
    {".jpg", ftJpeg}, {".jpeg", ftJpeg}, {".jpe", ftJpeg}, {".pcx", ftPcx}, {".gif", ftGif},
    {".tif", ftTiff}, {".tiff", ftTiff}, {".png", ftPng}, {".bmp", ftBmp}, {".dib", ftBmp},
    {".rle", ftBmp}, {".tga", ftTga}, {".targa", ftTga}, {".vda", ftTga}, {".icb", ftTga},
    {".vst", ftTga}, {".win", ftTga}, {".pxm", ftPxm}, {".pbm", ftPxm}, {".pgm", ftPxm},
    {".ppm", ftPxm},
};

template <std::size_t N>
std::int32_t LookUp(const TExtensionRule (&rules)[N], const std::string& ext) {
  // An exact, case-sensitive comparison; callers pass lower-cased extensions, and an empty
  // extension matches no rule.
  for (const TExtensionRule& r : rules)
    if (ext == r.Extension) return r.FileType;
  return ftNone;
}

// Formats that carry transparency write the alpha mask themselves; the others get a
// fully opaque mask after loading.
bool MaskPassed(std::int32_t fileType) {
  return fileType == ftPng || fileType == ftTiff || fileType == ftGif || fileType == ftCur ||
         fileType == ftIco || fileType == ftBmp;
}

// The first test is a range over numeric format codes, so which formats it admits depends on their
// code values; Targa and anymap are added by name.
bool StreamReadable(std::int32_t t) { return (t >= ftTiff && t <= ftPng) || t == ftTga || t == ftPxm; }
// Formats missing from this list fail stream saves with a reason before any codec is called.
bool StreamWritable(std::int32_t t) {
  return t == ftTiff || t == ftGif || t == ftJpeg || t == ftPcx || t == ftBmp || t == ftPng ||
         t == ftTga || t == ftPxm;
}
// Stream loads give the view the resolution only for these formats.
bool StreamGivesResolution(std::int32_t t) { return t == ftTiff || t == ftJpeg || t == ftPcx || t == ftPng; }

std::string FormatName(std::int32_t fileType) {
  const TFormatEntry* e = EntryByFileType(fileType);
  // Unknown codes read as "unknown" in error messages.
  return e ? e->Name : "unknown";
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "shots/pic.png" gives "shots", "/pic.png" gives "/", and "pic.png" gives ".", so the temporary
  // path built from it always names a folder.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes a temporary file unless told the file was kept.
class TTempFileGuard {
 public:
  explicit TTempFileGuard(std::string path) : path_(std::move(path)) {}
  // Runs on every way out of WriteFileAtomically, including exceptions thrown by the writer or the
  // rename, so a failed save leaves no temporary file.
  ~TTempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Called once the rename has given the temporary file the target's name, so the saved file is
  // not deleted.
  void Release() { path_.clear(); }
 private:
  std::string path_;
};

mode_t NewFileMode(const std::string& target) {
  struct stat st {};
  // An existing target keeps its permission bits, including the setuid, setgid and sticky bits.
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  // The umask can only be read by setting it, so it is set to 0 and restored at once. A new file
  // gets 0666 minus the mask, for example 0644 under umask 022.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TImageIO::TImageIO() = default;

TImageIO::~TImageIO() {
  // Unregisters from the view so the view never calls back into a destroyed object.
  if (view_) view_->RemoveObserver(this);
}

void TImageIO::SetAttachedView(TViewLink* view) {
  // The old view is detached before the new one is attached, and the target always follows the
  // attached view's image.
  if (view_) view_->RemoveObserver(this);
  view_ = view;
  target_ = view ? &view->Image() : nullptr;
  if (view_) view_->AddObserver(this);
}

void TImageIO::SetTargetBitmap(TBitmap* bitmap) {
  // A null bitmap is ignored while a view is attached. Otherwise the view is detached and the
  // given bitmap, possibly null, becomes the target; with a null target, loads and saves return at
  // once.
  if (!bitmap && view_) return;
  if (view_) view_->RemoveObserver(this);
  view_ = nullptr;
  target_ = bitmap;
}

void TImageIO::ViewImageReplaced() {
  // The view replaced its image object, so the target is pointed at the new one.
  if (view_) target_ = &view_->Image();
}

void TImageIO::ViewDestroying() {
  // Both pointers are cleared so later loads and saves see no target and return early.
  view_ = nullptr;
  target_ = nullptr;
}

void TImageIO::ViewResolution(std::int32_t& dpiX, std::int32_t& dpiY) const {
  if (view_) view_->Resolution(dpiX, dpiY);
}

// With a view attached the view's background is used and the local value is ignored.
TColor TImageIO::Background() const { return view_ ? view_->Background() : background_; }

void TImageIO::SetBackground(TColor color) {
  if (view_)
    view_->SetBackground(color);
  else
    background_ = color;
}

void TImageIO::Start() {
  // Every operation starts here, so a failure left from an earlier call is not reported again.
  Aborted = false;
  AbortReason.clear();
}

TIOProgress TImageIO::MakeProgress() {
  TIOProgress p;
  // The progress record points back at this object, so a codec's Fail sets Aborted and AbortReason
  // here.
  p.Handler = OnProgress;
  p.Sender = this;
  p.Aborted = &Aborted;
  p.AbortReason = &AbortReason;
  return p;
}

void TImageIO::RefreshTarget() {
  if (view_)
    view_->ImageChanged();
  else if (target_)
    target_->Modified = true;
}

void TImageIO::RunRead(std::int32_t fileType, TStream& stream, TReadContext ctx) {
  TIOProgress progress = MakeProgress();
  // Header-only reads get no progress handler, so no progress events are raised for them.
  if (ctx.ParamsOnly) progress.Handler = nullptr;
  const TReadProc read = FormatCodec(fileType).Read;
  if (!read) {
    progress.Fail("reading " + FormatName(fileType) + " files is not supported");
    return;
  }
  // Only running out of memory is turned into a failure here; any other exception thrown by the
  // reader reaches the caller.
  try {
    read(stream, *target_, Params, progress, ctx);
  } catch (const std::bad_alloc&) {
    progress.Fail("not enough memory to decode the image");
  }
}

void TImageIO::RunWrite(std::int32_t fileType, TStream& stream, bool toFile) {
  TIOProgress progress = MakeProgress();
  const TWriteProc write = FormatCodec(fileType).Write;
  if (!write) {
    progress.Fail("writing " + FormatName(fileType) + " files is not supported");
    return;
  }
  // An empty target is refused before the codec runs, because no format can store a 0 x 0 image.
  if (target_->Empty()) {
    progress.Fail(kNothingToSave);
    return;
  }
  TWriteContext ctx;
  ctx.Alpha = AlphaMask();
  // Stream block headers are never written into files, even when StreamHeaders is set.
  ctx.StreamHeaders = StreamHeaders && !toFile;
  try {
    write(stream, *target_, Params, progress, ctx);
  } catch (const std::bad_alloc&) {
    progress.Fail("not enough memory to encode the image");
  }
}

bool TImageIO::FailIfChanged(const TFileStream& input) {
  // When the file reports a change, the operation fails with this reason, replacing any earlier
  // one, and true is returned.
  if (!input.Changed()) return false;
  Aborted = true;
  AbortReason = "the file changed while it was being read";
  return true;
}

TReadContext TImageIO::PrepareFileRead(const std::string& fileName, std::int32_t fileType, const TFileStream& file) {
  // IPTC data and JPEG markers are cleared first, so those of a previous file cannot appear in
  // this one.
  Params.IptcInfo.ClearIptc();
  Params.JpegMarkers.ClearMarkers();
  TReadContext ctx;
  ctx.FromFile = true;
  ctx.Alpha = MaskPassed(fileType) ? AlphaMask() : nullptr;
  // BMP and PCX readers are bounded by the file's size. PCX also gets the name and type before it
  // reads.
  if (fileType == ftBmp || fileType == ftPcx) ctx.DataSize = file.Size();
  if (fileType == ftPcx) {
    Params.FileName = fileName;
    Params.FileType = ftPcx;
  }
  // The PNG reader is seeded with the current background colour, and the colour it leaves there
  // becomes the new background after the load.
  if (fileType == ftPng) Params.PngBackground = TBgrTriple::FromColor(Background());
  return ctx;
}

void TImageIO::LoadFileWithCodec(const std::string& fileName, std::int32_t fileType) {
  if (fileType == ftWmf || fileType == ftEmf) {
    LoadMetafile(fileName);
    return;
  }
  Start();
  // Metafiles leave before Start, so LoadMetafile handles its own abort state.
  if (!target_) return;
  TFileStream file(fileName, TFileStream::fmOpenRead);
  RunRead(fileType, file, PrepareFileRead(fileName, fileType, file));
  // Everything after the read runs whether or not the read failed: the change check, backgrounds,
  // mask reset and recording of the name and type.
  FailIfChanged(file);
  if (fileType == ftPng) SetBackground(Params.PngBackground.ToColor());
  if (fileType == ftGif)
    SetBackground((Params.GifTransparent ? Params.GifTranspColor : Params.GifBackground).ToColor());
  // Formats that carry no transparency leave an alpha mask that is fully opaque at the size of the
  // image just read.
  if (!MaskPassed(fileType) && AlphaMask()) AlphaMask()->ResetOpaque(target_->Width(), target_->Height());
  Params.FileName = fileName;
  Params.FileType = fileType;
  // Anymap loads leave the view's resolution as it was; every other format gives the view the
  // resolution it read.
  if (view_ && fileType != ftPxm) view_->SetResolution(Params.DpiX, Params.DpiY);
  RefreshTarget();
}

// The name's extension normally picks the codec, but a known 8-byte signature overrides it. For
// example, "photo.png" holding JPEG data gives ftJpeg with byContent set. "x.pxm" keeps ftPxm, and
// "scan.xyz" with no known extension gets full content detection.
std::int32_t TImageIO::CodecTypeForLoad(const std::string& fileName, bool& byContent) {
  byContent = false;
  const std::string ext = LowerExtension(fileName);
  const std::int32_t byName = LookUp(kLoadRules, ext);
  // Formats registered under their own extension keep their reader.
  const bool registered = byName == ftNone && EntryByExtension(ext.empty() ? ext : ext.substr(1));
  std::int32_t detected = FileSignatureFormat(fileName);
  // Full content detection runs only when neither the name nor the signature settles the format,
  // and the name is not in the registry.
  if (detected == ftNone && byName == ftNone && !registered) detected = DetectFileFormat(fileName, false);
  if (detected != ftNone && detected != byName && !registered) {
    byContent = true;
    return detected;
  }
  return byName;
}

// LoadedByContent is reset first, so it is only true after a codec load whose type came from the
// content.
void TImageIO::LoadFromFile(const std::string& fileName) {
  LoadedByContent = false;
  if (!target_ || fileName.empty()) return;
  const std::string ext = LowerExtension(fileName);
  bool byContent = false;
  if (const std::int32_t fileType = CodecTypeForLoad(fileName, byContent); fileType != ftNone) {
    LoadFileWithCodec(fileName, fileType);
    LoadedByContent = byContent;
    return;
  }
  Start();
  Params.FileName.clear();
  Params.FileType = ftNone;
  Params.IptcInfo.ClearIptc();
  Params.JpegMarkers.ClearMarkers();
  // Names with no built-in rule fall back to a registry entry's own reader; the built-in entries
  // have none, so these names fail with a reason.
  const TFormatEntry* entry = EntryByExtension(ext.empty() ? ext : ext.substr(1));
  if (!entry || !entry->Read) {
    Aborted = true;
    AbortReason = ext.empty() ? "the file name has no extension" : "no reader for \"" + ext + "\" files";
    return;
  }
  TFileStream file(fileName, TFileStream::fmOpenRead);
  TIOProgress progress = MakeProgress();
  // The registry reader gets paramsOnly false and the same progress record, so its failures also
  // land in Aborted.
  entry->Read(file, *target_, Params, false, progress);
  FailIfChanged(file);
  Params.FileName = fileName;
  Params.FileType = entry->FileType;
  if (view_) view_->SetResolution(Params.DpiX, Params.DpiY);
  RefreshTarget();
}

std::string TImageIO::FileFormatName() const { return FormatName(Params.FileType); }

void TImageIO::LoadFromFileOfType(const std::string& fileName, std::int32_t fileType) {
  // Codes outside ftTiff to ftPxm fail with a reason before the file is opened.
  if (fileType < ftTiff || fileType > ftPxm) {
    Start();
    Aborted = true;
    AbortReason = "unknown format code " + std::to_string(fileType);
    return;
  }
  LoadFileWithCodec(fileName, fileType);
}

bool TImageIO::WriteFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write) {
  // The temporary file sits in the target's folder, for example "shots/.pic.png.XXXXXX", so the
  // final rename stays on one file system and replaces the target in one step.
  std::string temp = DirectoryOf(fileName) + "/." + BaseNameOf(fileName) + ".XXXXXX";
  // mkstemp replaces the X's in place and creates the file exclusively; the descriptor is only
  // used to set the mode and is closed before TFileStream reopens the path.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw EStreamError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  TTempFileGuard guard(temp);
  ::fchmod(fd, NewFileMode(fileName));
  ::close(fd);
  {
    TFileStream file(temp, TFileStream::fmCreate);
    write(file);
    // A close that fails marks the save as failed, but only when no earlier failure already set a
    // reason.
    if (!file.Close() && !Aborted) {
      Aborted = true;
      AbortReason = "the file could not be written completely (is the disk full?)";
    }
  }
  // On failure the target is left untouched and the guard deletes the temporary file.
  if (Aborted) return false;
  // A failed rename throws, and the guard still removes the temporary file.
  if (::rename(temp.c_str(), fileName.c_str()) != 0)
    throw EStreamError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  guard.Release();
  return true;
}

bool TImageIO::WriteFileAtomically(const std::string& fileName, std::int32_t fileType) {
  // toFile is true, so stream block headers never go into a file.
  return WriteFileAtomically(fileName, [&](TStream& file) { RunWrite(fileType, file, true); });
}

std::int32_t TImageIO::CodecTypeForSave(const std::string& fileName) {
  return LookUp(kSaveRules, LowerExtension(fileName));
}

bool TImageIO::CanSaveTo(const std::string& fileName) {
  const std::string ext = LowerExtension(fileName);
  if (LookUp(kSaveRules, ext) != ftNone) return true;
  const TFormatEntry* entry = ext.empty() ? nullptr : EntryByExtension(ext.substr(1));
  // Without a built-in rule, saving is possible only when the registry entry for the extension has
  // its own writer.
  return entry && entry->Write;
}

void TImageIO::SaveToFileOfType(const std::string& fileName, std::int32_t fileType) {
  if (fileName.empty()) return;
  Start();
  // The type is used as given, whatever the extension says; a type with no writer fails inside
  // RunWrite.
  if (target_) WriteFileAtomically(fileName, fileType);
}

void TImageIO::SaveToFile(const std::string& fileName) {
  if (fileName.empty()) return;
  Start();
  if (!target_) return;
  const std::string ext = LowerExtension(fileName);
  const std::int32_t fileType = CodecTypeForSave(fileName);
  if (fileType != ftNone) {
    WriteFileAtomically(fileName, fileType);
    return;
  }
  const TFormatEntry* entry = EntryByExtension(ext.empty() ? ext : ext.substr(1));
  if (!entry || !entry->Write) {
    Aborted = true;
    AbortReason = ext.empty() ? "the file name has no extension" : "no writer for \"" + ext + "\" files";
    return;
  }
  // Registry writers fill memory first, so a writer that aborts leaves any existing file
  // untouched; the target is only created once the data is complete.
  TMemoryStream data;
  TIOProgress progress = MakeProgress();
  if (target_->Empty()) {
    progress.Fail(kNothingToSave);
    return;
  }
  entry->Write(data, *target_, Params, progress);
  if (Aborted) return;
  TFileStream file(fileName, TFileStream::fmCreate);
  if (!file.WriteExact(data.Data().data(), data.Size()) || !file.Close()) {
    Aborted = true;
    AbortReason = "the file could not be written completely (is the disk full?)";
    return;
  }
  // The document's name and type are recorded only when a registry writer's save succeeds.
  Params.FileName = fileName;
  Params.FileType = entry->FileType;
}

void TImageIO::ReadPcxStream(TStream& stream) {
  TReadContext ctx;
  // Without block headers, the reader may use every byte left in the stream.
  ctx.DataSize = stream.Remaining();
  if (StreamHeaders) {
    const std::int64_t headerStart = stream.Position();
    std::uint8_t header[12] = {};
    if (!stream.ReadExact(header, 12) || std::memcmp(header, "PCX", 3) != 0) {
      Aborted = true;
      AbortReason = "the stream has no PCX block header";
      return;
    }
    // A "PCX2" header carries the data length as a little-endian 32-bit value in bytes 8 to 11, so
    // the bytes 00 10 00 00 give 4096.
    if (std::memcmp(header, "PCX2\0", 5) == 0) {
      ctx.DataSize = std::int64_t(header[8]) | (std::int64_t(header[9]) << 8) |
                     (std::int64_t(header[10]) << 16) | (std::int64_t(header[11]) << 24);
    } else {
      // The shorter "PCX" header is 4 bytes long, so reading resumes right after it, with DataSize
      // set to the whole stream's size.
      stream.Seek(headerStart + 4);
      ctx.DataSize = stream.Size();
    }
  }
  RunRead(ftPcx, stream, ctx);
}

void TImageIO::WritePcxStream(TStream& stream) {
  if (!StreamHeaders) {
    RunWrite(ftPcx, stream);
    return;
  }
  const std::uint8_t zeros[12] = {};
  // A 12-byte zero placeholder is written first, and after the data it is replaced with "PCX2" and
  // the data length. The stream must therefore allow seeking back.
  const std::int64_t headerStart = stream.Position();
  if (!stream.WriteExact(zeros, 12)) {
    Aborted = true;
    AbortReason = "short write";
    return;
  }
  RunWrite(ftPcx, stream);
  // On failure the placeholder stays as zeros and the position stays after the partial data.
  if (Aborted) return;
  const std::int64_t end = stream.Position();
  // The length counts only the data after the 12-byte header: with the header at 100 and the data
  // ending at 5112, the length is 5000. It is truncated to 32 bits.
  const std::uint32_t length = std::uint32_t(end - headerStart - 12);
  stream.Seek(headerStart);
  stream.WriteExact("PCX2\0\0\0\0", 8);
  stream.WriteU32LE(length);
  // The position is returned to the end of the data so later writes append after it.
  stream.Seek(end);
}

void TImageIO::LoadFromStream(TStream& stream) {
  // Detection restores the position, so the reader starts where detection began.
  const std::int32_t fileType = DetectStreamFormat(stream);
  LoadFromStreamOfType(stream, fileType);
}

void TImageIO::LoadFromStreamOfType(TStream& stream, std::int32_t fileType) {
  Start();
  if (!target_) return;
  if (!StreamReadable(fileType)) {
    Aborted = true;
    // Undetected data and formats without stream support both fail here with different reasons.
    AbortReason = fileType == ftNone ? "the data is not in a known image format"
                                     : FormatName(fileType) + " data cannot be read from a stream";
    return;
  }
  Params.IptcInfo.ClearIptc();
  Params.JpegMarkers.ClearMarkers();
  if (fileType == ftPcx) {
    // PCX streams have their own framing, handled before the codec runs.
    ReadPcxStream(stream);
  } else {
    TReadContext ctx;
    ctx.Alpha = MaskPassed(fileType) ? AlphaMask() : nullptr;
    ctx.StreamHeaders = StreamHeaders;
    RunRead(fileType, stream, ctx);
  }
  if (fileType == ftPng) SetBackground(Params.PngBackground.ToColor());
  if (fileType == ftGif)
    SetBackground((Params.GifTransparent ? Params.GifTranspColor : Params.GifBackground).ToColor());
  if (!MaskPassed(fileType) && AlphaMask()) AlphaMask()->ResetOpaque(target_->Width(), target_->Height());
  // Stream loads leave no file name but record the format code.
  Params.FileName.clear();
  Params.FileType = fileType;
  // The view's resolution changes only for formats whose stream reader gives it one.
  if (view_ && StreamGivesResolution(fileType)) view_->SetResolution(Params.DpiX, Params.DpiY);
  RefreshTarget();
}

void TImageIO::SaveToStreamOfType(TStream& stream, std::int32_t fileType) {
  Start();
  if (!target_) return;
  if (!StreamWritable(fileType)) {
    Aborted = true;
    AbortReason = FormatName(fileType) + " data cannot be written to a stream";
    return;
  }
  if (fileType == ftPcx)
    WritePcxStream(stream);
  else
    RunWrite(fileType, stream);
  // The file name is cleared even when the save failed, and the recorded format code is left as it
  // was.
  Params.FileName.clear();
}

void TImageIO::ReadParamsFromFile(const std::string& fileName) {
  try {
    // Detection requires the name's extension to agree with the content; a mismatch gives code 0,
    // which the read then fails.
    ReadParamsFromFileOfType(fileName, DetectFileFormat(fileName, true));
  } catch (const std::exception&) {
    Params.FileType = ftNone;
  }
}

// A header-only read on a scratch bitmap, so the document's image stays as it is
// whatever the reader does; any failure leaves FileType 0.
void TImageIO::ReadParamsWith(std::int32_t fileType, const std::function<void(TReadContext&, TStream*&)>& open) {
  // The requested code is recorded first and reset to 0 when anything fails.
  Params.FileType = fileType;
  Params.IptcInfo.ClearIptc();
  Params.JpegMarkers.ClearMarkers();
  Start();
  TBitmap* const document = target_;
  TBitmap scratch;
  try {
    TReadContext ctx;
    ctx.ParamsOnly = true;
    TStream* stream = nullptr;
    // The stream is opened inside the try block, so an open that throws becomes a failure with the
    // exception's text as its reason.
    open(ctx, stream);
    // The scratch bitmap receives whatever the reader writes, and the document's bitmap is put
    // back afterwards on every path.
    target_ = &scratch;
    // Formats that cannot be read from a stream fail with no reason set.
    if (StreamReadable(fileType))
      RunRead(fileType, *stream, ctx);
    else
      Aborted = true;
  } catch (const std::exception& e) {
    Aborted = true;
    AbortReason = e.what();
  }
  target_ = document;
  if (Aborted) Params.FileType = ftNone;
}

void TImageIO::ReadParamsFromFileOfType(const std::string& fileName, std::int32_t fileType) {
  // Metafiles are not opened at all: only their code is recorded, and the parameters are cleared.
  if (fileType == ftWmf || fileType == ftEmf) {
    Params.FileType = fileType;
    Params.IptcInfo.ClearIptc();
    Params.JpegMarkers.ClearMarkers();
    Start();
  } else {
    // The file is held outside the lambda so that it stays open after the read, for the change
    // check.
    std::unique_ptr<TFileStream> file;
    ReadParamsWith(fileType, [&](TReadContext& ctx, TStream*& stream) {
      file = std::make_unique<TFileStream>(fileName, TFileStream::fmOpenRead);
      ctx.FromFile = true;
      ctx.DataSize = file->Size();
      stream = file.get();
    });
    // A file that changed during the header read fails with format 0.
    if (file && FailIfChanged(*file)) Params.FileType = ftNone;
  }
  // The name is recorded whether or not the read succeeded.
  Params.FileName = fileName;
}

void TImageIO::ReadParamsFromStream(TStream& stream) {
  ReadParamsFromStreamOfType(stream, DetectStreamFormat(stream));
}

void TImageIO::ReadParamsFromStreamOfType(TStream& stream, std::int32_t fileType) {
  ReadParamsWith(fileType, [&](TReadContext& ctx, TStream*& source) {
    ctx.StreamHeaders = StreamHeaders;
    // The reader may use every byte left in the stream.
    ctx.DataSize = stream.Remaining();
    source = &stream;
  });
  Params.FileName.clear();
}

std::string TImageIO::FormatDescription(const TImageParams& p) {
  const TFormatEntry* e = EntryByFileType(p.FileType);
  // Codes missing from the registry give an empty description.
  if (!e) return {};
  // The name, the first extension, and then the variant. For example, TIFF with compression 5
  // gives "TIFF Bitmap (TIF) LZW".
  std::string text = e->Name + " (" + ExtensionOf(p.FileType, 0) + ")";
  static const char* const kTiff[] = {" Uncompressed", " Huffman", " Group 3 Fax", " Group 3 Fax 2D",
                                      " Group 4 Fax", " LZW", " Jpeg v.5", " Jpeg", " PackBits RLE",
                                      " Deflate"};
  static const char* const kJpeg[] = {"", " Gray level", " YCbCr", " CMYK", " YCbCrK"};
  static const char* const kBmp[] = {" ver.1", " ver.3", " OS/2 v.1", " OS/2 v.2"};
  switch (p.FileType) {
    case ftTiff:
      // Each variant index is checked against its table, so values beyond the table add nothing.
      if (p.TiffCompression < std::size(kTiff)) text += kTiff[p.TiffCompression];
      break;
    case ftGif:
      if (p.GifInterlaced) text += " Interlaced";
      break;
    case ftJpeg:
      if (p.JpegColorSpace < std::size(kJpeg)) text += kJpeg[p.JpegColorSpace];
      break;
    case ftPcx:
      if (p.PcxCompression == 0) text += " Uncompressed";
      break;
    case ftBmp:
      if (p.BmpVersion < std::size(kBmp)) text += kBmp[p.BmpVersion];
      break;
    case ftPng:
      if (p.PngInterlaced) text += " Interlaced";
      break;
    case ftTga:
      text += p.TgaCompressed ? " Compressed" : " Uncompressed";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace pictavo
