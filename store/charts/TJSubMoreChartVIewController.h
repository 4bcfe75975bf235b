#pragma once
// One page of a whole ranking: the ranking for one time span ("time_type" week, month
// or total), ten books a page, with pull-down refresh and pull-up loading; every row is
// the one-book row with the page's metric, and opens the book's detail page. The page
// counter moves on only when a page arrives, so a pull-up after a failed one asks for
// the same page again; a short page ends the paging until the next pull-down. Main
// queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TJSubMoreChartVIewController : public TJSubMoreViewController {
public:
    static constexpr const char* kRankListPath = QMServerPaths::kRankBookList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kCellIdentifier = "QMOneBookTableViewCell";
    static constexpr const char* kEmptyText = "暂无数据";

    const std::string& rankingKey() const { return m_rankingKey; }
    void setRankingKey(std::string key) { m_rankingKey = std::move(key); }
    // The time span: 0 week, 1 month, 2 total.
    std::uint64_t chartRankingType() const { return m_chartRankingType; }
    void setChartRankingType(std::uint64_t type) { m_chartRankingType = type; }
    // The metric kind every row shows.
    std::uint64_t rankMessageType() const { return m_rankMessageType; }
    void setRankMessageType(std::uint64_t type) { m_rankMessageType = type; }
    // The span's text to its "time_type": "0" week, "1" month, "2" total.
    const std::map<std::string, std::string>& keyDict();

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    // Asks for page `page` (0 first).
    void getDataFromServerWithPage(int page);

    // The books listed, in ranking order, and each one's newest chapter (or none).
    const std::vector<std::shared_ptr<QMBook>>& books() const { return m_books; }
    const std::vector<std::shared_ptr<QMEveryChapter>>& chapterArray() const { return m_chapterArray; }
    // The page the next pull-up asks for.
    int page() const { return m_page; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJSubMoreChartVIewController"; }

private:
    std::string m_rankingKey;
    std::uint64_t m_chartRankingType = 0;
    std::uint64_t m_rankMessageType = 0;
    std::map<std::string, std::string> m_keyDict;
    std::vector<std::shared_ptr<QMBook>> m_books;
    std::vector<std::shared_ptr<QMEveryChapter>> m_chapterArray;
    int m_page = 0;
    // Answers of an older request (a pull-down during a pull-up) are dropped.
    unsigned m_generation = 0;
    bool m_loading = false;
};
