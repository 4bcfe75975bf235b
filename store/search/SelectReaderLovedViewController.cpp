/*
 * Shows one table row per section of choices and turns taps into a result, in a filter form or a
 * preference form picked by m_isFavour. viewDidLoad resets the choices and has getDateDic build
 * the options and presets; the table then takes one view per row from sectionViewAtRow. Taps come
 * back through selectTitle or selectSearchTitle, which update the m_filter_ strings or
 * m_dateArray. rightBtnClicked reads that state and gives it to the delegate or posts it to the
 * server.
 */
#include "store/search/SelectReaderLovedViewController.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace {

// Same order as filterSections() and as the fields array in selectTitle: index 1 is "字数",
// "filter_word" and m_filter_word alike. Reordering one without the others files a choice under
// the wrong key.
constexpr const char* kFilterKeys[] = {"filter_sort", "filter_word", "filter_uptime", "filter_other"};

// Keeps empty pieces, so the result has at least one element: "3,5" gives "3" and "5", "3," gives
// "3" and "", and "" gives a single "". joinWithComma turns each of these back into the same text.
std::vector<std::string> splitAtComma(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

std::string joinWithComma(const std::vector<std::string>& parts)
{
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    return joined;
}

} // namespace

// Option order is part of the data handed on: selectTitle reports an option by its place in its
// list, so inserting or moving one changes the values of those after it.
const std::vector<std::pair<std::string, std::vector<std::string>>>& SelectReaderLovedViewController::filterSections()
{
    kMainQueue.check();
    static const std::vector<std::pair<std::string, std::vector<std::string>>> sections = {
        {"分类", {"不限", "男生小说", "女生小说", "经典小说"}},
        {"字数", {"不限", "30万字以下", "30-50万字", "50-100万字", "100-200万字", "200万以上"}},
        {"更新", {"不限", "三日内", "七日内", "本月内", "一月内"}},
        {"其他", {"不限", "只看完本", "免费作品"}},
    };
    return sections;
}

const std::vector<std::string>& SelectReaderLovedViewController::preferenceSections()
{
    kMainQueue.check();
    static const std::vector<std::string> sections = {"男生小说", "女生小说", "经典小说"};
    return sections;
}

void SelectReaderLovedViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    m_dateArray.clear();
    m_dateDic.clear();
    m_havedDic.clear();
    m_filter_sort = m_filter_word = m_filter_uptime = m_filter_other = "";
    // Both title lists must be filled before getDateDic, which walks m_personLovedArray to load
    // the preference sections.
    m_novelLovedArray.clear();
    for (const auto& section : filterSections()) m_novelLovedArray.push_back(section.first);
    m_personLovedArray = preferenceSections();
    getDateDic();

    setNavigationBarTitle(m_isFavour ? kFavourTitle : kFilterTitle);
    setRightBtnWith(kConfirmTitle);

    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    // The pointers made from self share the controller's ownership count but point at its data
    // source and delegate bases; an independent shared_ptr made from this would delete the
    // controller a second time.
    auto self = shared_from_this();
    setUpListTable(
        *m_tableView, std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
        std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)), {"select_loved"});
    view()->addSubview(m_tableView);
}

// Fills m_dateDic with each section's options and m_havedDic with what is already chosen. The key
// of m_havedDic differs by mode: the section title for filters, the category_id for preferences.
void SelectReaderLovedViewController::getDateDic()
{
    if (!m_isFavour) {
        for (const auto& [title, options] : filterSections()) {
            auto& list = m_dateDic[title];
            for (const auto& option : options) list.push_back({option, nullptr});
            m_havedDic[title] = {kUntouched};
        }
        return;
    }
    // Paired by place with preferenceSections(): "男生小说" loads type "1", "女生小说" "2" and "经典小说" "3".
    // A fourth title would read past the end of this array.
    const char* types[] = {"1", "2", "3"};
    for (size_t i = 0; i < m_personLovedArray.size(); ++i) {
        auto& list = m_dateDic[m_personLovedArray[i]];
        for (const auto& category : QMCategoryDAL::queryAllWithCategoryType(types[i]))
            list.push_back({QMSafeString(category->category_name), category});
    }
    // An empty preference gives one empty value, which is kept and sent back with the rest.
    m_dateArray = splitAtComma(QMSafeString(QMUserBase::shareInstance()->category_prefer));
    for (const auto& index : m_dateArray) {
        if (index.empty()) continue;
        // A value naming no stored category stays in the list but shows nothing.
        if (auto category = QMCategoryDAL::getModelWithIndex(index))
            m_havedDic[QMSafeString(category->category_id)] = {index};
    }
}

const std::vector<std::string>& SelectReaderLovedViewController::sectionTitles() const
{
    return m_isFavour ? m_personLovedArray : m_novelLovedArray;
}

std::map<std::string, std::string> SelectReaderLovedViewController::orderDict() const
{
    kMainQueue.check();
    return {{kFilterKeys[0], m_filter_sort}, {kFilterKeys[1], m_filter_word},
            {kFilterKeys[2], m_filter_uptime}, {kFilterKeys[3], m_filter_other}};
}

