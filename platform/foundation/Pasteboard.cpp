#include "platform/foundation/Pasteboard.h"

namespace ns {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    std::lock_guard lock(m_mutex);
    return m_string;
}

void Pasteboard::setString(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    m_string = std::string(text);
}

} // namespace ns
