// How much a recognised word looks like a real word or an amount; the orientation search adds these up.
#pragma once
#include <string_view>

namespace od::documents::ocr {

// +n for a word of n letters with a vowel or a number of n characters; 0 below two characters; else -1.
int word_score(std::string_view word);

}  // namespace od::documents::ocr
