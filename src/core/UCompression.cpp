/*
 * Packs bytes as a 4-byte little-endian plain length followed by a zlib stream, and unpacks that
 * format after checking the declared length. Each thread reuses its own zlib states from
 * TZlibStreams, reset between calls and released when the thread ends. The stream functions
 * replace a TMemoryStream's content with the packed or unpacked bytes.
 */
#include "core/UCompression.h"

#include <zlib.h>

#include "core/UByteOrder.h"

namespace {

// Setting up zlib's state costs more than packing a quote-sized payload, so each thread keeps
// one deflater per level and one inflater and resets them between payloads. The output is
// byte for byte that of compress2.
class TZlibStreams {
 public:
  TZlibStreams() = default;
  TZlibStreams(const TZlibStreams&) = delete;
  TZlibStreams& operator=(const TZlibStreams&) = delete;
  ~TZlibStreams() {
    for (int i = 0; i < kLevels; ++i) {
      if (deflaterReady_[i]) deflateEnd(&deflaters_[i]);
    }
    if (inflaterReady_) inflateEnd(&inflater_);
  }

  z_stream* Deflater(int level) {
    static constexpr int kZlibLevels[kLevels] = {Z_NO_COMPRESSION, Z_BEST_SPEED,
                                                 Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};
    // Levels are clamped to the four entries: -1 means no compression, 2 the zlib default, and 7
    // the best compression.
    const int index = level < 0 ? 0 : (level >= kLevels ? kLevels - 1 : level);
    z_stream* zs = &deflaters_[index];
    if (deflaterReady_[index]) {
      // A state that fails to reset is ended and made afresh; a failed init returns null, which
      // callers treat as failure.
      if (deflateReset(zs) == Z_OK) return zs;
      deflateEnd(zs);
      deflaterReady_[index] = false;
    }
    *zs = z_stream{};
    if (deflateInit(zs, kZlibLevels[index]) != Z_OK) return nullptr;
    deflaterReady_[index] = true;
    return zs;
  }

  z_stream* Inflater() {
    if (inflaterReady_) {
      if (inflateReset(&inflater_) == Z_OK) return &inflater_;
      inflateEnd(&inflater_);
      inflaterReady_ = false;
    }
    inflater_ = z_stream{};
    if (inflateInit(&inflater_) != Z_OK) return nullptr;
    inflaterReady_ = true;
    return &inflater_;
  }

 private:
  static constexpr int kLevels = 4;
  z_stream deflaters_[kLevels]{};
  bool deflaterReady_[kLevels]{};
  z_stream inflater_{};
  bool inflaterReady_ = false;
};

TZlibStreams& ThreadZlibStreams() {
  thread_local TZlibStreams streams;
  return streams;
}

}  // namespace

std::string CompressBytes(std::string_view plain, int level) {
  z_stream* zs = ThreadZlibStreams().Deflater(level);
  if (zs == nullptr) return {};
  // compressBound leaves room for the whole output, so one deflate call with Z_FINISH is expected
  // to reach Z_STREAM_END.
  const uLong bound = compressBound(static_cast<uLong>(plain.size()));
  std::string out(4 + bound, '\0');
  StoreLittleEndian(out.data(), static_cast<std::uint32_t>(plain.size()));
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs->avail_in = static_cast<uInt>(plain.size());
  zs->next_out = reinterpret_cast<Bytef*>(out.data() + 4);
  zs->avail_out = static_cast<uInt>(bound);
  if (deflate(zs, Z_FINISH) != Z_STREAM_END) return {};
  out.resize(4 + zs->total_out);
  return out;
}

bool DecompressBytes(std::string_view packed, std::string& plain) {
  if (packed.size() < 4) return false;
  const auto length = LoadLittleEndian<std::uint32_t>(packed.data());
  if (length > kMaxDecompressedSize) return false;
  // A deflate stream expands at most about 1032:1; a larger claim cannot be honest.
  if (static_cast<std::uint64_t>(length) > (packed.size() - 4) * 1032ull + 64) return false;
  z_stream* zs = ThreadZlibStreams().Inflater();
  if (zs == nullptr) return false;
  std::string out(length, '\0');
  // One spare byte of room tells a stream that inflates to more than it declared.
  unsigned char spare;
  zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + 4));
  zs->avail_in = static_cast<uInt>(packed.size() - 4);
  zs->next_out = length > 0 ? reinterpret_cast<Bytef*>(out.data()) : &spare;
  zs->avail_out = length > 0 ? length : 1;
  int rc = inflate(zs, Z_FINISH);
  // Output that exactly fills the declared length without ending returns Z_BUF_ERROR. The second
  // call either ends the stream with no more output or writes the spare byte, which makes
  // total_out exceed length.
  if (length > 0 && rc == Z_BUF_ERROR && zs->avail_out == 0) {
    zs->next_out = &spare;
    zs->avail_out = 1;
    rc = inflate(zs, Z_FINISH);
  }
  if (rc != Z_STREAM_END || zs->total_out != length) return false;
  plain = std::move(out);
  return true;
}

double CompressStream(TMemoryStream& stream, int level) {
  // An empty stream or a failed compression gives -1 and leaves the stream as it was.
  if (stream.Size() == 0) return -1.0;
  const double plainSize = static_cast<double>(stream.Size());
  std::string packed = CompressBytes(stream.Bytes(), level);
  if (packed.empty()) return -1.0;
  stream.Assign(std::move(packed));
  stream.Seek(stream.Size());
  // Packed size over plain size: 1000 bytes packed to 250 give 0.25; the position is left at the
  // end.
  return static_cast<double>(stream.Size()) / plainSize;
}

bool DecompressStream(TMemoryStream& stream) {
  std::string plain;
  // On failure, the stream keeps its packed content.
  if (!DecompressBytes(stream.Bytes(), plain)) return false;
  stream.Assign(std::move(plain));
  return true;
}
