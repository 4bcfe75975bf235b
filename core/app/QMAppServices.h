#pragma once
// The calls the core makes upward into the app: toasts, the status bar's network
// activity indicator, the fetch of the public metadata and swapping the key window's
// root scene. The core cannot see the screens above it, so it calls this interface;
// the app installs the real services at start-up and tests install a recording fake.
// Until something is installed, a default that does nothing answers.
// Main queue only: callers on another thread hand the call to the main queue first.
#include "platform/foundation/MainQueueChecker.h"
#include <memory>
#include <string_view>

// Toast positions: the panel's centre at a quarter of the screen height (upper
// quarter), at half of it (middle); any other value puts it at three quarters.
inline constexpr unsigned kToastLocationUpperQuarter = 0;
inline constexpr unsigned kToastLocationMiddle = 1;

// The storyboard that holds the app's scenes, and the scenes the core asks for.
inline constexpr std::string_view kMainStoryboardName = "Main";
// The gender choice, where a device account is registered.
inline constexpr std::string_view kSelectSexSceneIdentifier = "SelectSexViewController";

// What a new root scene is wrapped in.
enum class QMRootContainer {
    None,                 // the scene's controller itself becomes the root
    NavigationController, // inside a navigation controller of the app's own kind
};

class QMAppServices {
public:
    virtual ~QMAppServices() = default;

    // The installed services, or the default that does nothing.
    static std::shared_ptr<QMAppServices> shared();
    // Installs `services` (an empty pointer puts the default back); returns what was
    // installed before, so that a test can put it back.
    static std::shared_ptr<QMAppServices> install(std::shared_ptr<QMAppServices> services);

    // A toast titled "温馨提示" with `message`, in the middle of the screen.
    virtual void showAlertViewWith(std::string_view message);
    // The same toast at `location` (kToastLocationUpperQuarter, ...).
    virtual void showAlertViewWithAtIndex(std::string_view message, unsigned location);
    // The success toast with its check mark.
    virtual void showSuccess(std::string_view title, std::string_view message);

    // Shows or hides the status bar's network activity indicator (no counting: the
    // last call wins).
    virtual void setNetworkActivityIndicatorVisible(bool visible);

    // Asks the application delegate to fetch the public metadata again (categories,
    // quick replies, levels, search keys, the share address).
    virtual void getPublicDataFromServer();

    // Makes the scene `identifier` of the storyboard `storyboard` the key window's
    // root controller, wrapped as `container` says.
    virtual void setWindowRootScene(std::string_view storyboard, std::string_view identifier,
                                    QMRootContainer container);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMAppServices"};
};
