/*
 * Runs a screen of three sorted lists of posts with a pen button that opens the post writer.
 * m_isDiscuss picks the title, the area each page loads and the type given to the writer; it has
 * to be set before viewDidLoad, because the title and the pages read it there just once.
 */
#include "community/TJDiscussAreaViewController.h"

#include "community/QMWriteBBSSViewController.h"
#include "community/TJSubDiscussAreaViewController.h"
#include "core/app/TJEventAnalytics.h"
#include "frame/comment/QMCommunityIcons.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<TJDiscussAreaViewController> TJDiscussAreaViewController::create()
{
    kMainQueue.check();
    return std::make_shared<TJDiscussAreaViewController>();
}

void TJDiscussAreaViewController::viewDidLoad()
{
    kMainQueue.check();
    TJMoreViewController::viewDidLoad();
    auto pen = ui::Button::create({0, 0, 44, 44});
    pen->setImage(QMCommunityIcons::imageNamed(kWriteImageName), ui::ControlStateNormal);
    pen->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    pen->setAccessibilityIdentifier(kWriteImageName);
    // The pen ends up owned by this screen's navigation item, so its action holds the screen
    // weakly to avoid a cycle.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    pen->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<TJDiscussAreaViewController>(weak.lock())) self->rightBtnClicked();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(pen));
    setNavigationBarTitle(m_isDiscuss ? kDiscussTitle : kHelpTitle);

    // All three pages load at once; each starts its pull-to-refresh (whose action runs
    // at once) only after it knows its area and tab, so every first request carries them.
    setHeaderTitles<TJSubDiscussAreaViewController>({"最新回复", "最新发表", "最多跟帖"});
    const auto& pages = dataArray();
    for (size_t i = 0; i < pages.size(); ++i) {
        auto page = std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(pages[i]);
        if (!page) continue;
        page->setIsDiscuss(m_isDiscuss);
        // The position in the title list is also the page's sort type: 0 latest reply, 1 latest
        // post, 2 most replies. Reordering the titles would change what each page is asked to
        // load.
        page->setDiscussAndBookHlepType(i);
        if (page->header()) page->header()->beginRefreshing();
    }
    // Called by hand for the tab shown at the start, so opening the screen also logs one sort
    // event.
    headerBtnDidClicked();
}

void TJDiscussAreaViewController::headerBtnDidClicked()
{
    kMainQueue.check();
    TJMoreViewController::headerBtnDidClicked();
    // The index is read after the base has handled the tap.
    TJEventAnalytics::tj_event("discover_bbs_sort", {{"list", std::to_string(currentIndex())}});
}

void TJDiscussAreaViewController::rightBtnClicked()
{
    kMainQueue.check();
    TJEventAnalytics::tj_event("discover_bbs_write");
    auto writer = QMWriteBBSSViewController::create();
    // The new post goes to the area this screen shows: "1" for discussion, "2" for help.
    writer->setTypeString(m_isDiscuss ? "1" : "2");
    if (auto navigation = navigationController()) navigation->pushViewController(writer, ui::Animated::Yes);
}
