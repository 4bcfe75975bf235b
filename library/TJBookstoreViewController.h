#pragma once
// The shelf tab, the third of the five tabs, on which the frame starts.
// Holds only its title for now; main thread.
#include "frame/kit/TJPlaceholderViewController.h"

class TJBookstoreViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "书架";
    TJBookstoreViewController() : TJPlaceholderViewController(kTitle) {}
    std::string className() const override { return "TJBookstoreViewController"; }
    // Closes the drop-down shelf list; the tab bar asks before it opens the search.
    // No list yet, so nothing to close.
    void dismissTitleListMenu() {}
};
