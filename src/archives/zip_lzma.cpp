/*
 * Decodes an LZMA entry as a pull reader: the first read parses the header and sets up liblzma,
 * and later reads feed it from an 8 KiB buffer. Failures of the source are flagged apart from bad
 * data, so that the caller can tell a file error from a broken stream.
 */
#include "archives/zip_lzma.hpp"

#include <algorithm>

namespace od::archives {

namespace {
constexpr const char* kBadData = "ongeldige LZMA-gegevens";
constexpr const char* kTruncated = "onverwacht einde van de LZMA-gegevens";
}  // namespace

// Only a reference to `source` is kept, so it must outlive this reader.
ZipLzmaReader::ZipLzmaReader(ByteReader& source, std::uint64_t size)
    : source_(source), size_(size), in_(8192) {}

ZipLzmaReader::~ZipLzmaReader() { lzma_end(&z_); }

Result<void> ZipLzmaReader::start() {
  std::uint8_t head[4];
  auto r = source_.read_exact(head, sizeof head, kTruncated);
  if (!r) {
    source_failed_ = true;
    return r;
  }
  // The first two bytes, the version, are ignored.
  std::size_t props_size = head[2] | (head[3] << 8);
  if (props_size != 5) return fail(kBadData);
  std::uint8_t props[5];
  if (auto p = source_.read_exact(props, sizeof props, kTruncated); !p) {
    source_failed_ = true;
    return p;
  }
  unsigned d = props[0];
  if (d >= 9 * 5 * 5) return fail(kBadData);
  lzma_options_lzma opts{};
  if (lzma_lzma_preset(&opts, 0)) return fail(kBadData);
  // The byte packs (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0 and pb 2.
  opts.lc = d % 9;
  opts.lp = (d / 9) % 5;
  opts.pb = d / 45;
  std::uint32_t dict =
      props[1] | (props[2] << 8) | (props[3] << 16) | (static_cast<std::uint32_t>(props[4]) << 24);
  // No match can reach further back than the entry's own start, so a dictionary larger than the entry is
  // never needed: this keeps a forged dictionary size from claiming gigabytes.
  std::uint64_t needed = std::max<std::uint64_t>(size_, 4096);
  opts.dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>({dict, needed, 0xFFFFFFFFull}));
  opts.dict_size = std::max<std::uint32_t>(opts.dict_size, LZMA_DICT_SIZE_MIN);
  // The size is passed to the decoder, yet an end marker is accepted too.
  opts.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  opts.ext_size_low = static_cast<std::uint32_t>(size_);
  opts.ext_size_high = static_cast<std::uint32_t>(size_ >> 32);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opts}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_raw_decoder(&z_, filters) != LZMA_OK) return fail(kBadData);
  started_ = true;
  return ok();
}

Result<std::size_t> ZipLzmaReader::read(std::uint8_t* out, std::size_t max) {
  if (!started_) {
    if (auto r = start(); !r) return fail(r.error());
  }
  if (done_ || max == 0) return std::size_t{0};
  z_.next_out = out;
  z_.avail_out = max;
  // Loops until at least one byte comes out, since returning 0 would tell the caller that the
  // entry has ended.
  while (z_.avail_out == max) {
    if (z_.avail_in == 0 && !source_done_) {
      auto r = source_.read(in_.data(), in_.size());
      if (!r) {
        source_failed_ = true;
        return fail(r.error());
      }
      if (*r == 0) source_done_ = true;
      z_.next_in = in_.data();
      z_.avail_in = *r;
    }
    lzma_ret rc = lzma_code(&z_, source_done_ ? LZMA_FINISH : LZMA_RUN);
    if (rc == LZMA_STREAM_END) {
      // Bytes produced by this last call are still returned; the next read answers 0.
      done_ = true;
      break;
    }
    // With no input left and no progress possible, the stream was cut short.
    if (rc == LZMA_BUF_ERROR && source_done_) return fail(kTruncated);
    if (rc != LZMA_OK) return fail(kBadData);
  }
  return max - z_.avail_out;
}

}  // namespace od::archives
