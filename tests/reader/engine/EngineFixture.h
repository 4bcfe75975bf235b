#pragma once
// The fixture of the page engine tests: a phone window whose navigation controller
// holds a host screen that owns the engine and answers its delegate as the reading
// screen does (catalogue and chapter requests through TJReaderCatalogueService
// against a fake book server, the purchase result and the cloud record as the test
// sets them), every table, a logged-in reader and a recorder of the app's toasts.
#include "core/TJUserDefaults.h"
#include "core/db/QMDataBase.h"
#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/engine/TJPageController.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/engine/TJReaderCatalogueService.h"
#include "reader/engine/TJReaderSetter.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeCatalogue.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace enginetest {

// The screen that hosts the engine and answers it as the reading screen does.
class HostScreen : public SubBaseViewController, public TJPageControllerDelegate {
public:
    std::string bookId;
    std::shared_ptr<TJPageController> engine;
    // What the purchase check answers.
    TJBuyResult buyResult = TJBuyResult::NoPermission;
    // The cloud record the comparison answers.
    bool hasCloudRecord = false;
    std::string cloudChapterId;
    std::string cloudTime = "2026-01-02 10:00:00";
    // Paragraph counts answered for every chapter.
    TJDanmuNumberDict counts;
    // Retry blocks handed over, newest last.
    std::vector<RetryBlock> retries;

    std::vector<std::string> calls;
    // Server steps under way (each ends in exactly one of its blocks).
    int pending = 0;
    std::vector<std::uint64_t> operationViews;
    std::vector<std::string> buyChecks; // chapter_id, "*" appended when current
    std::vector<std::string> topBarTitles;
    int recordComparisons = 0;

    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    void updateDivisionComplete(DivisionListBlock complete, FailureBlock failuer) override
    {
        calls.push_back("updateDivision");
        ++pending;
        TJReaderCatalogueService::updateDivisionComplete(
            bookId,
            [this, complete = std::move(complete)](const QMDivision::List& divisions) {
                --pending;
                complete(divisions);
            },
            [this, failuer = std::move(failuer)](const QMRequestFailure& error) {
                --pending;
                calls.push_back("updateDivisionFailed");
                failuer(error);
            });
    }
    void catalogueHaveNewChapterWithDivisionId(std::shared_ptr<QMDivision> division, DivisionBlock chapterCount,
                                               FailureBlock failuer) override
    {
        calls.push_back("catalogueHaveNewChapter");
        ++pending;
        TJReaderCatalogueService::catalogueHaveNewChapterWithDivisionId(
            std::move(division),
            [this, chapterCount = std::move(chapterCount)](const std::shared_ptr<QMDivision>& updated) {
                --pending;
                chapterCount(updated);
            },
            [this, failuer = std::move(failuer)](const QMRequestFailure& error) {
                --pending;
                calls.push_back("catalogueHaveNewChapterFailed");
                failuer(error);
            });
    }
    void checkChapterContent(std::shared_ptr<QMEveryChapter> chapter, ChapterBlock cache, FailureBlock failuer) override
    {
        calls.push_back("checkChapterContent");
        ++pending;
        TJReaderCatalogueService::checkChapterContent(
            std::move(chapter), [this, cache = std::move(cache)](const std::shared_ptr<QMEveryChapter>& fetched) {
                --pending;
                calls.push_back("checkChapterContentDone");
                cache(fetched);
            },
            [this, failuer = std::move(failuer)](const QMRequestFailure& error) {
                --pending;
                calls.push_back("checkChapterContentFailed");
                failuer(error);
            });
    }
    void checkChapterBuyPermissions(std::shared_ptr<QMEveryChapter> chapter, bool isCurrentRead,
                                    BuyResultBlock complete) override
    {
        calls.push_back("checkChapterBuyPermissions");
        buyChecks.push_back(chapter->chapter_id.value_or("") + (isCurrentRead ? "*" : ""));
        complete(buyResult);
    }
    void compareReadRecordComplete(ReadRecordBlock complete) override
    {
        ++recordComparisons;
        complete(hasCloudRecord, cloudChapterId, cloudTime);
    }
    void updateTopBarTitle(const std::string& title, std::int64_t, const std::string&, ns::Range) override
    {
        topBarTitles.push_back(title);
    }
    void hideAllOperationViews() override { calls.push_back("hideAllOperationViews"); }
    void showOperationViewWithType(std::uint64_t type) override { operationViews.push_back(type); }
    void hideOperateionView() override { calls.push_back("hideOperateionView"); }
    void showTopAndBottomBarTools() override { calls.push_back("showTopAndBottomBarTools"); }
    void showTryAgainActionViewBlock(RetryBlock retry) override
    {
        calls.push_back("showTryAgain");
        retries.push_back(std::move(retry));
    }
    void updateDanmuDataWithChapterId(const std::string&, DanmuCountBlock complete) override
    {
        calls.push_back("updateDanmuData");
        complete(counts);
    }
    void didMoveToReadChapter(std::shared_ptr<QMEveryChapter>) override { calls.push_back("didMoveToReadChapter"); }
};

