#pragma once
// Catches the faults of onces (QMOnceFaults) while it lives, in place of failing the
// test: a test that shows a drop or a second run is caught reads them here.
#include "core/util/QMOnce.h"

#include <string>
#include <vector>

namespace test {

class CaughtOnceFaults {
public:
    struct Caught {
        QMOnceFaults::Fault fault;
        std::string file;
        unsigned line;
    };

    CaughtOnceFaults()
        : m_outer(QMOnceFaults::setHandler([this](QMOnceFaults::Fault fault, const QMSourcePlace& where) {
            caught.push_back({fault, where.file_name(), unsigned(where.line())});
        }))
    {
    }
    ~CaughtOnceFaults() { QMOnceFaults::setHandler(std::move(m_outer)); }
    CaughtOnceFaults(const CaughtOnceFaults&) = delete;
    CaughtOnceFaults& operator=(const CaughtOnceFaults&) = delete;

    std::size_t count(QMOnceFaults::Fault fault) const
    {
        std::size_t n = 0;
        for (const auto& c : caught) n += c.fault == fault;
        return n;
    }

    std::vector<Caught> caught;

private:
    QMOnceFaults::Handler m_outer;
};

} // namespace test
