// The reading of one image: lines and words with their boxes in the pixels of the recognised bitmap.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.hpp"

namespace od::documents::ocr {

struct OcrWord {
  std::string text;
  float x = 0, y = 0, width = 0, height = 0;
};

struct OcrLine {
  std::string text;
  std::vector<OcrWord> words;
};

struct OcrReading {
  std::string text;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string language;
  std::vector<OcrLine> lines;
  std::uint32_t rotation = 0;
};

// A 32-bit float as the shortest number that reads back as the same float; null when not finite.
Json float_json(float value);

Json serialize_ocr_reading(const OcrReading& reading);
void to_json(Json& j, const OcrReading& reading);

}  // namespace od::documents::ocr