class EngineFixture : public test::KitScreenFixture {
protected:
    static constexpr const char* kBook = "7";

    EngineFixture()
    {
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        test::signIn(server.baseURL());
        TJDownloadManager::resetShareInstance();
        TJUserDefaults::resetShareInstance();
        // Most tests are past the one-time guide.
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        catalogue.install(server);
        loadedObserver = ns::NotificationCenter::defaultCenter().addObserver(
            TJPageController::kCatalogueLoadedNotification, nullptr, [this](const ns::Notification&) { ++walksEnded; });
        host = std::make_shared<HostScreen>();
        host->bookId = kBook;
        show(host);
        // The reading screen hides the navigation bar: its view fills the window.
        navigation->setNavigationBarHidden(true);
        window->layoutIfNeeded();
    }

    ~EngineFixture() override
    {
        // Requests under way end before the test does.
        loop->runUntil([this] { return host->pending == 0; }, render::UIDriver::kHangGuard);
        EXPECT_EQ(host->pending, 0) << "a server step never answered";
        ns::NotificationCenter::defaultCenter().removeObserver(loadedObserver);
        host->engine.reset();
        window->setRootViewController(nullptr);
        for (auto& view : std::vector<ui::View::Ptr>(window->subviews())) view->removeFromSuperview();
        TJDownloadManager::resetShareInstance();
        runUntilIdle();
        QMDataBase::resetShareInstance();
        test::signOut();
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
    }

    // Every chapter of the fake book gets a text of `paragraphs` paragraphs, so that
    // it spans several pages.
    void useLongTexts(std::size_t paragraphs = 30)
    {
        catalogue.change([&](std::vector<test::FakeVolume>& volumes) {
            for (auto& volume : volumes)
                for (auto& chapter : volume.chapters) chapter.text = longText(chapter.index, paragraphs);
        });
    }

    static std::string longText(std::int64_t seed, std::size_t paragraphs)
    {
        static const char* const kSyllables[] = {"春", "眠", "不", "觉", "晓", "处", "闻", "啼", "鸟", "夜", "来",
                                                 "风", "雨", "声", "花", "落", "知", "多", "少", "，", "。"};
        std::string text;
        for (std::size_t p = 0; p < paragraphs; ++p) {
            if (p) text += "\n";
            text += "\xE3\x80\x80\xE3\x80\x80第" + std::to_string(seed) + "章第" + std::to_string(p + 1) + "段";
            for (std::size_t i = 0; i < 30 + (p * 37) % 120; ++i) text += kSyllables[(i * 7 + p * 13 + seed) % 21];
        }
        return text;
    }

    // A new engine on the host screen, opened in `direction`, sharing one settings
    // holder (made on the first call).
    void open(std::uint64_t direction = TJPageController::kDirectionHorizontal, bool update = true)
    {
        host->engine = TJPageController::initWithViewController(host, kBook);
        host->engine->setDelegate(host);
        if (!setter) {
            setter = TJReaderSetter::create();
            setter->font = QMCommonManager::fontSize();
            setter->rowHeight = QMCommonManager::readRowHeight();
            setter->themeColor = DefaultColor::rgb255(255, 255, 255);
            setter->wordColor = DefaultColor::rgb255(0, 0, 0);
            setter->lineColor = DefaultColor::defaultLineColor();
            setter->buttonColor = DefaultColor::rgb255(215, 215, 215);
            setter->largeButtonColor = DefaultColor::defaultGreenColor();
            setter->largeButtonTitileColor = DefaultColor::rgb255(255, 255, 255);
        }
        host->engine->setReaderSetter(setter);
        host->engine->showReaderViewWithTurnPageDitection(direction, update);
    }

    TJPageController& engine() { return *host->engine; }

    // Runs the loop (the fake server answers on its own threads) until `done` holds.
    bool settle(const std::function<bool()>& done) { return runUntil(done); }

    // Waits until the walk has ended `walks` times and the loop is idle.
    bool walkEnds(int walks = 1)
    {
        const bool ok = settle([&] { return walksEnded >= walks; });
        runUntilIdle();
        return ok;
    }

    std::optional<ui::IndexPath> visible() { return engine().visiablePath(); }

    std::string storedPage() const
    {
        return QMCommonManager::getReadedPageBeforeWithBookID(kBook).value_or("<none>");
    }

    // Declared before the server, whose answers read it until the server stops.
    test::FakeCatalogue catalogue{kBook, 2, 3};
    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<HostScreen> host;
    std::shared_ptr<TJReaderSetter> setter;
    int walksEnded = 0;
    ns::ObserverToken loadedObserver;
};

} // namespace enginetest
