#pragma once
// A letter under combining accents typed one key at a time into the focused text box, up
// to a limit and past it, with what each key walked of text (the platform's count): a
// key must cost what it adds, not the text typed before it, and a key past the limit is
// cut off the end it went to.
#include "platform/render/UIDriver.h"
#include "platform/text/Utf16.h"

#include <algorithm>
#include <optional>
#include <string>

namespace test {

struct AccentTyping {
    std::size_t mostBelowLimit = 0; // the most a key under the limit walked
    std::size_t mostPastLimit = 0;  // the most a later key past it walked
    std::string kept;               // the letter and the accents that fit
};

// Types "a", then `fitting` accents (the letter and they fill the limit) and `past` more.
// The first key past the limit is left out of the counts: it also makes the box's tip.
// Nothing when a key could not be typed.
inline std::optional<AccentTyping> typeAccentsPastTheLimit(render::UIDriver& driver, int fitting, int past)
{
    const std::string accent = "\xCC\x81";
    if (!driver.type("a")) return std::nullopt;
    AccentTyping typing;
    typing.kept = "a";
    for (int i = 0; i < fitting + past; ++i) {
        const std::size_t before = text::bytesWalked();
        if (!driver.type(accent)) return std::nullopt;
        const std::size_t walked = text::bytesWalked() - before;
        if (i < fitting) {
            typing.mostBelowLimit = std::max(typing.mostBelowLimit, walked);
            typing.kept += accent;
        } else if (i > fitting) {
            typing.mostPastLimit = std::max(typing.mostPastLimit, walked);
        }
    }
    return typing;
}

} // namespace test
