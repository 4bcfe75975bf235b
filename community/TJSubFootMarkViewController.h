#pragma once
// One tab of the logged-in reader's footmarks: their own paragraph comments (type 0),
// reviews (1) or posts (2), ten a page, in the footmark-style rows. A twin of the
// homepage tab page: it pages, rates, folds, replies and takes records back from the
// detail the same way, but lists the logged-in reader, ends on a page shorter than ten,
// keeps whole texts on tablets, posts no scroll, and checks for WeChat before it
// shares. An empty list says so, as the homepage's does. Main thread.
#include "community/TJSubPersonalIndexController.h"
#include "frame/comment/TJFootMarkCellDelegate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TJSubFootMarkViewController : public TJSubPersonalIndexController, public TJFootMarkCellDelegate {
public:
    static constexpr const char* kShareTitle = "分享";
    static constexpr const char* kShareMessage = "微信朋友圈";
    static constexpr const char* kNoticeTitle = "温馨提示";
    static constexpr const char* kNotInstalledMessage = "您还未安装过微信，请安装之后再次尝试";
    static constexpr const char* kTooOldMessage = "当前微信版本过低，暂不支持此操作，请更新之后再次尝试";
    static constexpr const char* kNoticeButton = "好";

    unsigned long footMarkType() const { return type(); }
    void setFootMarkType(unsigned long type) { setType(type); }
    // The request path of each type, keyed by the type in decimal.
    static const std::map<std::string, std::string>& dataDic();

    void viewDidLoad() override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    void praiseTheFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void stepOnFootMarkAtindexPath(const ui::IndexPath& indexPath) override;
    void answerUpStairsFootMarkAtIndexPath(const ui::IndexPath& indexPath) override;
    void gotoPersonalIndexPageFootMarkAtIndexPath(const ui::IndexPath&) override {}
    void closeBtnFootMarkClicked(bool isClosed, const ui::IndexPath& indexPath) override;
    void shareSomeThingToWXAtIndexPath(const ui::IndexPath& indexPath) override;
    // The answer to the share question: any button but "取消" (index 0) shares.
    void alertViewClickedButtonAtIndex(size_t index);
    // Replaces the paragraph-comment rows of the same ids with the given records.
    void getTsukkomiModels(const std::vector<std::shared_ptr<QMTsukkomi>>& models);

    // The row last tapped, of any type.
    const std::optional<ui::IndexPath>& indexP() const { return m_selectIndexPath; }

    std::string className() const override { return "TJSubFootMarkViewController"; }

protected:
    std::string listReaderId() const override;
    Row makeRow(const nlohmann::json& item) const override;
    bool listEnded(size_t received) const override;
    double rowHeight(size_t row) override;
    bool postsScroll() const override { return false; }
    unsigned long replyKind() const override { return type() == kBBSType ? kOtherReplyKind : kReviewReplyKind; }
};
