#pragma once
// A catalogue row: the VIP mark of a paid chapter, the title (green for the chapter being
// read, black when its text is stored, grey otherwise), the paragraph-comment count as a
// round green badge and "发布于 ..." under the title when the chapter has a time. Built in
// code. Main queue only.
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class CatalogueTableViewCell : public TJBaseCell {
public:
    explicit CatalogueTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});

    // Fills the row; `textColorChanged`: the chapter is the one being read.
    void refreshCellWith(const QMEveryChapter& chapter, bool textColorChanged);
    // The badge text of a comment count: the count itself below 10000, else "%0.1f万".
    static std::string badgeText(std::int64_t tsukkomiAmount);

    const std::shared_ptr<ui::ImageView>& vipImageView() const { kMainQueue.check(); return m_vipImageView; }
    const std::shared_ptr<ui::Label>& chapterLabel() const { kMainQueue.check(); return m_chapterLabel; }
    const std::shared_ptr<ui::Label>& rightLabel() const { kMainQueue.check(); return m_rightLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "CatalogueTableViewCell"; }

private:
    std::shared_ptr<ui::ImageView> m_vipImageView;
    std::shared_ptr<ui::Label> m_chapterLabel;
    std::shared_ptr<ui::Label> m_rightLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    bool m_hasTime = false;
    bool m_isPaid = false;
    static constexpr ns::MainQueueChecker kMainQueue{"CatalogueTableViewCell"};
};
