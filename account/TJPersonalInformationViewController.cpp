/*
 * Shows the reader's profile as a table of four sections and carries out the changes asked for
 * there. Rows are built from the shared QMUserBase record whenever the screen is about to appear,
 * and a tap is routed by the row's title to another screen or to a login. A binding goes from
 * login to open id to server request, an avatar from picker to scaling to upload; both end by
 * changing the shared record, storing it and refreshing the table. Blocks given to alerts, logins
 * and requests hold the screen weakly, so a shared_ptr has to own it.
 */
#include "account/TJPersonalInformationViewController.h"

#include "account/QMAccountAnswers.h"
#include "account/QMBindViewController.h"
#include "account/QMNicknameViewController.h"
#include "account/QMReaderGenderViewController.h"
#include "account/TJPreferencesController.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/TJTableHeaderSeparateView.h"
#include "frame/kit/TJTableHeaderView.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"


namespace {

// A text counts as set only if something is left of it after QMSafeString, so a present but empty
// phone number still gets its bind row.
bool isSet(const std::optional<std::string>& text)
{
    return !QMSafeString(text).empty();
}

} // namespace

void TJPersonalInformationViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // Cell and heading classes are registered before the first packData(), whose reload makes the
    // table ask for them.
    tableView()->registerClass(TJPersonalInformationCell::kIdentifier, [] {
        return std::make_shared<TJPersonalInformationCell>(ui::TableViewCellStyle::Value1, TJPersonalInformationCell::kIdentifier);
    });
    tableView()->registerHeaderFooterClass(kHeaderIdentifier, [] { return std::make_shared<TJTableHeaderView>(kHeaderIdentifier); });
}

void TJPersonalInformationViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    // Rebuilding on each appearance picks up changes made to the shared record while another
    // screen was on top.
    packData();
}

// Turns comma separated category codes into names joined by "、". In "3,,8" the pieces are "3", an
// empty one that is skipped, and "8"; start then stands at 5, past the length of 4, and the loop
// ends.
std::string TJPersonalInformationViewController::preferenceText(const std::optional<std::string>& categoryPrefer)
{
    kMainQueue.check();
    const std::string prefer = QMSafeString(categoryPrefer);
    if (prefer.empty()) return "未确定";
    std::string names;
    size_t start = 0;
    while (start <= prefer.size()) {
        // find() gives npos when no comma is left. Capped to the length, it lets the last piece
        // run to the end; uncapped, npos + 1 would wrap to 0 and the loop would start over.
        const size_t comma = std::min(prefer.find(',', start), prefer.size());
        const std::string piece = prefer.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty()) continue;
        const std::string name = QMSafeString(QMCategoryDAL::queryCategotyNameWithCategoryIndex(piece));
        // A code without a name leaves no stray separator, because one is added only between names
        // that were found.
        if (name.empty()) continue;
        if (!names.empty()) names += "、";
        names += name;
    }
    return names;
}

// The sections are fixed: avatar, profile, phone and email still to bind, QQ and WeChat still to
// bind. Each of those four accounts appears either in the profile or among the ones to bind, by
// the same test. Titles double as keys in didSelectRowAtIndexPath(), so a changed title has to
// change there too. The arrow is hidden on the profile rows for which that method has no branch.
std::vector<std::vector<TJPersonalInformationViewController::Row>>
TJPersonalInformationViewController::rowsForReader(const QMUserBase& reader)
{
    kMainQueue.check();
    std::vector<std::vector<Row>> sections(4);
    sections[0].push_back({"头像", QMSafeString(reader.avatar_thumb_url), false});
    auto& info = sections[1];
    info.push_back({"账户名", QMSafeString(reader.account), true});
    if (isSet(reader.phone_num)) info.push_back({"手机号", QMSafeString(reader.phone_num), false});
    if (isSet(reader.email)) info.push_back({"邮箱", QMSafeString(reader.email), true});
    if (reader.boundToQQ()) info.push_back({"QQ", "已绑定", false});
    if (reader.boundToWeixin()) info.push_back({"微信", "已绑定", false});
    info.push_back({"书龄", QMSafeString(reader.book_age) + "年", true});
    info.push_back({"昵称", QMSafeString(reader.reader_name), false});
    info.push_back({"性别", reader.isBoy() ? "男" : "女", false});
    info.push_back({"偏好", preferenceText(reader.category_prefer), false});
    if (!isSet(reader.phone_num)) sections[2].push_back({"绑定手机号", "去绑定", false});
    if (!isSet(reader.email)) sections[2].push_back({"绑定邮箱", "去绑定", false});
    if (!reader.boundToQQ()) sections[3].push_back({"绑定QQ", "去绑定", false});
    if (!reader.boundToWeixin()) sections[3].push_back({"绑定微信", "去绑定", false});
    return sections;
}

