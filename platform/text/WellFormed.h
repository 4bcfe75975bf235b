#pragma once
// Text from outside made well-formed once, where it comes in: the bytes the keyboard's
// text event and the desktop's clipboard hand over are whatever other programs wrote.
// Any thread.
#include <string>
#include <string_view>

namespace text {

// The UTF-8 text that `bytes` stand for: a surrogate pair written as two three-byte
// halves (the CESU-8 and WTF-8 forms) is its one character, whatever else is not
// well-formed UTF-8 (a lone surrogate, a stray or cut sequence, an overlong form) is
// U+FFFD, and a NUL is dropped, the text after it kept. Well-formed text without a NUL
// comes back byte for byte.
std::string wellFormedText(std::string_view bytes);

} // namespace text
