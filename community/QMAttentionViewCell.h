#pragma once
// One row of a follow list, 70 pt high: the reader's round avatar with the author
// badge on its corner, name with gender and VIP badges, the time and kind of the
// reader's latest community action (or the name centred when there is none), and at
// the right the follow button: in "我的关注" only a mark that the reader is followed,
// in "我的粉丝" a button that follows the reader back, told to the weak owner with the
// row's index path. Every fill sets every part again. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class QMAttentionModel;

class clickPersonHeadDelegate {
public:
    virtual ~clickPersonHeadDelegate() = default;
    virtual void selectAttentionBtnWithIndexPath(const ui::IndexPath& indexPath) = 0;
};

class QMAttentionViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cellStr";
    static constexpr double kRowHeight = 70;
    static constexpr double kAvatarSize = 45;
    static constexpr double kButtonSize = 28;
    static constexpr const char* kAttentionOKImageName = "Found_AttentionOK";
    static constexpr const char* kAddAttentionImageName = "Found_AddAttention";
    static constexpr const char* kAuthorImageName = "Found_UP_M";
    static constexpr const char* kBoyPlaceholderName = "gender_boy_45";
    static constexpr const char* kGirlPlaceholderName = "gender_girl_45";
    static constexpr const char* kInitialActionText = "刚刚发表了一条间贴";
    // List kinds.
    static constexpr unsigned long kFollowing = 0;
    static constexpr unsigned long kFollowers = 1;

    explicit QMAttentionViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<QMAttentionViewCell> create(std::string reuseIdentifier = kReuseIdentifier);

    // Stores the index path and fills the row for a list of kind `type`.
    void getMessageForModel(const QMAttentionModel& model, const ui::IndexPath& indexPath, unsigned long type);
    // The follow button's action (followers list only).
    void selectAttention();

    // The latest-action text of a kind and a time text, or nothing for a kind the row
    // does not know.
    static std::optional<std::string> actionText(const std::string& type, const std::string& timeText);

    std::shared_ptr<clickPersonHeadDelegate> clickHeadDelegate() const { kMainQueue.check(); return m_clickHeadDelegate.lock(); }
    void setClickHeadDelegate(std::weak_ptr<clickPersonHeadDelegate> delegate) { kMainQueue.check(); m_clickHeadDelegate = std::move(delegate); }
    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }

    const std::shared_ptr<ui::ImageView>& personImageView() const { kMainQueue.check(); return m_personImageView; }
    const std::shared_ptr<ui::ImageView>& genderImageView() const { kMainQueue.check(); return m_genderImageView; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { kMainQueue.check(); return m_vipImageView; }
    const std::shared_ptr<ui::Button>& attentionBtn() const { kMainQueue.check(); return m_attentionBtn; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::ImageView>& UPAutherView() const { kMainQueue.check(); return m_UPAutherView; }

    std::string className() const override { return "QMAttentionViewCell"; }

private:
    void build();

    std::weak_ptr<clickPersonHeadDelegate> m_clickHeadDelegate;
    std::shared_ptr<ui::ImageView> m_personImageView;
    std::shared_ptr<ui::ImageView> m_genderImageView;
    std::shared_ptr<ui::ImageView> m_vipImageView;
    std::shared_ptr<ui::Button> m_attentionBtn;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::ImageView> m_UPAutherView;
    ui::IndexPath m_indexPath;
    std::optional<int> m_attentionAction;
    static constexpr ns::MainQueueChecker kMainQueue{"QMAttentionViewCell"};
};
