#pragma once
// The general pasteboard: one text that copy puts and paste takes. Where a window host
// is open it is the desktop's clipboard, so a copied text reaches other programs and a
// text copied there can be pasted here; without one (headless, tests) the text is kept
// in memory for the life of the process. Safe from any thread: the desktop's clipboard
// is reached from the main thread only, and elsewhere the text this process last put
// or took stands for it.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class Pasteboard {
public:
    static Pasteboard& general();

    std::optional<std::string> string() const; // nothing until a text was set
    void setString(std::string_view text);

    // What reads and writes the desktop's clipboard, on the main thread: a read gives
    // nothing when the clipboard holds no text. The window host installs it while it is
    // open and takes it away (nullptr) when it closes.
    struct Clipboard {
        std::function<std::optional<std::string>()> read;
        std::function<void(std::string_view)> write;
    };
    void setClipboard(std::shared_ptr<const Clipboard> clipboard);

private:
    Pasteboard() = default;
    std::shared_ptr<const Clipboard> clipboardHere() const;
    mutable std::mutex m_mutex;
    mutable std::optional<std::string> m_string;
    std::shared_ptr<const Clipboard> m_clipboard;
};

} // namespace ns
