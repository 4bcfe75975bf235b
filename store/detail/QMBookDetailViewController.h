#pragma once
// The book detail page: for now the least its callers need, a screen titled "书籍详情"
// that shows the id of the book it was opened for. Callers make it with make_shared,
// give it the id with setBookID and push it animated. Main queue only.
#include "frame/kit/SubBaseViewController.h"

#include <string>

class QMBookDetailViewController : public SubBaseViewController {
public:
    void setBookID(const std::string& bookID) { m_bookID = bookID; }
    const std::string& bookID() const { return m_bookID; }

    void viewDidLoad() override;
    std::string className() const override { return "QMBookDetailViewController"; }

private:
    std::string m_bookID;
};
