// The work of the OCR commands: image bytes from the page, an image file with the optional orientation
// search, alternative readings of a file at a known rotation, and the installed languages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "documents/ocr/recognizer.hpp"

namespace od::documents::ocr {

inline constexpr const char* kExpectImageBytesText = "Verwacht binaire afbeeldingsdata";

// The tag of the "x-language" header: only visible ASCII and tabs count; any other byte makes it absent.
std::optional<std::string> language_from_header(const std::optional<std::string>& header);

// The whole file, or "Kan {path} niet lezen: {system text} (os error N)".
Result<std::vector<std::uint8_t>> read_image_file(const std::string& path);

Result<OcrReading> ocr_file(OcrPlatform& platform, const std::string& path,
                            const std::optional<std::string>& language, bool auto_rotate,
                            const OcrLimits& limits = {});

// The orientation searches that run at a time.
inline constexpr std::size_t kSearchesAtOnce = 2;

// The clockwise rotation that makes the image upright, by the orientation search alone, reading only the
// turns the text lines' way allows and none for upright print (the same rotation as ocr_file's search of
// all four turns on every real scan measured, at a fraction of its cost). A file's rotation is kept per
// version: this and ocr_file with the search search a file once, and ocr_file waits for this search of the
// same version when one is under way. Two searches run at a time, in the order asked; the others wait.
Result<std::uint32_t> ocr_rotation(OcrPlatform& platform, const std::string& path,
                                   const OcrLimits& limits = {});

// 1 to 3 readings: rescaled to 2000 and to 1600 px when the image is clearly larger, then the grey stretch.
Result<std::vector<OcrReading>> ocr_file_readings(OcrPlatform& platform, const std::string& path,
                                                  const std::optional<std::string>& language,
                                                  std::uint32_t rotation, const OcrLimits& limits = {});

}  // namespace od::documents::ocr
