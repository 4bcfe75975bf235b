#pragma once
// The reader header of every community row: avatar, name, gender icon, VIP and author
// badges, the relative time of writing (optionally with a book and chapter), and on
// the right a follow button, a reply button or nothing. A passive view: it shows what
// the row hands it and reports taps to its weak delegate. Made from the interface
// resource "QMPersonalView" (loadFromNib). Main queue only.
#include "frame/comment/QMPersonalDelegate.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class QMBaseModel;

class QMPersonalView : public ui::View {
public:
    static constexpr const char* kNibName = "QMPersonalView";
    // Rows size themselves by this height.
    static constexpr double kHeight = 55;
    static constexpr double kAvatarSize = 30;
    static constexpr const char* kReplyTitle = "回复";
    static constexpr const char* kAddAttentionImageName = "Found_AddAttention";
    static constexpr const char* kAttentionOKImageName = "Found_AttentionOK";
    static constexpr const char* kUpImageName = "Found_UP_S";
    static constexpr const char* kBoyImageName = "Found_Boy_L";
    static constexpr const char* kGirlImageName = "Found_Girl_L";
    static constexpr const char* kHighVIPImageName = "Found_HighVIP_L";
    static constexpr const char* kLowVIPImageName = "Found_LowVIP_L";
    static constexpr const char* kBoyPlaceholderName = "gender_boy_30";
    static constexpr const char* kGirlPlaceholderName = "gender_girl_30";
    static constexpr const char* kBookNameFormat = "%@ /《%@》";
    static constexpr const char* kChapterTitleFormat = "%@ %@";

    // Button kinds of refreshViewWith.
    static constexpr unsigned long kButtonFollow = 0;
    static constexpr unsigned long kButtonReply = 1;
    static constexpr unsigned long kButtonNone = 2;

    // The first view of the interface resource "QMPersonalView" (registered on first use).
    static std::shared_ptr<QMPersonalView> loadFromNib();
    // Registers the interface resource (again, if a test forgot the nibs).
    static void registerNib();

    QMPersonalView();

    // Fills the header from the author, the button kind and the time of writing
    // ("yyyy-MM-dd HH:mm:ss").
    void refreshViewWith(const QMBaseModel& model, unsigned long buttonType, const std::optional<std::string>& date);
    void setAttentionBtnHidden();
    // Writes " /《book》" and " chapter" after the time text, each when not empty.
    void addBookName(const std::string& bookName, const std::string& chapterTitle);

    // Tap actions (also wired to the buttons).
    void photoBtnClicked();
    void btnClicked();
    void replyBtnClicked();

    std::shared_ptr<QMPersonalDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QMPersonalDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    unsigned long type() const { kMainQueue.check(); return m_type; }

    const std::shared_ptr<ui::Button>& photoBtn() const { kMainQueue.check(); return m_photoBtn; }
    const std::shared_ptr<ui::Label>& nameLabel() const { kMainQueue.check(); return m_nameLabel; }
    const std::shared_ptr<ui::Label>& timeLabel() const { kMainQueue.check(); return m_timeLabel; }
    const std::shared_ptr<ui::Button>& clickBtn() const { kMainQueue.check(); return m_clickBtn; }
    // Nothing until a refresh of kind 1.
    const std::shared_ptr<ui::Button>& replyBtn() const { kMainQueue.check(); return m_replyBtn; }
    const std::shared_ptr<ui::ImageView>& genderImageView() const { kMainQueue.check(); return m_genderImageView; }
    const std::shared_ptr<ui::ImageView>& vipImageView() const { kMainQueue.check(); return m_vipImageView; }
    const std::shared_ptr<ui::ImageView>& upImageView() const { kMainQueue.check(); return m_upImageView; }

    // 25 pt on a tablet, 15 pt on a phone.
    static double margin();

    void layoutSubviews() override;
    std::string className() const override { return "QMPersonalView"; }

private:
    // What the interface resource makes: outlets and their actions.
    void awakeFromNib();

    std::weak_ptr<QMPersonalDelegate> m_delegate;
    unsigned long m_type = 0;
    std::shared_ptr<ui::Button> m_photoBtn;
    std::shared_ptr<ui::Label> m_nameLabel;
    std::shared_ptr<ui::Label> m_timeLabel;
    std::shared_ptr<ui::Button> m_clickBtn;
    std::shared_ptr<ui::Button> m_replyBtn;
    std::shared_ptr<ui::ImageView> m_genderImageView;
    std::shared_ptr<ui::ImageView> m_vipImageView;
    std::shared_ptr<ui::ImageView> m_upImageView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMPersonalView"};
};

// The badges every row that shows a reader draws: the gender icon ("Found_Boy_L" for
// gender 1, else "Found_Girl_L") 5 pt right of the name, the VIP badge (grade 3
// "Found_HighVIP_L", grade 2 "Found_LowVIP_L", hidden otherwise) 5 pt right of the
// gender icon, both centred on the name's line, and the author badge shown exactly
// when the reader is an author (its picture and place are the row's). The views keep
// their sizes.
void applyReaderBadges(const QMBaseModel& reader, const ui::Rect& nameFrame, ui::ImageView& gender, ui::ImageView& vip,
                       ui::ImageView* author);
