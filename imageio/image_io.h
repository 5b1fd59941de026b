#pragma once
// The I/O component: loads and saves a document's image by extension, format code or
// content, owns the document's parameters record and refreshes the view afterwards.
#include <cstdint>
#include <functional>
#include <string>

#include "imageio/codec_table.h"
#include "imageio/params.h"
#include "imageio/progress.h"
#include "imageio/row_pipeline.h"
#include "imageio/stream.h"
#include "imageio/view_link.h"

namespace pictavo {

enum TUiLanguage : std::uint8_t {
  ulSystem, ulEnglish, ulItalian, ulGerman, ulSpanish, ulFrench, ulPortuguese, ulGreek,
  ulRussian, ulDutch, ulUser,
};
enum TMeasureUnit : std::uint8_t { muInches, muCm };
// Raised with a dialog of the component (Sender) before it is shown (PreviewForm: the
// dialog's widget).
using TIOPreviewEvent = std::function<void(void* sender, void* previewForm)>;

class TImageIO : private TViewObserver {
  // Declared first: the parameters record below asks for them while it is constructed.
  TViewLink* view_ = nullptr;
  TBitmap* target_ = nullptr;
  TColor background_ = clWhite;

 public:
  TImageIO();
  ~TImageIO() override;
  TImageIO(const TImageIO&) = delete;
  TImageIO& operator=(const TImageIO&) = delete;

  // Attachment.
  void SetAttachedView(TViewLink* view);
  TViewLink* AttachedView() const { return view_; }
  // Works on a bare bitmap; none while a view is attached is ignored.
  void SetTargetBitmap(TBitmap* bitmap);
  TBitmap* TargetBitmap() const { return target_; }
  TImageMask* AlphaMask() const { return view_ ? &view_->AlphaMask() : nullptr; }
  // The attached view's resolution into dpiX/dpiY; unchanged without a view.
  void ViewResolution(std::int32_t& dpiX, std::int32_t& dpiY) const;

  TColor Background() const;
  void SetBackground(TColor color);

  TProgressEvent OnProgress;
  TUiLanguage UiLanguage = ulSystem;
  bool PreviewLocked = false;  // opens the parameters dialog with "Lock preview" pressed
  bool StreamHeaders = false;
  TMeasureUnit DialogsMeasureUnit = muInches;
  // The dialogs' font as Qt writes one (QFont::toString); empty for the default font.
  std::string PreviewFont;
  TIOPreviewEvent OnIOPreview;

  TImageParams Params{this};
  bool Aborted = false;
  // Why the last operation set Aborted (empty when it did not).
  std::string AbortReason;
  // The last file load went by the file's content, as its extension named another format
  // (or none that is read).
  bool LoadedByContent = false;
  // The name of the format of Params.FileType ("PNG", "unknown" ...).
  std::string FileFormatName() const;

  // File operations. Platform failures (a file that cannot be opened or written) throw
  // EStreamError; invalid data sets Aborted. LoadFromFile goes by the extension unless the
  // file starts with another format's signature, and by content when the extension names
  // no format it reads.
  void LoadFromFile(const std::string& fileName);
  void LoadFromFileOfType(const std::string& fileName, std::int32_t fileType);
  // Writes to a temporary file beside the target and renames it over the target only
  // when the writer succeeded, so a failed save never destroys the previous file.
  void SaveToFile(const std::string& fileName);
  // The same in the given format whatever the name's extension says.
  void SaveToFileOfType(const std::string& fileName, std::int32_t fileType);
  // Whether SaveToFile has a writer for the file name's extension.
  static bool CanSaveTo(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  void LoadFromStreamOfType(TStream& stream, std::int32_t fileType);
  void SaveToStreamOfType(TStream& stream, std::int32_t fileType);
  void ReadParamsFromFile(const std::string& fileName);
  void ReadParamsFromFileOfType(const std::string& fileName, std::int32_t fileType);
  void ReadParamsFromStream(TStream& stream);
  void ReadParamsFromStreamOfType(TStream& stream, std::int32_t fileType);
  // Converts a file into another through rows, without the whole raster: the input read
  // as LoadFromFile would read it, its rows passed through `stages`, `beforeSave` run on
  // Params, and the output written as SaveToFile would write it, byte for byte.
  // csNotStreamed, having touched neither Params nor any file, when some piece cannot
  // stream exactly (the caller then loads and saves the whole raster). Otherwise Aborted
  // and AbortReason tell the result as for a load and a save, and which of the two failed;
  // Params ends as they leave it, and a failed conversion keeps the previous output file.
  enum TConversion : std::uint8_t { csNotStreamed, csDone, csReadFailed, csWriteFailed };
  TConversion ConvertFileStreamed(const std::string& in, const std::string& out, const TRowStages& stages,
                                  const std::function<void(TImageParams&)>& beforeSave = {});
  // Loads a metafile at the requested size (-1 keeps the aspect or the natural size).
  void LoadMetafile(const std::string& fileName, std::int32_t width = -1, std::int32_t height = -1);

  static std::string FormatDescription(const TImageParams& params);
  void AssignParams(const TImageIO& other) { Params.Assign(other.Params); }
  void AssignParams(const TImageParams& other) { Params.Assign(other); }
  void RefreshTarget();
  // The format-parameters dialog on Params (params_dialog_hook.h); true when closed with OK.
  bool ShowParamsDialog(std::uint16_t pages);

 private:
  void ViewImageReplaced() override;
  void ViewDestroying() override;
  void Start();
  TIOProgress MakeProgress();
  void RunRead(std::int32_t fileType, TStream& stream, TReadContext ctx);
  // Fails the operation, whatever the reader made of it, when its input file changed
  // while being read; true when it did.
  bool FailIfChanged(const TFileStream& input);
  // File saves never frame their data in the stream block header.
  void RunWrite(std::int32_t fileType, TStream& stream, bool toFile = false);
  void ReadParamsWith(std::int32_t fileType, const std::function<void(TReadContext&, TStream*&)>& open);
  void LoadFileWithCodec(const std::string& fileName, std::int32_t fileType);
  TReadContext PrepareFileRead(const std::string& fileName, std::int32_t fileType, const TFileStream& file);
  // The codec LoadFromFile reads the file with; ftNone for a registered reader or none.
  static std::int32_t CodecTypeForLoad(const std::string& fileName, bool& byContent);
  static std::int32_t CodecTypeForSave(const std::string& fileName);
  // `written` runs once the rows are in the temporary file, before it replaces `out`.
  bool StreamRows(const std::string& out, std::int32_t outType, TRowSource& rows,
                  const std::function<void()>& written);
  TConversion ConvertRows(const TFileStream& input, const std::string& out, std::int32_t outType,
                          std::unique_ptr<TRowSource> rows, const TRowStages& stages,
                          const std::function<void(TImageParams&)>& beforeSave);
  void ReadPcxStream(TStream& stream);
  void WritePcxStream(TStream& stream);
  bool WriteFileAtomically(const std::string& fileName, std::int32_t fileType);
  bool WriteFileAtomically(const std::string& fileName, const std::function<void(TStream&)>& write);
};

}  // namespace pictavo
