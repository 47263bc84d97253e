/*
 * Decodes a raw Deflate64 stream step by step, as a state machine that can stop whenever the
 * caller's buffer is full and go on at the next read(). Each block header selects stored bytes or
 * a pair of Huffman codes; decoded bytes go both to the caller and into a 64 KiB ring that later
 * copies read from. Problems are noted in error_, which the bit helpers, the header code and
 * read() share. The helpers return harmless values after a failure, so callers must check error_
 * before they use a result.
 */
#include "archives/deflate64.hpp"

#include <algorithm>

namespace od::archives {

namespace {

constexpr int kMaxBits = 15;
constexpr std::size_t kTableSize = 1u << kMaxBits;
constexpr std::uint64_t kWindowMask = 0xFFFF;

// Indexed by symbol minus 257. Symbol 266 has base 13 and one extra bit, so it means 13 or 14. The
// last entry, for symbol 285, is where Deflate64 departs from Deflate: base 3 with 16 extra bits,
// up to 65538.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr std::uint16_t kDistanceBase[32] = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
// The last two codes carry 14 extra bits, so the farthest distance is 49153 + 16383 = 65536,
// exactly the window size.
constexpr std::uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                             7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// Code lengths are sent in this order, so that the rarely used ones come last and can be left out.
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr const char* kBadData = "ongeldige deflate64-gegevens";
constexpr const char* kTruncated = "onverwacht einde van de deflate64-gegevens";

// Fills the lookup from code lengths; false when the lengths over-subscribe the code space. An incomplete
// code is allowed (a single distance code is), its unused slots stay invalid.
bool build_code(Deflate64Reader::Code& code, const std::uint8_t* lengths, std::size_t count) {
  code.symbol.assign(kTableSize, 0);
  code.length.assign(kTableSize, 0);
  std::uint16_t per_length[kMaxBits + 1] = {};
  for (std::size_t i = 0; i < count; ++i) per_length[lengths[i]]++;
  // Length 0 marks an unused symbol, which must not take up code space.
  per_length[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxBits; ++len) {
    // Counts the codes still free at each length. Lengths 1, 2, 2 leave 1 and then 0, a full code;
    // three codes of length 1 give 2 - 3 = -1 and are refused.
    left = (left << 1) - per_length[len];
    if (left < 0) return false;
  }
  std::uint32_t next[kMaxBits + 2] = {};
  std::uint32_t c = 0;
  for (int len = 1; len <= kMaxBits; ++len) {
    // Computes the first code of each length; symbols of equal length then get consecutive codes.
    // Lengths 1, 2, 2 become 0, 10 and 11.
    c = (c + per_length[len - 1]) << 1;
    next[len] = c;
  }
  for (std::size_t sym = 0; sym < count; ++sym) {
    int len = lengths[sym];
    if (len == 0) continue;
    std::uint32_t canonical = next[len]++;
    // Codes go into the stream from their top bit, the stream is read from the low bit: reverse.
    std::uint32_t reversed = 0;
    for (int b = 0; b < len; ++b) reversed |= ((canonical >> b) & 1u) << (len - 1 - b);
    // Fills every slot whose low bits equal the code, so one lookup of 15 bits finds the symbol
    // whatever follows it. Code 10 reverses to 01 and fills slots 1, 5, 9 and so on.
    for (std::size_t at = reversed; at < kTableSize; at += std::size_t{1} << len) {
      code.symbol[at] = static_cast<std::uint16_t>(sym);
      code.length[at] = static_cast<std::uint8_t>(len);
    }
  }
  return true;
}

const Deflate64Reader::Code& fixed_literals() {
  static const Deflate64Reader::Code kCode = [] {
    // Symbols 286 and 287 have no meaning but are needed to complete the code; read() refuses them
    // if they turn up.
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    Deflate64Reader::Code c;
    build_code(c, lengths, 288);
    return c;
  }();
  return kCode;
}

const Deflate64Reader::Code& fixed_distances() {
  static const Deflate64Reader::Code kCode = [] {
    std::uint8_t lengths[32];
    std::fill(lengths, lengths + 32, 5);
    Deflate64Reader::Code c;
    build_code(c, lengths, 32);
    return c;
  }();
  return kCode;
}

}  // namespace

Deflate64Reader::Deflate64Reader(ByteReader& source) : source_(source), in_(8192), window_(kWindowMask + 1) {}

// Loads whole bytes until n bits are held. Running out of input returns false without setting
// error_, because decode() may still manage with fewer bits; a failing source does set it.
bool Deflate64Reader::fill(int n) {
  while (bit_count_ < n) {
    if (in_pos_ == in_end_) {
      if (source_done_) return false;
      auto r = source_.read(in_.data(), in_.size());
      if (!r) {
        error_ = r.error();
        source_failed_ = true;
        source_done_ = true;
        return false;
      }
      if (*r == 0) {
        source_done_ = true;
        return false;
      }
      in_pos_ = 0;
      in_end_ = *r;
    }
    bit_buffer_ |= static_cast<std::uint64_t>(in_[in_pos_++]) << bit_count_;
    bit_count_ += 8;
  }
  return true;
}

std::uint32_t Deflate64Reader::bits(int n) {
  if (n == 0) return 0;
  if (!fill(n)) {
    // An error already noted, such as the source's own text, is kept.
    if (error_.empty()) error_ = kTruncated;
    return 0;
  }
  // The lowest bits come first: with 10110 in the buffer, bits(3) gives 110, which is 6, and
  // leaves 10.
  auto v = static_cast<std::uint32_t>(bit_buffer_ & ((std::uint64_t{1} << n) - 1));
  bit_buffer_ >>= n;
  bit_count_ -= n;
  return v;
}

int Deflate64Reader::decode(const Code& code) {
  fill(kMaxBits);  // near the end fewer bits may be there; the missing ones read as 0
  if (!error_.empty()) return -1;
  std::size_t at = static_cast<std::size_t>(bit_buffer_ & (kTableSize - 1));
  int len = code.length[at];
  if (len == 0) {
    error_ = kBadData;
    return -1;
  }
  // The match used padding zeros that were not in the stream, for example a 7-bit code with only 3
  // bits left.
  if (len > bit_count_) {
    error_ = kTruncated;
    return -1;
  }
  bit_buffer_ >>= len;
  bit_count_ -= len;
  return code.symbol[at];
}

bool Deflate64Reader::read_header() {
  last_block_ = bits(1) == 1;
  std::uint32_t type = bits(2);
  if (!error_.empty()) return false;
  switch (type) {
    case 0: {
      // Bytes are loaded whole, so the remainder is the unread part of the current byte: with 13
      // bits held, 5 are dropped and one full byte stays.
      bits(bit_count_ % 8);  // stored data starts on a byte boundary
      std::uint32_t len = bits(16), inverted = bits(16);
      if (!error_.empty()) return false;
      // The length is followed by its complement; a length of 5 must come with 0xFFFA.
      if ((len ^ 0xFFFF) != inverted) {
        error_ = kBadData;
        return false;
      }
      stored_left_ = len;
      state_ = State::Stored;
      return true;
    }
    case 1:
      literal_code_ = &fixed_literals();
      distance_code_ = &fixed_distances();
      state_ = State::Codes;
      return true;
    case 2:
      if (!read_dynamic_codes()) return false;
      literal_code_ = &literals_;
      distance_code_ = &distances_;
      state_ = State::Codes;
      return true;
    default:
      error_ = kBadData;
      return false;
  }
}

bool Deflate64Reader::read_dynamic_codes() {
  // The ranges are 257 to 288, 1 to 32 and 4 to 19, so the `lengths` array of 320 below fits the
  // largest total.
  std::size_t literal_count = bits(5) + 257, distance_count = bits(5) + 1, length_count = bits(4) + 4;
  if (!error_.empty()) return false;
  std::uint8_t code_lengths[19] = {};
  for (std::size_t i = 0; i < length_count; ++i)
    code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(bits(3));
  Code length_code;
  if (!error_.empty()) return false;
  if (!build_code(length_code, code_lengths, 19)) {
    error_ = kBadData;
    return false;
  }
  std::uint8_t lengths[288 + 32] = {};
  std::size_t total = literal_count + distance_count;
  // Literal and distance lengths form one run, so a repeat may cross from the first set into the
  // second. Symbols 0 to 15 are lengths themselves, 16 repeats the previous length 3 to 6 times,
  // 17 gives 3 to 10 zeros and 18 gives 11 to 138.
  for (std::size_t i = 0; i < total;) {
    int sym = decode(length_code);
    if (sym < 0) return false;
    if (sym < 16) {
      lengths[i++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    std::uint8_t value = 0;
    std::size_t repeat = 0;
    if (sym == 16) {
      if (i == 0) {
        error_ = kBadData;
        return false;
      }
      value = lengths[i - 1];
      repeat = 3 + bits(2);
    } else if (sym == 17) {
      repeat = 3 + bits(3);
    } else {
      repeat = 11 + bits(7);
    }
    if (!error_.empty()) return false;
    // Checked before the fill, which would otherwise write past the announced total.
    if (repeat > total - i) {
      error_ = kBadData;
      return false;
    }
    std::fill(lengths + i, lengths + i + repeat, value);
    i += repeat;
  }
  // Without an end-of-block code the block could never end.
  if (lengths[256] == 0 || !build_code(literals_, lengths, literal_count) ||
      !build_code(distances_, lengths + literal_count, distance_count)) {
    error_ = kBadData;
    return false;
  }
  return true;
}

Result<std::size_t> Deflate64Reader::read(std::uint8_t* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max) {
    if (!error_.empty()) {
      // Bytes decoded before the error are delivered first; error_ stays set, so the next call
      // reports it.
      if (n > 0) return n;
      return fail(error_);
    }
    // An unfinished copy goes first, also when it was cut off by a full buffer in an earlier call.
    if (copy_left_ > 0) {
      auto take = static_cast<std::uint32_t>(std::min<std::size_t>(copy_left_, max - n));
      for (std::uint32_t k = 0; k < take; ++k) {
        // Copying goes byte by byte because source and target may overlap: distance 1 and length 5
        // repeat the last byte five times. The read comes before the write, since at distance
        // 65536 both use the same slot.
        std::uint8_t b = window_[(produced_ - copy_distance_) & kWindowMask];
        window_[produced_ & kWindowMask] = b;
        out[n++] = b;
        ++produced_;
      }
      copy_left_ -= take;
      continue;
    }
    switch (state_) {
      case State::Done:
        return n;
      case State::Header:
        // The flag belongs to the block just finished, so the stream ends here without reading
        // another header.
        if (last_block_) {
          state_ = State::Done;
          continue;
        }
        read_header();
        continue;
      case State::Stored: {
        if (stored_left_ == 0) {
          state_ = State::Header;
          continue;
        }
        // Stored bytes also go through bits(), because some may already be waiting in the bit
        // buffer.
        auto b = static_cast<std::uint8_t>(bits(8));
        if (!error_.empty()) continue;
        window_[produced_ & kWindowMask] = b;
        out[n++] = b;
        ++produced_;
        --stored_left_;
        continue;
      }
      case State::Codes: {
        int sym = decode(*literal_code_);
        if (sym < 0) continue;
        if (sym < 256) {
          window_[produced_ & kWindowMask] = static_cast<std::uint8_t>(sym);
          out[n++] = static_cast<std::uint8_t>(sym);
          ++produced_;
          continue;
        }
        if (sym == 256) {
          state_ = State::Header;
          continue;
        }
        if (sym > 285) {
          error_ = kBadData;
          continue;
        }
        // A failure in the extra bits needs no check here: decode() sees error_ and answers -1.
        std::uint32_t length = kLengthBase[sym - 257] + bits(kLengthExtra[sym - 257]);
        int dsym = decode(*distance_code_);
        if (dsym < 0) continue;
        std::uint32_t distance = kDistanceBase[dsym] + bits(kDistanceExtra[dsym]);
        if (!error_.empty()) continue;
        // A distance may not reach back before the first byte produced; the ring holds no stream
        // data there.
        if (distance > produced_) {
          error_ = kBadData;
          continue;
        }
        copy_left_ = length;
        copy_distance_ = distance;
        continue;
      }
    }
  }
  return n;
}

}  // namespace od::archives
