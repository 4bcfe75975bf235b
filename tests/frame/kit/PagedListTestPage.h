#pragma once
// A paged list page as the app's list screens build it: page 0 on pull-to-refresh, the
// next page on load-more, ten rows a page. Requests are recorded and answered by the test.
#include "frame/kit/TJSubMoreViewController.h"

#include <vector>

namespace test {

class PagedListTestPage : public TJSubMoreViewController {
public:
    static constexpr int kPageSize = 10;

    void headerRefreshing() override
    {
        TJSubMoreViewController::headerRefreshing();
        requests.push_back(0);
    }
    void footerRefreshing() override
    {
        TJSubMoreViewController::footerRefreshing();
        requests.push_back(nextPage);
    }
    // The server's answer for `page`: `count` rows numbered on from the page start. The
    // next page number moves on only with an answer, so a failed load is asked again.
    void answer(int page, int count)
    {
        tableViewEndRefreshing();
        if (page == 0) dataArray().clear();
        for (int i = 0; i < count; ++i) dataArray().push_back(page * kPageSize + i);
        nextPage = page + 1;
        if (count < kPageSize) tableViewEndRefreshingWithNoMoreData();
        if (dataArray().empty())
            showMessageTip("暂无内容");
        else
            noneRecordLabel()->removeFromSuperview();
        tableView()->reloadData();
    }
    void fail() { tableViewEndRefreshing(); }
    // Rows tall enough that a page of ten fills more than the screen.
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }

    std::vector<int> requests;
    int nextPage = 0;
};

} // namespace test