// viewForHeaderInSection() asks only while the section has rows, so at least one of the pair is
// unbound: in section 2 a set email means the phone is missing. Any section other than 2 gets the
// QQ and WeChat wording.
std::string TJPersonalInformationViewController::headerTitle(const QMUserBase& reader, int section)
{
    kMainQueue.check();
    if (section == 2) {
        if (isSet(reader.email)) return "您已绑定邮箱，您还可以同时绑定手机号";
        if (isSet(reader.phone_num)) return "您已绑定手机号，您还可以同时绑定邮箱";
        return "为保护您的账号安全，请绑定手机号或邮箱";
    }
    if (reader.boundToQQ()) return "您已绑定QQ号，您还可以同时绑定微信账号";
    if (reader.boundToWeixin()) return "您已绑定微信账号，您还可以同时绑定QQ号";
    return "为防止账号丢失，您可以绑定QQ或微信账号";
}

void TJPersonalInformationViewController::packData()
{
    kMainQueue.check();
    m_dataArray = rowsForReader(*QMUserBase::shareInstance());
    tableView()->reloadData();
}

int TJPersonalInformationViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    if (section < 0 || static_cast<size_t>(section) >= m_dataArray.size()) return 0;
    return static_cast<int>(m_dataArray[section].size());
}

std::shared_ptr<ui::TableViewCell> TJPersonalInformationViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                              const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJPersonalInformationCell>(
        table.dequeueReusableCell(TJPersonalInformationCell::kIdentifier, indexPath));
    if (!cell) cell = std::make_shared<TJPersonalInformationCell>();
    // An index outside the array gets a cell without content instead of a read past the end.
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= m_dataArray.size()) return cell;
    const auto& rows = m_dataArray[indexPath.section];
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return cell;
    // The cell stores this block, so a strong pointer in it would keep the screen alive as long as
    // the cell.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    cell->refreshCellWithDataArray(rows[indexPath.row], indexPath.section == 0, [weak] {
        if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) self->changeUersPhoto();
    });
    return cell;
}

double TJPersonalInformationViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // A 70 high avatar in a row of 130 leaves 30 above and below it; one of 60 in a row of 100
    // leaves 20.
    if (indexPath.section == 0) return ns::Device::current().isPad() ? 130 : 100;
    return 44;
}

double TJPersonalInformationViewController::heightForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (section == 1) return 10;
    // This test has to agree with viewForHeaderInSection(): a fully bound pair has no rows, hence
    // no heading and next to no height.
    if (section >= 2 && numberOfRowsInSection(table, section) > 0) return 44;
    return 0.01;
}

std::shared_ptr<ui::View> TJPersonalInformationViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (section == 1) return table.dequeueReusableHeaderFooterView(kSeparateIdentifier);
    if (section < 2 || numberOfRowsInSection(table, section) == 0) return nullptr;
    auto header = std::dynamic_pointer_cast<TJTableHeaderView>(table.dequeueReusableHeaderFooterView(kHeaderIdentifier));
    if (!header) header = std::make_shared<TJTableHeaderView>(kHeaderIdentifier);
    header->refreshHeaderViewWithTopColor(std::nullopt, headerTitle(*QMUserBase::shareInstance(), section));
    header->titleLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    return header;
}

void TJPersonalInformationViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    if (auto navigation = navigationController()) navigation->pushViewController(screen, ui::Animated::Yes);
}

void TJPersonalInformationViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
    // The avatar button handles its own taps through changeUersPhoto(); a tap elsewhere on that
    // row only deselects it.
    if (indexPath.section == 0) return;
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= m_dataArray.size()) return;
    const auto& rows = m_dataArray[indexPath.section];
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return;
    const std::string title = rows[indexPath.row].title;
    TJEventAnalytics::tj_event("mine_avatar", {{"list", title}});

    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // Wraps an action for later use: the screen is looked up again when the block runs, and the
    // action is dropped if it has gone. The action receives the screen as its argument, so it need
    // not capture it.
    auto withSelf = [weak](auto action) {
        return [weak, action] {
            if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) action(*self);
        };
    };
    auto bindScreen = [](std::uint64_t vcType) {
        auto bind = QMBindViewController::create();
        bind->setVcType(vcType);
        return bind;
    };
    if (title == "手机号") {
        TJCustomAlertView::showMessage("您确定要更换手机号吗？", "", withSelf([bindScreen](auto& self) {
                                           self.pushScreen(bindScreen(QMBindViewController::kChangePhone));
                                       }));
    } else if (title == "昵称") {
        pushScreen(std::make_shared<QMNicknameViewController>());
    } else if (title == "性别") {
        auto gender = std::make_shared<QMReaderGenderViewController>();
        gender->setGenderString(QMSafeString(QMUserBase::shareInstance()->gender));
        pushScreen(gender);
    } else if (title == "偏好") {
        pushScreen(std::make_shared<TJPreferencesController>());
    } else if (title == "绑定手机号") {
        pushScreen(bindScreen(QMBindViewController::kBindPhone));
    } else if (title == "绑定邮箱") {
        pushScreen(bindScreen(QMBindViewController::kBindEmail));
    } else if (title == "QQ") {
        // Unbinding goes through a login too, because the server request needs the open id that
        // the login yields.
        TJCustomAlertView::showMessage("", "您确定要解除绑定QQ号吗？",
                                       withSelf([](auto& self) { self.receivePermissionsOpenId(kPlatformQQ, false); }));
    } else if (title == "绑定QQ") {
        TJCustomAlertView::showMessage("", "绑定QQ", withSelf([](auto& self) { self.receivePermissionsOpenId(kPlatformQQ, true); }));
    } else if (title == "微信") {
        TJCustomAlertView::showMessage("", "您确定要解除绑定微信账号吗？",
                                       withSelf([](auto& self) { self.receivePermissionsOpenId(kPlatformWeChat, false); }));
    } else if (title == "绑定微信") {
        TJCustomAlertView::showMessage("", "绑定微信",
                                       withSelf([](auto& self) { self.receivePermissionsOpenId(kPlatformWeChat, true); }));
    }
}

