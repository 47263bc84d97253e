// What the recognizer asks of the platform: a decoder that scales and turns the image, and an engine that
// reads a bitmap. Tesseract and libvips stand behind it in the program; tests put a scripted fake there.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/imaging/imaging.hpp"
#include "documents/ocr/ocr_reading.hpp"

namespace od::documents::ocr {

using Clock = std::chrono::steady_clock;

// 32-bit BGRA with premultiplied alpha, rows without padding.
struct Bitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;
};

// The engine's answer for one bitmap: its lines and words in its own order, boxes in the bitmap's pixels.
using Recognition = std::vector<OcrLine>;

// A failure of a platform step; unreadable_image_message turns it into the user's text.
using OcrFailure = ImageError;
template <class T>
using OcrResult = ImageResult<T>;

class BitmapDecoder {
 public:
  virtual ~BitmapDecoder() = default;
  // The first frame's size with its orientation applied.
  virtual std::uint32_t pixel_width() const = 0;
  virtual std::uint32_t pixel_height() const = 0;
  // Scaled to width x height (before turning), then turned clockwise by quarter_turns x 90 degrees.
  virtual OcrResult<Bitmap> render(std::uint32_t width, std::uint32_t height, int quarter_turns) = 0;
  // The file stored which side is up (an EXIF orientation other than the default), already applied.
  virtual bool camera_oriented() const { return false; }
};

// How many characters a guess weighs: the engine's own sample for a page, or fewer for a first look at
// part of one.
enum class GuessSample { Page, Glance };

// The engine's own guess of which side is up, from the shapes of the characters without reading them.
struct OrientationGuess {
  std::uint32_t rotation = 0;  // clockwise, to make the bitmap upright
  float confidence = 0;
};

class OcrEngine {
 public:
  virtual ~OcrEngine() = default;
  virtual OcrResult<Recognition> recognize(const Bitmap& bitmap, Clock::time_point deadline) = 0;
  // Whether it guesses at all: without, the search draws no bitmap for a guess.
  virtual bool guesses_orientation() const { return false; }
  // Nothing when the engine cannot guess (too few characters, no model for it).
  virtual std::optional<OrientationGuess> guess_orientation(const Bitmap&, GuessSample) {
    return std::nullopt;
  }
  // BCP-47 tag of the language it reads ("nl", "en-US").
  virtual std::string language_tag() const = 0;
};

class OcrPlatform {
 public:
  virtual ~OcrPlatform() = default;
  virtual OcrResult<std::unique_ptr<BitmapDecoder>> bitmap_from_bytes(std::vector<std::uint8_t> bytes) = 0;
  virtual double max_image_dimension() const = 0;
  // No tag: the user's languages. A tag selects an installed language only.
  virtual OcrResult<std::unique_ptr<OcrEngine>> create_ocr_engine(
      const std::optional<std::string>& language) = 0;
  // Tags of the installed languages, without starting an engine; empty when none can be found.
  virtual std::vector<std::string> available_languages() = 0;
};

}  // namespace od::documents::ocr
