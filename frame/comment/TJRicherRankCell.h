#pragma once
// One big-spender row, 50 points high: the reader's round avatar with the author badge
// over its corner, the name (narrowed to leave room for the amount), the gender and VIP
// badges after it, and at the right the amount text before a gold icon, both red for
// the rows that lead. The book store's fans ranking fills it with a fan's spending on
// the book. The parts are made once per row; every fill sets them all again. Main
// queue only.
#include "core/model/QMBaseModel.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class TJRicherRankCell : public TJBaseCell {
public:
    static constexpr double kHeight = 50;
    static constexpr const char* kReuseIdentifier = "TJRicherRankCell";
    static constexpr const char* kGoldImageName = "Found_Gold";
    static constexpr const char* kRedGoldImageName = "Found_Gold_Red";
    static constexpr const char* kAuthorImageName = "Found_UP_S";
    // The leading rows drawn in red.
    static constexpr size_t kRedRows = 5;

    // The row's text "第%d名：%@": the place (row + 1) and the amount as the server sends it.
    static std::string placeText(size_t row, const std::string& amount);

    explicit TJRicherRankCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = kReuseIdentifier);

    // `consumeQmb`: the amount text as shown; `isRed`: the amount and the icon in red.
    void refreshCellWithModel(const QMBaseModel& model, const std::string& consumeQmb, bool isRed);

    const std::shared_ptr<ui::ImageView>& photoView() const { return m_photoView; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<ui::ImageView>& upImageView() const { return m_upImageView; }
    const std::shared_ptr<ui::ImageView>& genderImageView() const { return m_genderImageView; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { return m_vipImageView; }
    const std::shared_ptr<ui::Label>& qmbLabel() const { return m_qmbLabel; }
    const std::shared_ptr<ui::ImageView>& arrawImageView() const { return m_arrawImageView; }

    std::string className() const override { return "TJRicherRankCell"; }

private:
    std::shared_ptr<ui::ImageView> m_photoView;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::ImageView> m_upImageView;
    std::shared_ptr<ui::ImageView> m_genderImageView;
    std::shared_ptr<ui::ImageView> m_vipImageView;
    std::shared_ptr<ui::Label> m_qmbLabel;
    std::shared_ptr<ui::ImageView> m_arrawImageView;
};