// Binding.

void TJPersonalInformationViewController::receivePermissionsOpenId(int platform, bool bindAccount)
{
    // Runs the platform's login and passes the open id on to the bind or unbind request. Any
    // platform other than kPlatformWeChat takes the QQ path. The failure alerts do not need the
    // screen, while send does nothing once it has gone.
    kMainQueue.check();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto send = [weak, bindAccount](const std::string& type, const std::string& openId) {
        auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock());
        if (!self) return;
        if (bindAccount)
            self->requestBindOauthType(type, openId);
        else
            self->requestUnBindOauthType(type, openId);
    };
    if (platform == kPlatformWeChat) {
        TJWeChatShareLogin::shareInstance().tj_WeChatLogin(
            [send](const std::string& openId) {
                // Without an open id nobody was authorised: nothing to send.
                if (openId.empty()) {
                    QMHandle::showAlertViewWith("微信授权失败");
                    return;
                }
                send("weixin", openId);
            },
            [] { QMHandle::showAlertViewWith("微信授权失败"); });
        return;
    }
    // Made on the first QQ login and kept in a member, so that it outlives this call and serves
    // later ones.
    if (!m_qqLogin) m_qqLogin = TJQQShareLogin::create();
    m_qqLogin->tj_QQGetPermissionDidLogin(
        [send](const std::string& openId) {
            if (openId.empty()) {
                QMHandle::showAlertViewWith("QQ授权失败");
                return;
            }
            send("qq", openId);
        },
        [](bool cancelled) { QMHandle::showAlertViewWith(cancelled ? "用户中途取消" : "QQ授权失败"); },
        [] { QMHandle::showAlertViewWith("网络出错"); });
}

// Path and final flag belong together: the flag picks the alert's words and the value written to
// the record, so the bind path with false would record the opposite of what the server did.
void TJPersonalInformationViewController::requestBindOauthType(const std::string& type, const std::string& openId)
{
    kMainQueue.check();
    requestOauth(kBindPath, type, openId, true);
}

void TJPersonalInformationViewController::requestUnBindOauthType(const std::string& type, const std::string& openId)
{
    kMainQueue.check();
    requestOauth(kUnbindPath, type, openId, false);
}

void TJPersonalInformationViewController::requestOauth(const char* path, const std::string& type, const std::string& openId,
                                                       bool bind)
{
    if (openId.empty()) return;
    const nlohmann::json params = {{"oauth_type", type}, {"oauth_open_id", QMEncipherText(openId, kAESPassPhrase())}};
    // The answer block copies weak, type and bind because it can run after this method has
    // returned; the outer block captures by reference and so has to run before that.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // One binding at a time: another asked for while a request is under way sends nothing.
    m_oauthRequest.run([&] {
        (void)TJRequestManager::manager()->signalPOSTWithMatchString(path, params).subscribeNext(
            [weak, type, bind](const nlohmann::json& data) {
                // A flag: "1", 1 or true; a word or a number of another form says nothing.
                const bool success = QMSuccessAnswer(data).succeeded();
                if (!success) {
                    QMHandle::showAlertViewWith(bind ? "绑定失败" : "解绑失败");
                    return;
                }
                // The record is shared, so it is changed and stored even if the screen has gone;
                // only the redraw needs the screen. Any type but "qq" sets the WeChat flag, which
                // fits the two types sent from receivePermissionsOpenId().
                auto reader = QMUserBase::shareInstance();
                (type == "qq" ? reader->is_bind_qq : reader->is_bind_weixin) = bind ? "1" : "0";
                // Stored like every other profile change, so the flag outlives a restart.
                QMUserBaseDAL::updateUserBaseWithModel(*reader);
                if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) self->packData();
            },
            QMFailureShapes::failed([](const QMRequestFailure&) {}));
    });
}

