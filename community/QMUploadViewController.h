#pragma once
// A reader's works ("全部UP作品" for an uploader, "全部原创作品" for an author): every
// book the server lists for the reader, each as the store's one-book row with its
// newest chapter; a row opens the book's detail page. Loaded once when the screen is
// set up; no refresh, no paging. Owns its table. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMUploadViewController : public SubBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kUploaderTitle = "全部UP作品";
    static constexpr const char* kAuthorTitle = "全部原创作品";
    static constexpr const char* kBookListPath = QMServerPaths::kUpBookList;

    // Set by the caller before the screen is shown.
    void setReader_id(std::string readerId) { kMainQueue.check(); m_reader_id = std::move(readerId); }
    void setIsUploader(bool isUploader) { kMainQueue.check(); m_isUploader = isUploader; }
    const std::string& reader_id() const { kMainQueue.check(); return m_reader_id; }
    bool isUploader() const { kMainQueue.check(); return m_isUploader; }

    void viewDidLoad() override;
    // Asks for the reader's books and shows them.
    void getAllBookFromServer();

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::vector<std::shared_ptr<QMBook>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::map<std::string, std::shared_ptr<QMEveryChapter>>& chapterDict() const { kMainQueue.check(); return m_chapterDict; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMUploadViewController"; }

private:
    void takeBooks(const nlohmann::json& data);

    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<std::shared_ptr<QMBook>> m_dataArray;
    std::map<std::string, std::shared_ptr<QMEveryChapter>> m_chapterDict;
    std::string m_reader_id;
    bool m_isUploader = false;
    static constexpr ns::MainQueueChecker kMainQueue{"QMUploadViewController"};
};
