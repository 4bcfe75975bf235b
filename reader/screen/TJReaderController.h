#pragma once
// The reading screen: for now the least its callers need, a screen titled with the
// book's name that keeps the book it was given. Made with make_shared, given setBook
// (and setIsFromCatalogue where the caller sets it), then pushed. Main queue only.
#include "core/model/QMBook.h"
#include "frame/kit/SubBaseViewController.h"

#include <memory>

class TJReaderController : public SubBaseViewController {
public:
    void setBook(std::shared_ptr<QMBook> book) { m_book = std::move(book); }
    const std::shared_ptr<QMBook>& book() const { return m_book; }
    void setIsFromCatalogue(bool fromCatalogue) { m_isFromCatalogue = fromCatalogue; }
    bool isFromCatalogue() const { return m_isFromCatalogue; }

    void viewDidLoad() override;
    std::string className() const override { return "TJReaderController"; }

private:
    std::shared_ptr<QMBook> m_book;
    bool m_isFromCatalogue = false;
};
