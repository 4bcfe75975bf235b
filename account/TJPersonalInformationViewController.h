#pragma once
// "个人信息": the logged-in reader's profile as a grouped table of four sections (the
// avatar; the account's fields; binding a phone or an e-mail address; binding QQ or
// WeChat), rebuilt from the reader record each time the screen shows. From it the
// reader changes the avatar (picked, scaled to 600 wide and uploaded), opens the
// nickname, gender, preference and bind screens, and binds or unbinds QQ and WeChat
// after the platform's authorisation. Every change is stored with the reader record.
// Owns its rows and the QQ login object. Main queue only.
#include "account/TJPersonalInformationCell.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJTableviewController.h"
#include "frame/share/TJQQShareLogin.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/foundation/ActionScope.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TJPersonalInformationViewController : public TJTableviewController, public ui::ImagePickerControllerDelegate {
public:
    using Row = TJPersonalInformationCell::Row;

    static constexpr const char* kTitle = "个人信息";
    static constexpr const char* kModMyInfoPath = QMServerPaths::kModMyInfo;
    static constexpr const char* kBindPath = QMServerPaths::kOAuthBind;
    static constexpr const char* kUnbindPath = QMServerPaths::kOAuthUnbind;
    static constexpr const char* kHeaderIdentifier = "TJTableHeaderView";
    static constexpr const char* kSeparateIdentifier = "TJTableHeaderSeparateView";
    static constexpr const char* kUploadingMessage = "正在上传头像";
    static constexpr double kScaledAvatarWidth = 600;
    // Platforms of receivePermissionsOpenId.
    static constexpr int kPlatformQQ = 0;
    static constexpr int kPlatformWeChat = 1;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the rows from the reader record and reloads the table.
    void packData();
    // The rows of a reader record, section by section.
    static std::vector<std::vector<Row>> rowsForReader(const QMUserBase& reader);
    // The preferred categories' names joined by "、" ("未确定" for no preference).
    static std::string preferenceText(const std::optional<std::string>& categoryPrefer);
    // The header title of section 2 or 3 for a reader record.
    static std::string headerTitle(const QMUserBase& reader, int section);

    int numberOfSectionsInTableView(ui::TableView&) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // The avatar's source choice.
    void changeUersPhoto();
    // Runs the platform's authorisation (kPlatformQQ or kPlatformWeChat), then binds
    // (`bindAccount`) or unbinds with the open id it gives.
    void receivePermissionsOpenId(int platform, bool bindAccount);
    void requestBindOauthType(const std::string& type, const std::string& openId);
    void requestUnBindOauthType(const std::string& type, const std::string& openId);

    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    const std::vector<std::vector<Row>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::shared_ptr<TJQQShareLogin>& qqLogin() const { kMainQueue.check(); return m_qqLogin; }

    std::string className() const override { return "TJPersonalInformationViewController"; }

private:
    void openPicker(ui::ImagePickerControllerSourceType source);
    void uploadAvatar(const ui::Image::Ptr& image);
    void avatarUploaded(const nlohmann::json& data);
    void requestOauth(const char* path, const std::string& type, const std::string& openId, bool bind);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);

    std::vector<std::vector<Row>> m_dataArray;
    std::shared_ptr<TJQQShareLogin> m_qqLogin;
    sig::Disposable m_upload;
    // One change at a time: another asked for while it is under way sends nothing.
    ns::BusyAction m_oauthRequest;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPersonalInformationViewController"};
};