// Avatar.

void TJPersonalInformationViewController::changeUersPhoto()
{
    kMainQueue.check();
    TJEventAnalytics::tj_event("mine_avatar", {{"list", "修改头像"}});
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    TJCustomAlertView::showTitle("头像选择", "请选择图片来源", {"相册", "拍照", "取消"}, [weak](size_t index) {
        auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock());
        // The index follows the order of the button titles: 0 is the album, 1 the camera, 2
        // cancel. A title added or moved above has to be matched here.
        if (!self || index > 1) return;
        if (index == 0) {
            self->openPicker(ui::ImagePickerControllerSourceType::PhotoLibrary);
            return;
        }
        // Tested before a picker is made, so that a missing camera leads to the alert and not to a
        // picker without a source.
        if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
            TJCustomAlertView::showMessage("温馨提示", "暂无权限拍照");
            return;
        }
        self->openPicker(ui::ImagePickerControllerSourceType::Camera);
    });
}

void TJPersonalInformationViewController::openPicker(ui::ImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->sourceType = source;
    picker->allowsEditing = true;
    // shared_from_this() gives a ui::ViewController pointer, but the delegate is another base of
    // this object. The aliasing constructor points at that base while sharing the screen's count;
    // a separate shared_ptr made from the raw pointer would delete the object a second time.
    auto self = shared_from_this();
    picker->delegate = std::shared_ptr<ui::ImagePickerControllerDelegate>(self, static_cast<ui::ImagePickerControllerDelegate*>(this));
    presentViewController(picker, ui::Animated::Yes);
}

void TJPersonalInformationViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    kMainQueue.check();
    picker.dismissViewController(ui::Animated::Yes);
}

void TJPersonalInformationViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::ImagePickerMediaInfo& info)
{
    kMainQueue.check();
    picker.dismissViewController(ui::Animated::Yes);
    const auto image = info.editedImage ? info.editedImage : info.originalImage;
    // The width is the divisor below, so zero has to stop here. Scaling keeps the proportions: a
    // 1200 by 900 picture becomes kScaledAvatarWidth wide and three quarters of that high.
    if (!image || image->size().width <= 0) return;
    const ui::Size size = image->size();
    const auto scaled = UIImageCategory::scaleToSize(image, {kScaledAvatarWidth, size.height * kScaledAvatarWidth / size.width});
    if (!scaled) return;
    uploadAvatar(scaled);
}

void TJPersonalInformationViewController::uploadAvatar(const ui::Image::Ptr& image)
{
    loadingView()->startAnimatingWithMessage(std::string(kUploadingMessage));
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // The flag lives on the heap because the value block and the completion block have separate
    // captures; a plain bool copied into both would stay false in the second. The loading panel is
    // stopped on each ending: a value, a failure, or completion without a value.
    auto answered = std::make_shared<bool>(false);
    m_upload = TJRequestManager::manager()->signalPOSTWithMatchString(kModMyInfoPath, image, nlohmann::json::object()).subscribeNext(
        [weak, answered](const nlohmann::json& data) {
            *answered = true;
            if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) self->avatarUploaded(data);
        },
        QMFailureShapes::failed([weak](const QMRequestFailure&) {
            if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) self->loadingView()->stopAnimating();
        }),
        [weak, answered] {
            // A refused upload ends without a value: the panel must not stay.
            if (*answered) return;
            if (auto self = std::dynamic_pointer_cast<TJPersonalInformationViewController>(weak.lock())) self->loadingView()->stopAnimating();
        });
}

void TJPersonalInformationViewController::avatarUploaded(const nlohmann::json& data)
{
    loadingView()->stopAnimating();
    // Only an answer that carries the new pictures' addresses changes the record.
    const auto uploaded = QMReaderAnswer(data).reader;
    // An answer without a reader and one without a thumbnail address both give an empty thumb, so
    // after the check below uploaded can be read without another test.
    const std::string thumb = uploaded ? QMSafeString(uploaded->avatar_thumb_url) : std::string();
    if (thumb.empty()) return;
    auto reader = QMUserBase::shareInstance();
    reader->avatar_url = QMSafeString(uploaded->avatar_url);
    reader->avatar_thumb_url = thumb;
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
    if (m_dataArray.empty()) return;
    // The same row that rowsForReader() builds, replaced in place: the section keeps its single
    // row, so reloading section 0 alone is enough.
    m_dataArray[0] = {Row{"头像", thumb, false}};
    tableView()->reloadSections({0}, ui::TableViewRowAnimation::Fade);
}
