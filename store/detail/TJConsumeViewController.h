#pragma once
// The fan-support list "粉丝支持" of one book, for now only its entry: opened for a book
// id, it shows its title and the book; the list itself comes with the rest of the
// store's fans screens. Main thread.
#include "frame/kit/TJPlaceholderViewController.h"

#include <string>

class TJConsumeViewController : public TJPlaceholderViewController {
public:
    static constexpr const char* kTitle = "粉丝支持";

    TJConsumeViewController() : TJPlaceholderViewController(kTitle) {}
    void setBook_id(std::string bookId)
    {
        m_bookId = std::move(bookId);
        setDetailText("书籍 " + m_bookId);
    }
    const std::string& book_id() const { return m_bookId; }

    std::string className() const override { return "TJConsumeViewController"; }

private:
    std::string m_bookId;
};
