#pragma once
// One post of a discussion area: its title (any number of lines), up to 45 points of
// its body, a separator, then the author's round avatar, name, the post's relative time
// and at the right the number of replies; a 10-point grey gap closes every row but the
// last. The avatar's tap goes to the delegate with the post. The heights are measured
// by the same rules the row lays out with, so the list asks the row for them. Main
// queue only.
#include "community/QMBBSModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

// Told when a post's author is tapped.
class ClickPersonImageDelegate {
public:
    virtual ~ClickPersonImageDelegate() = default;
    virtual void transferreaderID(const QMBBSModel& post) = 0;
};

class SameCategoryMarkCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SameCategoryMarkCell";
    static constexpr double kBodyMaxHeight = 45;
    static constexpr double kGapHeight = 10;
    static constexpr double kAvatarSize = 25;
    static constexpr double kNameMaxWidth = 130;

    explicit SameCategoryMarkCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kReuseIdentifier);

    // "%@跟帖" (the post's reply count as it holds it) below 10,000 replies; from
    // 10,000 the count in ten-thousands, rounded down to one decimal, "%0.1lf万跟帖" (25,000 → "2.5万跟帖", 19,999 → "1.9万跟帖").
    static std::string replyCountText(const QMBBSModel& post);
    // The row's height for `post`: title, body (at most 45), the author line, and the
    // gap unless it is the last row.
    static double rowHeight(const QMBBSModel& post, bool isLast);

    // Fills the row; `array` tells whether the row is the last.
    void getMessageModel(const std::shared_ptr<QMBBSModel>& model, const ui::IndexPath& indexPath,
                         const std::vector<std::shared_ptr<QMBBSModel>>& array);
    // The avatar's tap: the delegate hears the post.
    void tapPersonImage();

    std::weak_ptr<ClickPersonImageDelegate> ClickPersonDeleage;

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<ui::ImageView>& photoView() const { return m_photoView; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<ui::Label>& replyLabel() const { return m_replyLabel; }
    const std::shared_ptr<ui::View>& lineView() const { return m_lineView; }
    const std::shared_ptr<ui::View>& bottomView() const { return m_bottomView; }
    const std::shared_ptr<QMBBSModel>& model() const { return m_model; }
    const ui::IndexPath& indexPath() const { return m_indexPath; }

    std::string className() const override { return "SameCategoryMarkCell"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
    std::shared_ptr<ui::ImageView> m_photoView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Label> m_replyLabel;
    std::shared_ptr<ui::View> m_lineView;
    std::shared_ptr<ui::View> m_bottomView;
    std::shared_ptr<ui::View> m_bottomTopLine;
    std::shared_ptr<ui::View> m_bottomBottomLine;
    std::shared_ptr<QMBBSModel> m_model;
    ui::IndexPath m_indexPath;
};
