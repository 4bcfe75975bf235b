/*
 * Each override appends its own name to the shared calls list and then the details to a list or
 * counter of its own, so a test can check the order across kinds or the contents of one kind. The
 * three toast calls share one list and fill in a fixed title or position where the caller gives
 * none. The scope swaps a fresh recorder in on construction and puts the former services back on
 * destruction.
 */
#include "tests/support/RecordingAppServices.h"

namespace test {

void RecordingAppServices::showAlertViewWith(std::string_view message)
{
    calls.emplace_back("showAlertViewWith");
    toasts.push_back({"showAlertViewWith", std::string(kToastTitle), std::string(message), kToastLocationMiddle});
}

void RecordingAppServices::showAlertViewWithAtIndex(std::string_view message, unsigned location)
{
    calls.emplace_back("showAlertViewWithAtIndex");
    toasts.push_back({"showAlertViewWithAtIndex", std::string(kToastTitle), std::string(message), location});
}

void RecordingAppServices::showSuccess(std::string_view title, std::string_view message)
{
    calls.emplace_back("showSuccess");
    toasts.push_back({"showSuccess", std::string(title), std::string(message), kToastLocationMiddle});
}

void RecordingAppServices::setNetworkActivityIndicatorVisible(bool visible)
{
    calls.emplace_back("setNetworkActivityIndicatorVisible");
    activityIndicatorChanges.push_back(visible);
    activityIndicatorVisible = visible;
}

void RecordingAppServices::getPublicDataFromServer()
{
    calls.emplace_back("getPublicDataFromServer");
    ++publicDataFetches;
    // Runs last, so the hook already finds this fetch counted and named in calls.
    if (onPublicDataFetch) onPublicDataFetch();
}

void RecordingAppServices::setWindowRootScene(std::string_view storyboard, std::string_view identifier,
                                              QMRootContainer container)
{
    calls.emplace_back("setWindowRootScene");
    rootSwaps.push_back({std::string(storyboard), std::string(identifier), container});
    if (onRootSwap) onRootSwap();
}

std::vector<std::string> RecordingAppServices::toastMessages() const
{
    std::vector<std::string> messages;
    for (const auto& toast : toasts) messages.push_back(toast.message);
    return messages;
}

void RecordingAppServices::clear()
{
    toasts.clear();
    activityIndicatorChanges.clear();
    activityIndicatorVisible = false;
    publicDataFetches = 0;
    rootSwaps.clear();
    calls.clear();
    // The hooks go too: a test that clears midway and still wants them must set them again.
    onPublicDataFetch = nullptr;
    onRootSwap = nullptr;
}

// The recorder is declared before m_previous, so it exists when install receives it.
RecordingAppServicesScope::RecordingAppServicesScope()
    : m_recorder(std::make_shared<RecordingAppServices>())
    , m_previous(QMAppServices::install(m_recorder))
{
}

RecordingAppServicesScope::~RecordingAppServicesScope()
{
    QMAppServices::install(m_previous);
}

} // namespace test
