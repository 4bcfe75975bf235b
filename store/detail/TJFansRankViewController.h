#pragma once
// The fans ranking of one book, for now only its entry: opened for a book id, it shows
// its title and the book it was opened for; the ranking itself comes with the rest of the
// store's fans screens. Main thread.
#include "frame/kit/TJPlaceholderViewController.h"

#include <string>

class TJFansRankViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "铁杆粉丝榜";

    TJFansRankViewController() : TJPlaceholderViewController(kTitle) {}
    void setBook_id(std::string bookId)
    {
        m_bookId = std::move(bookId);
        setDetailText("书籍 " + m_bookId);
    }
    const std::string& book_id() const { return m_bookId; }

    std::string className() const override { return "TJFansRankViewController"; }

private:
    std::string m_bookId;
};
