#pragma once
// UTF-8 text with attribute runs. Ranges and indexes are UTF-16 units, as the platform
// counts; ranges that reach past the end are cut at the end, a range that starts
// inside a surrogate pair starts at the pair, and one that ends inside a pair takes
// the whole pair (attributes never cover half a character). The runs always cover the whole text
// without gaps, and neighbouring runs with equal attributes are joined. Plain value;
// any thread, one at a time.
#include "platform/foundation/Range.h"
#include "platform/text/TextAttributes.h"

#include <string>
#include <vector>

namespace text {

class AttributedString {
public:
    struct Run {
        ns::Range range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string utf8, const TextAttributes& attributes = {});
    // One U+FFFC character standing for the picture.
    static AttributedString withAttachment(TextAttachment attachment, const TextAttributes& attributes = {});

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_length; } // UTF-16 units
    bool empty() const { return m_text.empty(); }

    // Members set in `attributes` replace those over the range; others stay.
    void addAttributes(const TextAttributes& attributes, ns::Range range);
    // The range carries exactly `attributes`.
    void setAttributes(const TextAttributes& attributes, ns::Range range);
    // The attributes at `index` (defaults when out of range) and, if asked, the run's range.
    TextAttributes attributesAtIndex(std::size_t index, ns::Range* effectiveRange = nullptr) const;
    const std::vector<Run>& runs() const { return m_runs; }

    AttributedString attributedSubstring(ns::Range range) const;
    void append(const AttributedString& other);
    void append(const std::string& utf8, const TextAttributes& attributes = {});

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    ns::Range clamp(ns::Range range) const;
    void splitAt(std::size_t index);
    void coalesce();

    std::string m_text;
    std::size_t m_length = 0;
    std::vector<Run> m_runs;
};

} // namespace text
