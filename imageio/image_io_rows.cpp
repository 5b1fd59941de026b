// The I/O component's streamed conversion: reader rows through stages into a writer.
#include <new>

#include "imageio/image_io.h"

namespace pictavo {

namespace {

// Passes a reader's rows on and notes whether the reader failed the conversion, which
// shares one abort flag with the writer so that the writer stops early.
class TReadWatch final : public TRowSource {
 public:
  TReadWatch(std::unique_ptr<TRowSource> reader, const bool& aborted)
      : TRowSource(reader->Layout()), reader_(std::move(reader)), aborted_(aborted) {}
  TRowBand Rows(std::int32_t y, std::int32_t count) override {
    const bool before = aborted_;
    const TRowBand band = reader_->Rows(y, count);
    failed_ = failed_ || (!before && aborted_);
    return band;
  }
  bool RandomAccess() const override { return reader_->RandomAccess(); }
  std::int32_t PreferredRows() const override { return reader_->PreferredRows(); }
  bool KeepsRowPadding() const override { return reader_->KeepsRowPadding(); }
  bool Failed() const { return failed_; }

 private:
  std::unique_ptr<TRowSource> reader_;
  const bool& aborted_;
  bool failed_ = false;
};

}  // namespace

TImageIO::TConversion TImageIO::ConvertFileStreamed(const std::string& in, const std::string& out,
                                                    const TRowStages& stages,
                                                    const std::function<void(TImageParams&)>& beforeSave) {
  Start();
  bool byContent = false;
  const std::int32_t inType = CodecTypeForLoad(in, byContent);
  const std::int32_t outType = CodecTypeForSave(out);
  if (inType == ftNone || outType == ftNone || !FormatCodec(inType).OpenRows || !FormatCodec(outType).WriteRows)
    return csNotStreamed;
  TImageParams before{this};
  before.Assign(Params);
  TFileStream file(in, TFileStream::fmOpenRead);
  const TReadContext readContext = PrepareFileRead(in, inType, file);
  // The reader's link fails the conversion but reports nothing: the writer, which pulls
  // the rows, paces the progress.
  TIOProgress reading = MakeProgress();
  reading.Handler = nullptr;
  std::unique_ptr<TRowSource> rows;
  try {
    rows = FormatCodec(inType).OpenRows(file, Params, reading, readContext);
  } catch (const std::bad_alloc&) {
    reading.Fail("not enough memory to decode the image");
  }
  if (Aborted) {
    FailIfChanged(file);
    return csReadFailed;
  }
  TConversion result = csNotStreamed;
  if (rows) {
    Params.FileName = in;
    Params.FileType = inType;
    result = ConvertRows(file, out, outType, std::move(rows), stages, beforeSave);
  }
  if (result == csNotStreamed) Params.Assign(before);
  else LoadedByContent = byContent;
  return result;
}

TImageIO::TConversion TImageIO::ConvertRows(const TFileStream& input, const std::string& out,
                                            std::int32_t outType, std::unique_ptr<TRowSource> rows,
                                            const TRowStages& stages,
                                            const std::function<void(TImageParams&)>& beforeSave) {
  auto watch = std::make_unique<TReadWatch>(std::move(rows), Aborted);
  const TReadWatch& reader = *watch;
  std::unique_ptr<TRowSource> staged = stages ? stages(std::move(watch)) : std::move(watch);
  if (!staged) return csNotStreamed;
  if (beforeSave) beforeSave(Params);
  // Rows taken in place from a mapped input are read as late as the writer's last row, so
  // a change to the input is looked for only then, before the output is replaced.
  bool changed = false;
  if (!StreamRows(out, outType, *staged, [&] { changed = FailIfChanged(input); })) return csNotStreamed;
  if (!Aborted) return csDone;
  return reader.Failed() || changed ? csReadFailed : csWriteFailed;
}

bool TImageIO::StreamRows(const std::string& out, std::int32_t outType, TRowSource& rows,
                          const std::function<void()>& written) {
  const TFormatCodec& codec = FormatCodec(outType);
  TWriteContext context;
  if (codec.WritesBottomUp && !rows.RandomAccess()) return false;
  if (!codec.CanWriteRows || !codec.CanWriteRows(rows.Layout(), Params, context)) return false;
  WriteFileAtomically(out, [&](TStream& file) {
    TIOProgress progress = MakeProgress();
    try {
      codec.WriteRows(file, rows, Params, progress, context);
    } catch (const std::bad_alloc&) {
      progress.Fail("not enough memory to encode the image");
    }
    written();
  });
  return true;
}

}  // namespace pictavo
