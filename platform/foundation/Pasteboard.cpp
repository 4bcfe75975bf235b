/*
 * Keeps the last text in memory under a mutex and goes through the installed clipboard when called
 * on the main thread, a choice clipboardHere() makes for both reading and writing.
 */
#include "platform/foundation/Pasteboard.h"

#include "platform/foundation/RunLoop.h"

namespace ns {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::shared_ptr<const Pasteboard::Clipboard> Pasteboard::clipboardHere() const
{
    if (!RunLoop::isMainThread()) return nullptr;
    std::lock_guard lock(m_mutex);
    return m_clipboard;
}

std::optional<std::string> Pasteboard::string() const
{
    if (auto clipboard = clipboardHere()) {
        // Called with m_mutex free; the shared pointer keeps the callbacks alive if setClipboard()
        // replaces them meanwhile.
        auto text = clipboard->read();
        std::lock_guard lock(m_mutex);
        m_string = text;
        return text;
    }
    std::lock_guard lock(m_mutex);
    return m_string;
}

void Pasteboard::setString(std::string_view text)
{
    {
        std::lock_guard lock(m_mutex);
        m_string = std::string(text);
    }
    if (auto clipboard = clipboardHere()) clipboard->write(text);
}

void Pasteboard::setClipboard(std::shared_ptr<const Clipboard> clipboard)
{
    std::lock_guard lock(m_mutex);
    m_clipboard = std::move(clipboard);
}

} // namespace ns
