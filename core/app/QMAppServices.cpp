/*
 * Keeps one process-wide slot for the services. An empty slot means the do-nothing default, which
 * shared hands out without ever storing it there.
 */
#include "core/app/QMAppServices.h"

#include <mutex>
#include <utility>

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<QMAppServices> services;
};

Installed& installed()
{
    static Installed state;
    return state;
}

const std::shared_ptr<QMAppServices>& defaultServices()
{
    static const auto services = std::make_shared<QMAppServices>();
    return services;
}

} // namespace

std::shared_ptr<QMAppServices> QMAppServices::shared()
{
    kMainQueue.check();
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    // The caller gets its own shared pointer, so the services stay alive during a call even if
    // install replaces them meanwhile.
    return state.services ? state.services : defaultServices();
}

std::shared_ptr<QMAppServices> QMAppServices::install(std::shared_ptr<QMAppServices> services)
{
    kMainQueue.check();
    auto& state = installed();
    std::lock_guard lock(state.mutex);
    // Gives back the slot itself, null while the default was answering; installing that null again
    // restores the default.
    return std::exchange(state.services, std::move(services));
}

// Empty bodies, not pure virtuals, let the base class serve as the default.
void QMAppServices::showAlertViewWith(std::string_view) {}
void QMAppServices::showAlertViewWithAtIndex(std::string_view, unsigned) {}
void QMAppServices::showSuccess(std::string_view, std::string_view) {}
void QMAppServices::setNetworkActivityIndicatorVisible(bool) {}
void QMAppServices::getPublicDataFromServer() {}
void QMAppServices::setWindowRootScene(std::string_view, std::string_view, QMRootContainer) {}
