#pragma once
// The fixture of the community tests: a phone screen, a key window whose root is a
// navigation controller holding an owner screen, a UI driver, a fresh database with
// its tables, an empty reader record and a fresh kaomoji picker. The owner screen
// records what composers and rows tell it. Everything is put back afterwards.
#include "tests/support/FolvaneTest.h"

#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/comment/TJFootMarkCellDelegate.h"
#include "frame/comment/YTextDelegate.h"
#include "frame/comment/YWZManager.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/Analytics.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "tests/support/ShotCheck.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A screen that owns composers and rows: records every text and tap as a line.
class RecordingOwner : public SubBaseViewController, public QMCommentDelegate, public TJFootMarkCellDelegate {
public:
    void postComment(const std::string& text) override { calls.push_back("postComment:" + text); }
    void postCommentContentWith(const std::string& text, const ui::IndexPath& indexPath, unsigned long type) override
    {
        calls.push_back("reply:" + text + "@" + std::to_string(indexPath.section) + "." +
                        std::to_string(indexPath.row) + "#" + std::to_string(type));
    }
    void praiseTheFootMarkAtindexPath(const ui::IndexPath& p) override { record("praise", p); }
    void stepOnFootMarkAtindexPath(const ui::IndexPath& p) override { record("step", p); }
    void answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& p) override { record("answer", p); }
    void attentionReaderFootMarkAtIndexPath(const ui::IndexPath& p) override { record("follow", p); }
    void cancelAttentionReaderFootMarkAtIndexPath(const ui::IndexPath& p) override { record("unfollow", p); }
    void shareSomeThingToWXAtIndexPath(const ui::IndexPath& p) override { record("share", p); }
    void gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath& p) override { record("homepage", p); }
    void closeBtnFootMarkClicked(bool isClosed, const ui::IndexPath& p) override
    {
        record(isClosed ? "fold:closed" : "fold:open", p);
    }

    std::vector<std::string> calls;

private:
    void record(const std::string& what, const ui::IndexPath& p)
    {
        calls.push_back(what + "@" + std::to_string(p.section) + "." + std::to_string(p.row));
    }
};

// A kaomoji client that records what it is given.
class RecordingKaomojiClient : public YTextDelegate {
public:
    void didSelectItemContnet(const std::string& content) override { picked.push_back(content); }
    std::vector<std::string> picked;
};

class CommunityFixture : public FolvaneTest {
protected:
    CommunityFixture()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(375, 667, 2);
        YWZManager::resetSharedInstance();
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        kits::Analytics::reset();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
        owner = std::make_shared<RecordingOwner>();
        navigation = ui::NavigationController::create(owner);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }

    ~CommunityFixture() override
    {
        advance(2); // lets toasts, pushes and keyboard animations finish
        YWZManager::resetSharedInstance();
        QMDataBase::resetShareInstance();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        kits::Analytics::reset();
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
    }

    // The shared picker once its resource has been read.
    std::shared_ptr<YWZManager> loadedPicker()
    {
        auto picker = YWZManager::shareInstance();
        runUntil([&] { return picker->isLoaded(); });
        return picker;
    }

    // Writes a screenshot and checks it shows what it must (see ShotCheck.h).
    PixelProbe expectScreenshot(const std::string& name, const std::vector<OnShot>& shows)
    {
        return expectShot(*driver, name, shows);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<RecordingOwner> owner;
    std::unique_ptr<render::UIDriver> driver;
};

} // namespace test
