#pragma once
// The spending sheets and client in a window of their own, against a fake book server:
// the shared request clients point at the fake, a reader is logged in, every table
// exists and toasts are recorded. Both sheets are put back off screen after each test.
#include "core/model/QMBook.h"
#include "platform/ui/Button.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"
#include "tests/support/SignedInScreenTest.h"
#include "tests/support/Toast.h"

#include <memory>
#include <string>
#include <vector>

namespace spendtest {

inline constexpr const char* kBookId = "88";

// An owner of both sheets that records what it was asked, in order.
class RecordingOwner : public OperateDelegate, public QMMiddleViewDelegate {
public:
    void jumpToStore() override { calls.push_back("jumpToStore"); }
    void castRecommendVote(std::int64_t count) override { calls.push_back("castRecommendVote:" + std::to_string(count)); }
    void castMonthVote(std::int64_t count) override { calls.push_back("castMonthVote:" + std::to_string(count)); }
    void cancelSubscribeSingleChapter() override { calls.push_back("cancelSubscribeSingleChapter"); }
    void subscribe(bool wholeBook) override { calls.push_back(wholeBook ? "subscribe:YES" : "subscribe:NO"); }
    void awardMoney(std::int64_t amount) override { calls.push_back("awardMoney:" + std::to_string(amount)); }
    void showGetYP() override { calls.push_back("showGetYP"); }
    void confirmSubcrite() override { calls.push_back("confirmSubcrite"); }
    void jumpToRechargeCenter() override { calls.push_back("jumpToRechargeCenter"); }
    std::vector<std::string> calls;
};

class SpendTest : public test::SignedInScreenTest {
protected:
    ~SpendTest() override
    {
        for (const auto& sheet : {std::static_pointer_cast<ui::View>(QMOperateView::shareInstance()),
                                  std::static_pointer_cast<ui::View>(QMMiddleView::shareInstance())})
            sheet->removeFromSuperview();
        QMOperateView::shareInstance()->delegate.reset();
        QMOperateView::shareInstance()->setIsHide(true);
        QMMiddleView::shareInstance()->delegate.reset();
        if (auto back = QMMiddleView::shareInstance()->backView()) back->removeFromSuperview();
        advance(1);
    }

    static std::shared_ptr<QMBook> book()
    {
        auto made = std::make_shared<QMBook>();
        made->book_id = kBookId;
        made->book_name = "花间集";
        made->is_paid = "1";
        return made;
    }

    // A tablet, with the window its size.
    void useTablet()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
        window->setFrame({0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()});
    }

    // The button a found title belongs to.
    static std::shared_ptr<ui::Button> buttonOf(ui::View::Ptr view)
    {
        while (view && !std::dynamic_pointer_cast<ui::Button>(view)) view = view->superview();
        return std::dynamic_pointer_cast<ui::Button>(view);
    }

    // Whether `view` is in the window now.
    bool onScreen(const std::shared_ptr<ui::View>& view) const { return view && view->window() != nullptr; }
};

} // namespace spendtest
