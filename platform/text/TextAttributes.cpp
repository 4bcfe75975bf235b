/*
 * Layers one set of attributes over another; members unset in the second keep their value.
 */
#include "platform/text/TextAttributes.h"

namespace text {

void TextAttributes::merge(const TextAttributes& other)
{
    if (other.font) font = other.font;
    if (other.foregroundColor) foregroundColor = other.foregroundColor;
    if (other.kern) kern = other.kern;
    // Replaced whole, not field by field: unset spacings return to 0.
    if (other.paragraphStyle) paragraphStyle = other.paragraphStyle;
    if (other.attachment) attachment = other.attachment;
}

} // namespace text
