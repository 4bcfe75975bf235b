#pragma once
// The review area of one book, for now only its entry: opened for a book id, it shows
// its title and the book; the reviews, the fan support and the book's actions come with
// the rest of the community. Main thread.
#include "frame/kit/TJPlaceholderViewController.h"

#include <string>

class QMCommentDetailViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "书评区";

    QMCommentDetailViewController() : TJPlaceholderViewController(kTitle) {}
    void setBook_id(std::string bookId)
    {
        m_bookId = std::move(bookId);
        setDetailText("书籍 " + m_bookId);
    }
    const std::string& book_id() const { return m_bookId; }

    std::string className() const override { return "QMCommentDetailViewController"; }

private:
    std::string m_bookId;
};
