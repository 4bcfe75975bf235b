#pragma once
// A book row of the store's lists: the cover, the title, the author and the newest
// chapter's title. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMOneBookTableViewCell : public TJBaseCell {
public:
    explicit QMOneBookTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});

    // `chapter` may be empty.
    void refreshOneBookCellWithModel(const QMBook& book, const std::shared_ptr<QMEveryChapter>& chapter);

    const std::shared_ptr<ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<ui::Label>& authorLabel() const { return m_authorLabel; }
    const std::shared_ptr<ui::Label>& chapterLabel() const { return m_chapterLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "QMOneBookTableViewCell"; }

private:
    std::shared_ptr<ui::ImageView> m_coverView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_authorLabel;
    std::shared_ptr<ui::Label> m_chapterLabel;
};
