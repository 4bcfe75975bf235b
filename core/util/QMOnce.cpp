/*
 * Counts each fault and hands it to the installed handler, or prints it when none is set. The
 * counter, handler and mutex are function-local statics, built on first use, so a fault reported
 * while another source's globals are still being constructed finds them ready.
 */
#include "core/util/QMOnce.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMOnceFaults::Handler& handler()
{
    static QMOnceFaults::Handler shared;
    return shared;
}

std::atomic<std::size_t>& faults()
{
    static std::atomic<std::size_t> count{0};
    return count;
}

} // namespace

void QMOnceFaults::report(Fault fault, const QMSourcePlace& where)
{
    ++faults();
    Handler told;
    {
        // Only the copy is made under the lock. The mutex is not recursive, so a handler that
        // calls setHandler or causes another report would deadlock if it ran inside.
        const std::lock_guard lock(handlerMutex());
        told = handler();
    }
    if (told)
        told(fault, where);
    else
        std::fprintf(stderr, "QMOnce: %s\n", describe(fault, where).c_str());
}

QMOnceFaults::Handler QMOnceFaults::setHandler(Handler replacement)
{
    const std::lock_guard lock(handlerMutex());
    return std::exchange(handler(), std::move(replacement));
}

std::size_t QMOnceFaults::count()
{
    return faults();
}

std::string QMOnceFaults::describe(Fault fault, const QMSourcePlace& where)
{
    const std::string place = std::string(where.file_name()) + ":" + std::to_string(where.line()) + " in " +
                              where.function_name();
    return fault == Fault::Dropped ? "a completion that must run once was dropped without running (made at " +
                                         place + ")"
                                   : "a completion that must run once was run again (at " + place + ")";
}
