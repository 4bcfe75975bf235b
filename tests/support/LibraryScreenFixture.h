#pragma once
// The fixture of the library's and the book store's screens: a phone window with a UI
// driver, the fake book server the shared request clients point at, a logged-in reader
// (test::signIn), every table, a recorder of toasts, a fresh download manager and fake
// books to serve. A root screen that answers the catalogue's picks sits at the bottom
// of the navigation stack.
#include "core/db/QMDataBase.h"
#include "core/model/QMBook.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/TJDownloadManager.h"
#include "library/catalogue/CatalogueDelegate.h"
#include "platform/ui/Window.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FakeCatalogue.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

// The screen the catalogue is opened from, recording what it is told.
class PickRecorder : public SubBaseViewController, public CatalogueDelegate {
public:
    void selectCatalogueAtIndex(std::int64_t readIndex) override { chapters.push_back(readIndex); }
    void selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range) override
    {
        bookmarks.emplace_back(chapterIndex, range);
    }
    std::vector<std::int64_t> chapters;
    std::vector<std::pair<std::int64_t, std::string>> bookmarks;
};

class LibraryScreenFixture : public KitScreenFixture {
protected:
    LibraryScreenFixture()
    {
        auto& reader = signIn(server.baseURL());
        reader.reader_id = "77";
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        TJDownloadManager::resetShareInstance();
        driver->setFindTimeout(2);
    }
    ~LibraryScreenFixture() override
    {
        TJDownloadManager::resetShareInstance();
        QMDataBase::resetShareInstance();
        signOut();
    }

    static std::shared_ptr<QMBook> makeBook(const std::string& id, const std::string& name, bool inShelf,
                                            const std::string& chapterAmount = "6")
    {
        auto book = std::make_shared<QMBook>();
        book->book_id = id;
        book->book_name = name;
        book->author_name = "佚名";
        book->chapter_amount = chapterAmount;
        book->is_inshelf = inShelf ? "1" : "0";
        return book;
    }

    // The recorder as the navigation root, on the window.
    std::shared_ptr<PickRecorder> showRoot()
    {
        root = std::make_shared<PickRecorder>();
        show(root);
        return root;
    }

    // Whether the loading panel is on the window.
    bool loadingShown() const
    {
        for (const auto& view : window->subviews())
            if (view->className() == "LoadingView" && view->alpha() > 0.5) return true;
        return false;
    }
    bool failedPanelShown() const
    {
        for (const auto& view : window->subviews())
            if (view->className() == "LoadingFailedView") return true;
        return false;
    }

    // A book served by the fake server for the whole test: it outlives the server, so
    // requests still under way when the test ends find it.
    FakeCatalogue& serveCatalogue(const std::string& bookId, int volumes, int chapters)
    {
        catalogues.push_back(std::make_unique<FakeCatalogue>(bookId, volumes, chapters));
        catalogues.back()->install(server);
        return *catalogues.back();
    }

    std::vector<std::unique_ptr<FakeCatalogue>> catalogues;
    FakeBookServer server;
    RecordingAppServicesScope app;
    std::shared_ptr<PickRecorder> root;
};

} // namespace test
