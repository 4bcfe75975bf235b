#pragma once
// A recording stand-in for the app's upward services: every toast (operation, title,
// text, position), every change of the activity indicator, every metadata fetch and
// root swap, in order. RecordingAppServicesScope installs a fresh recorder for one
// test and puts back what was installed before. Main thread of the test.
#include "core/app/QMAppServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

class RecordingAppServices : public QMAppServices {
public:
    static constexpr std::string_view kToastTitle = "温馨提示";

    struct Toast {
        std::string operation; // "showAlertViewWith", "showAlertViewWithAtIndex", "showSuccess"
        std::string title;
        std::string message;
        unsigned location = kToastLocationMiddle;
    };
    struct RootSwap {
        std::string storyboard;
        std::string identifier;
        QMRootContainer container = QMRootContainer::None;
    };

    void showAlertViewWith(std::string_view message) override;
    void showAlertViewWithAtIndex(std::string_view message, unsigned location) override;
    void showSuccess(std::string_view title, std::string_view message) override;
    void setNetworkActivityIndicatorVisible(bool visible) override;
    void getPublicDataFromServer() override;
    void setWindowRootScene(std::string_view storyboard, std::string_view identifier,
                            QMRootContainer container) override;

    // The messages of every toast, in order.
    std::vector<std::string> toastMessages() const;
    void clear();

    std::vector<Toast> toasts;
    std::vector<bool> activityIndicatorChanges;
    bool activityIndicatorVisible = false;
    int publicDataFetches = 0;
    std::vector<RootSwap> rootSwaps;
    // Every call by name, in order ("showAlertViewWithAtIndex", "getPublicDataFromServer"...).
    std::vector<std::string> calls;
    // What the app would do on the call besides (a request of the metadata fetch, of
    // the screen the new root shows), run within it.
    std::function<void()> onPublicDataFetch;
    std::function<void()> onRootSwap;
};

class RecordingAppServicesScope {
public:
    RecordingAppServicesScope();
    ~RecordingAppServicesScope();
    RecordingAppServicesScope(const RecordingAppServicesScope&) = delete;
    RecordingAppServicesScope& operator=(const RecordingAppServicesScope&) = delete;

    RecordingAppServices& operator*() const { return *m_recorder; }
    RecordingAppServices* operator->() const { return m_recorder.get(); }

private:
    std::shared_ptr<RecordingAppServices> m_recorder;
    std::shared_ptr<QMAppServices> m_previous;
};

} // namespace test
