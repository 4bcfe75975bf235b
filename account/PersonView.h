#pragma once
// The profile header: the circular avatar over a faint ring, the nickname with gender
// and VIP badges, the level badge, the author badge and a band of three counts. In the
// personal centre (isPersonalIndex NO) it shows the logged-in reader's tickets and
// currency; on a reader's homepage (YES) that reader's footmark, following and follower
// counts, with a private-letter and a follow button for anyone but oneself. Taps go to
// the weak delegate, each only when it answers. Made from the interface resource
// "PersonView" (loadFromNib). Owns its views; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

class QMUserBase;
class QMPersonalIndex;

// Every operation is optional: the default answers "not handled", and the header then
// does nothing for that tap.
class ClickPersonImageViewDelegate {
public:
    virtual ~ClickPersonImageViewDelegate() = default;
    // Each returns whether the delegate answers it.
    virtual bool scalePhotoImageView(const std::shared_ptr<ui::Button>&) { return false; }
    virtual bool jumpToPersonalIndexPage() { return false; }
    virtual bool sendPrivateEmail() { return false; }
    virtual bool attentionReader(const std::shared_ptr<ui::Button>&) { return false; }
};

class PersonView : public ui::View {
public:
    static constexpr const char* kNibName = "PersonView";
    static constexpr double kPhoneHeight = 185;
    static constexpr double kPadHeight = 250;
    static constexpr const char* kBackgroundImageName = "General_Background.jpg";
    static constexpr const char* kPadBackgroundImageName = "General_Background_iPad.jpg";
    static constexpr const char* kAddAttentionImageName = "Found_AddAttention_N";
    static constexpr const char* kAddAttentionPressedImageName = "Found_AddAttention_P";
    static constexpr const char* kAttentionOKImageName = "Found_AttentionOK_N";
    static constexpr const char* kAttentionOKPressedImageName = "Found_AttentionOK_P";
    static constexpr const char* kLetterImageName = "Found_Letter_N";
    static constexpr const char* kLetterPressedImageName = "Found_Letter_P";
    static constexpr const char* kUpImageName = "Found_UP_L";
    static constexpr const char* kBoyImageName = "Found_Boy_L";
    static constexpr const char* kGirlImageName = "Found_Girl_L";
    static constexpr const char* kLowVIPImageName = "Found_LowVIP_L";
    static constexpr const char* kHighVIPImageName = "Found_HighVIP_L";
    static constexpr const char* kBoyPlaceholderName = "gender_boy_70";
    static constexpr const char* kGirlPlaceholderName = "gender_girl_70";
    static constexpr const char* kPadBoyPlaceholderName = "gender_boy_110";
    static constexpr const char* kPadGirlPlaceholderName = "gender_girl_110";

    static void registerNib();
    static std::shared_ptr<PersonView> loadFromNib();
    // The header's height on this device.
    static double headerHeight();

    PersonView();

    std::weak_ptr<ClickPersonImageViewDelegate> delegate;
    bool isPersonalIndex = false;

    void awakeFromNib();
    // The personal centre: the logged-in reader's record.
    void refreshViewWithModel(const QMUserBase& model);
    // A reader's homepage.
    void refreshViewWithModel(const QMPersonalIndex& model);
    void layoutSubviews() override;

    void photoBtnClicked();
    void postEmail();
    void attentionReader();
    void setAttentionBtnSelected(bool selected);

    const std::shared_ptr<ui::Button>& photoBtn() const { kMainQueue.check(); return m_photoBtn; }
    const std::shared_ptr<ui::Button>& emailImageBtn() const { kMainQueue.check(); return m_emailImageBtn; }
    const std::shared_ptr<ui::Button>& attentionBtn() const { kMainQueue.check(); return m_attentionBtn; }
    const std::shared_ptr<ui::Label>& bookLevelLabel() const { kMainQueue.check(); return m_bookLevelLabel; }
    const std::shared_ptr<ui::Label>& footmarkLabel() const { kMainQueue.check(); return m_footmarkLabel; }
    const std::shared_ptr<ui::Label>& attentionCountLabel() const { kMainQueue.check(); return m_attentionCountLabel; }
    const std::shared_ptr<ui::Label>& beLovedCountLabel() const { kMainQueue.check(); return m_beLovedCountLabel; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::ImageView>& upImageView() const { kMainQueue.check(); return m_upImageView; }
    const std::shared_ptr<ui::View>& leftline() const { kMainQueue.check(); return m_leftline; }
    const std::shared_ptr<ui::View>& rightline() const { kMainQueue.check(); return m_rightline; }
    const std::shared_ptr<ui::View>& backView() const { kMainQueue.check(); return m_backView; }
    // The names of the badge pictures after the name, in order (for tests and the tour).
    const std::vector<std::string>& nameBadges() const { kMainQueue.check(); return m_nameBadges; }

    std::string className() const override { return "PersonView"; }

private:
    struct Shown {
        std::string avatar, readerId, name;
        bool boy;
        std::int64_t vip;
        std::string expLv;
        bool isAuthor, isFollowing;
        std::string counts[3];
    };
    void show(const Shown& shown);

    std::shared_ptr<ui::Button> m_photoBtn;
    std::shared_ptr<ui::Button> m_emailImageBtn;
    std::shared_ptr<ui::Button> m_attentionBtn;
    std::shared_ptr<ui::Label> m_bookLevelLabel;
    std::shared_ptr<ui::Label> m_footmarkLabel;
    std::shared_ptr<ui::Label> m_attentionCountLabel;
    std::shared_ptr<ui::Label> m_beLovedCountLabel;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::ImageView> m_upImageView;
    std::shared_ptr<ui::View> m_leftline;
    std::shared_ptr<ui::View> m_rightline;
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::ImageView> m_background;
    std::vector<std::string> m_nameBadges;
    static constexpr ns::MainQueueChecker kMainQueue{"PersonView"};
};
