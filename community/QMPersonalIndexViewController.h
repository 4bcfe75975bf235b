#pragma once
// A reader's homepage as other readers see it: the profile header with the follow and
// letter buttons, for uploaders and original authors a works row, and the tabs of the
// reader's paragraph comments, reviews and posts, all in one vertical scroll view whose
// header moves away while a tab list scrolls up and comes back when one is pulled down.
// "举报" opens the report screen; the avatar is shown enlarged over the window. The opener
// sets the reader and the kind before pushing it. Owns its scroll view, header, tabs and
// the observation of its tab lists' scrolls; main thread.
#include "account/PersonView.h"
#include "core/model/QMPersonalIndex.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "frame/kit/TJAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMBaseModel;
class TJPersonalIndexController;

class QMPersonalIndexViewController : public SubBaseViewController,
                                      public ClickPersonImageViewDelegate,
                                      public TJAlertViewDelegate {
public:
    static constexpr std::uint64_t kPersonal = 0;
    static constexpr std::uint64_t kUploader = 1;
    static constexpr std::uint64_t kOriginalAuthor = 2;
    static constexpr const char* kHomepagePath = QMServerPaths::kHomepageInfo;
    static constexpr const char* kReportTitle = "举报";
    static constexpr const char* kUnfollowQuestion = "确定不再关注此人吗?";
    static constexpr const char* kFollowQuestion = "确定关注此人吗?";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kGoImageName = "General_Go";
    static constexpr double kWorksRowHeight = 55;
    static constexpr double kZoomDuration = 0.25;

    static std::shared_ptr<QMPersonalIndexViewController> create();
    // "UP主主页", "原创作者主页", and "个人主页" for any other kind.
    static std::string titleForType(std::uint64_t personalType);
    // The works row's text for a kind and whether the reader has works.
    static std::string worksTitle(std::uint64_t personalType, bool hasWorks);

    ~QMPersonalIndexViewController() override;

    const std::string& reader_id() const { return m_readerId; }
    void setReader_id(std::string readerId) { m_readerId = std::move(readerId); }
    std::uint64_t personalType() const { return m_personalType; }
    void setPersonalType(std::uint64_t type) { m_personalType = type; }

    void viewDidLoad() override;
    void getReaderInfo();
    void refreshViews();
    void rightBtnClicked() override;
    void lookUpMoreBooks();

    // The header.
    bool scalePhotoImageView(const std::shared_ptr<ui::Button>& avatar) override;
    bool sendPrivateEmail() override;
    bool attentionReader(const std::shared_ptr<ui::Button>& button) override;
    void photoImageViewDismiss();
    // The follow confirmation.
    void tjAlertViewClickedIndex(size_t index) override;

    // Nothing before the homepage answer.
    const std::optional<QMPersonalIndex>& personalIndex() const { return m_personalIndex; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<PersonView>& personalView() const { return m_personalView; }
    const std::shared_ptr<ui::View>& worksView() const { return m_worksView; }
    const std::shared_ptr<ui::Label>& worksLabel() const { return m_worksLabel; }
    const std::shared_ptr<ui::ImageView>& worksArrow() const { return m_worksArrow; }
    const std::shared_ptr<TJPersonalIndexController>& tabs() const { return m_tabs; }
    const std::shared_ptr<ui::ImageView>& scaleView() const { return m_scaleView; }
    const std::shared_ptr<ui::View>& zoomBackdrop() const { return m_zoomBackdrop; }
    ui::Rect oldFrame() const { return m_oldFrame; }

    std::string className() const override { return "QMPersonalIndexViewController"; }

private:
    void takeHomepage(const nlohmann::json& data);
    void tabListScrolled(const ns::Notification& notification);
    void buildWorksRow(double y);

    std::string m_readerId;
    std::uint64_t m_personalType = kPersonal;
    std::optional<QMPersonalIndex> m_personalIndex;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<PersonView> m_personalView;
    std::shared_ptr<ui::View> m_worksView;
    std::shared_ptr<ui::Label> m_worksLabel;
    std::shared_ptr<ui::ImageView> m_worksArrow;
    std::shared_ptr<TJPersonalIndexController> m_tabs;
    std::shared_ptr<TJAlertView> m_alert;
    std::shared_ptr<ui::ImageView> m_scaleView;
    std::shared_ptr<ui::View> m_zoomBackdrop;
    ui::Rect m_oldFrame;
    // Tells this homepage's tab lists' scrolls from those of other homepages.
    std::int64_t m_scrollTag = 0;
    ns::ObserverToken m_scrollObserver;
};

// The kind of homepage a reader row opens: author and uploader 1, author only 2,
// anyone else 0.
std::uint64_t personalTypeForReader(const QMBaseModel& reader);
