#pragma once
// One row of the message centre, 80 points high: the sender's avatar (the service's own
// for a system message), the name with the gender icon and VIP badge of a letter's
// sender beside it, the relative time and the message on one line. A swipe cell, so
// the centre can reveal its delete button. Every fill sets every part again, so a
// reused row never keeps the pictures of its previous message. Main queue only.
#include "core/model/QMMessageListModel.h"
#include "frame/kit/TJSwipeCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMMessageCenterTableViewCell : public TJSwipeCell {
public:
    static constexpr const char* kReuseIdentifier = "QMMessageCenterTableViewCell";
    static constexpr double kRowHeight = 80;
    static constexpr double kAvatarSize = 30;
    static constexpr const char* kSystemName = "系统消息";
    static constexpr const char* kServiceAvatarImageName = "General_Folivor";
    static constexpr const char* kBoyPlaceholderName = "gender_boy_30";
    static constexpr const char* kGirlPlaceholderName = "gender_girl_30";

    explicit QMMessageCenterTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                          std::string reuseIdentifier = {});

    // Fills the row from `model` and places its parts.
    void refreshCellWithModel(const QMMessageListModel& model);
    // Places the parts: the name as wide as it was measured, the badges after it.
    void updateLayout();

    const std::shared_ptr<ui::ImageView>& headerImageView() const { kMainQueue.check(); return m_headerImageView; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { kMainQueue.check(); return m_contentLabel; }
    const std::shared_ptr<ui::ImageView>& genderView() const { kMainQueue.check(); return m_genderView; }
    const std::shared_ptr<ui::ImageView>& vipView() const { kMainQueue.check(); return m_vipView; }

    std::string className() const override { return "QMMessageCenterTableViewCell"; }

private:
    std::shared_ptr<ui::ImageView> m_headerImageView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::ImageView> m_genderView;
    std::shared_ptr<ui::ImageView> m_vipView;
    double m_nameWidth = 0;
    // The sender whose badges the row shows (a letter's), else none.
    std::shared_ptr<QMBaseModel> m_badgedSender;
    static constexpr ns::MainQueueChecker kMainQueue{"QMMessageCenterTableViewCell"};
};
