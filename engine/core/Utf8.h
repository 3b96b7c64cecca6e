#pragma once
// Reading UTF-8 from outside (record files, score-board names): one decoder,
// so that what counts as well-formed, and which code points count as
// controls, cannot differ between the places that check or show a name.
#include <cstddef>
#include <string_view>

namespace engine {

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;  // bytes taken; 1 for a byte that starts nothing well-formed
    bool wellFormed = false;
};

// The code point that starts at byte `i` (< text.size()). Overlong forms,
// UTF-16 surrogates, code points past U+10FFFF, stray continuation bytes and
// sequences cut short are not well-formed, and take one byte.
CodePoint DecodeUtf8At(std::string_view text, std::size_t i);

bool IsWellFormedUtf8(std::string_view text);

// What must not reach a terminal or a board unseen: C0, DEL and C1 (U+009B
// is an 8-bit CSI, U+0085 a line break to some readers), the line and
// paragraph separators U+2028/2029, and the bidirectional embeddings,
// overrides and isolates (U+202A..U+202E, U+2066..U+2069), which make a
// name show as another one and reorder the text after it.
bool IsControlCharacter(char32_t cp);

}  // namespace engine
