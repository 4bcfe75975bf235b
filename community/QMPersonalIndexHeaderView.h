#pragma once
// The least profile header a homepage needs until the personal centre's header takes
// its place: the avatar, the name, the level, the footmark, following and follower
// counts, and for anyone but oneself a private-letter and a follow button (selected
// exactly when the reader is followed). It changes none of its own states on a tap:
// taps go to the weak delegate. Owns its views; main queue only.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

struct QMPersonalIndex;

// What a profile header tells its screen. Every operation is optional: the default
// answers "not handled".
class ClickPersonImageViewDelegate {
public:
    virtual ~ClickPersonImageViewDelegate() = default;
    // Each returns whether the delegate answers it.
    virtual bool scalePhotoImageView(const std::shared_ptr<ui::Button>&) { return false; }
    virtual bool jumpToPersonalIndexPage() { return false; }
    virtual bool sendPrivateEmail() { return false; }
    virtual bool attentionReader(const std::shared_ptr<ui::Button>&) { return false; }
};

class QMPersonalIndexHeaderView : public ui::View {
public:
    static constexpr double kPhoneHeight = 185;
    static constexpr double kPadHeight = 250;
    static constexpr const char* kLetterTitle = "私信";
    static constexpr const char* kAddAttentionImageName = "Found_AddAttention";
    static constexpr const char* kAttentionOKImageName = "Found_AttentionOK";
    static constexpr const char* kBoyPlaceholderName = "gender_boy_45";
    static constexpr const char* kGirlPlaceholderName = "gender_girl_45";

    static std::shared_ptr<QMPersonalIndexHeaderView> loadFromNib();
    // 250 pt on tablets, else 185.
    static double headerHeight();

    QMPersonalIndexHeaderView();

    std::weak_ptr<ClickPersonImageViewDelegate> delegate;
    bool isPersonalIndex = false;

    void refreshViewWithModel(const QMPersonalIndex& model);
    void setAttentionBtnSelected(bool selected);

    void photoBtnClicked();
    void postEmail();
    void attentionReader();

    const std::shared_ptr<ui::Button>& photoBtn() const { return m_photoBtn; }
    const std::shared_ptr<ui::Button>& emailImageBtn() const { return m_emailImageBtn; }
    const std::shared_ptr<ui::Button>& attentionBtn() const { return m_attentionBtn; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<ui::Label>& bookLevelLabel() const { return m_bookLevelLabel; }
    const std::shared_ptr<ui::Label>& footmarkLabel() const { return m_footmarkLabel; }
    const std::shared_ptr<ui::Label>& attentionCountLabel() const { return m_attentionCountLabel; }
    const std::shared_ptr<ui::Label>& beLovedCountLabel() const { return m_beLovedCountLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "QMPersonalIndexHeaderView"; }

private:
    void awakeFromNib();

    std::shared_ptr<ui::Button> m_photoBtn;
    std::shared_ptr<ui::Button> m_emailImageBtn;
    std::shared_ptr<ui::Button> m_attentionBtn;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_bookLevelLabel;
    std::shared_ptr<ui::Label> m_footmarkLabel;
    std::shared_ptr<ui::Label> m_attentionCountLabel;
    std::shared_ptr<ui::Label> m_beLovedCountLabel;
};
