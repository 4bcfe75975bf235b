#pragma once
// The general pasteboard: one text that copy puts and paste takes, kept in memory
// for the life of the process. Safe from any thread.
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

private:
    Pasteboard() = default;
    mutable std::mutex m_mutex;
    std::optional<std::string> m_string;
};

} // namespace ns