// Records the option's position as text in its section's field: "30-50万字" is third under "字数", so
// m_filter_word becomes "2". Picking "不限" by hand stores "0", unlike the "" of an untouched
// section. An unknown section or option changes nothing.
void SelectReaderLovedViewController::selectTitle(const std::string& title, const std::string& postKey)
{
    kMainQueue.check();
    const auto& sections = filterSections();
    for (size_t s = 0; s < sections.size(); ++s) {
        if (sections[s].first != postKey) continue;
        const auto& options = sections[s].second;
        const auto found = std::find(options.begin(), options.end(), title);
        if (found == options.end()) return;
        const std::string position = std::to_string(found - options.begin());
        std::string* fields[] = {&m_filter_sort, &m_filter_word, &m_filter_uptime, &m_filter_other};
        *fields[s] = position;
        return;
    }
}

// Toggles one category. With "3" and "5" chosen, "3" leaves only "5", and a second "3" puts it
// back at the end, so the text sent becomes "5,3".
void SelectReaderLovedViewController::selectSearchTitle(const std::string& categoryIndex, const ui::IndexPath&)
{
    kMainQueue.check();
    const auto found = std::find(m_dateArray.begin(), m_dateArray.end(), categoryIndex);
    if (found != m_dateArray.end())
        m_dateArray.erase(found);
    else
        m_dateArray.push_back(categoryIndex);
}

void SelectReaderLovedViewController::rightBtnClicked()
{
    kMainQueue.check();
    if (!m_isFavour) {
        if (auto delegate = m_delegate.lock()) delegate->sortWithOrderDict(orderDict());
        if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
        return;
    }
    // One save per intent: a tap while the save is under way sends nothing.
    if (*m_saving) return;
    const std::string sent = joinWithComma(m_dateArray);
    nlohmann::json params = {{"category_prefer", sent}};
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    *m_saving = true;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kModMyInfoPath,
        [weakSelf, saving = m_saving](const nlohmann::json& data) {
            *saving = false;
            // Only the server's own list is stored: an answer without it changes nothing
            // and leaves the screen open, as a failed save does.
            const QMReaderAnswer answer(data);
            if (!answer.category_prefer) return;
            // Stored before the screen is looked up, so a save that succeeds after the screen has
            // gone still updates the shared reader and the database.
            auto reader = QMUserBase::shareInstance();
            reader->category_prefer = answer.category_prefer;
            QMUserBaseDAL::updateUserBaseWithModel(*reader);
            auto self = weakSelf.lock();
            if (!self) return;
            if (auto navigation = self->navigationController()) navigation->popViewController(ui::Animated::Yes);
        },
        [saving = m_saving](const QMRequestFailure&) { *saving = false; });
}

// Builds the view on first request and keeps it, so scrolling away and back finds the same one. A
// rebuilt view would be given m_havedDic again, which selectTitle and selectSearchTitle do not
// update. A row outside the titles gives null and leaves no entry in the map.
std::shared_ptr<SelectLovedView> SelectReaderLovedViewController::sectionViewAtRow(int row)
{
    kMainQueue.check();
    const auto& titles = sectionTitles();
    if (row < 0 || static_cast<size_t>(row) >= titles.size()) return nullptr;
    auto& kept = m_sectionViews[row];
    if (!kept) {
        const std::string& title = titles[static_cast<size_t>(row)];
        const size_t count = m_dateDic.count(title) ? m_dateDic[title].size() : 0;
        kept = SelectLovedView::create(
            ui::Rect{0, 0, ns::Device::current().screenWidth(), SelectLovedView::heightForCount(count)});
        kept->titleDelegate =
            std::shared_ptr<selectTitleDelegate>(shared_from_this(), static_cast<selectTitleDelegate*>(this));
        kept->getMessageDic(m_dateDic, title, m_isFavour ? SelectLovedView::kManyCategories : SelectLovedView::kOneText,
                            {0, row}, m_havedDic);
    }
    return kept;
}

int SelectReaderLovedViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(sectionTitles().size());
}

std::shared_ptr<ui::TableViewCell> SelectReaderLovedViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                         const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto section = sectionViewAtRow(path.row)) {
        // Each call makes a new cell, so the kept view may still sit in an earlier one and is
        // taken out before it moves.
        section->removeFromSuperview();
        cell->contentView()->addSubview(section);
    }
    return cell;
}

// Uses the same option count and heightForCount as sectionViewAtRow, so the row fits its view
// without building it; a row out of range has height 0.
double SelectReaderLovedViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    const auto& titles = sectionTitles();
    if (path.row < 0 || static_cast<size_t>(path.row) >= titles.size()) return 0;
    const auto found = m_dateDic.find(titles[static_cast<size_t>(path.row)]);
    return SelectLovedView::heightForCount(found == m_dateDic.end() ? 0 : found->second.size());
}
