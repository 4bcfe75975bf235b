#pragma once
// The option picker, in one of two modes chosen before it loads. Filter mode ("筛选"):
// four one-choice sections (category group, word count, update time, other); "确定"
// hands the four choices to the delegate as each option's position in its section
// ("" for a section left at its preset "不限") and closes. Preference mode ("偏好"):
// the stored book categories of three groups, any number chosen, preset from the
// reader's stored preferences; "确定" saves them on the server and closes once the
// server answers. Every opening starts afresh. Owns its section views; main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/TableView.h"
#include "store/search/SelectLovedView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the filter mode gives its opener.
class SelectReaderLovedViewControllerDelegate {
public:
    virtual ~SelectReaderLovedViewControllerDelegate() = default;
    // The keys "filter_sort", "filter_word", "filter_uptime" and "filter_other".
    virtual void sortWithOrderDict(const std::map<std::string, std::string>& orderDict) = 0;
};

class SelectReaderLovedViewController : public SubBaseViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public selectTitleDelegate {
public:
    static constexpr const char* kModMyInfoPath = QMServerPaths::kModMyInfo;
    static constexpr const char* kFilterTitle = "筛选";
    static constexpr const char* kFavourTitle = "偏好";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr const char* kUntouched = "不限";

    void setIsFavour(bool isFavour) { kMainQueue.check(); m_isFavour = isFavour; }
    bool isFavour() const { kMainQueue.check(); return m_isFavour; }
    void setDelegate(std::weak_ptr<SelectReaderLovedViewControllerDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }

    void viewDidLoad() override;
    void rightBtnClicked() override;

    // The four filter sections with their options, and the three preference sections.
    static const std::vector<std::pair<std::string, std::vector<std::string>>>& filterSections();
    static const std::vector<std::string>& preferenceSections();

    void selectTitle(const std::string& title, const std::string& postKey) override;
    void selectSearchTitle(const std::string& categoryIndex, const ui::IndexPath& indexPath) override;

    // The filter values now, by key, and (preference mode) the chosen category_index values.
    std::map<std::string, std::string> orderDict() const;
    const std::vector<std::string>& dateArray() const { kMainQueue.check(); return m_dateArray; }
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    // The section view of a row, made when the row is first shown.
    std::shared_ptr<SelectLovedView> sectionViewAtRow(int row);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "SelectReaderLovedViewController"; }

private:
    void getDateDic();
    const std::vector<std::string>& sectionTitles() const;

    bool m_isFavour = false;
    std::weak_ptr<SelectReaderLovedViewControllerDelegate> m_delegate;
    std::vector<std::string> m_novelLovedArray;
    std::vector<std::string> m_personLovedArray;
    SelectLovedMessageDic m_dateDic;
    SelectLovedHavedDic m_havedDic;
    std::vector<std::string> m_dateArray;
    std::string m_filter_sort, m_filter_word, m_filter_uptime, m_filter_other;
    std::shared_ptr<ui::TableView> m_tableView;
    std::map<int, std::shared_ptr<SelectLovedView>> m_sectionViews;
    // Shared with the save's answer blocks, so they need no screen to end it.
    std::shared_ptr<bool> m_saving = std::make_shared<bool>(false);
    static constexpr ns::MainQueueChecker kMainQueue{"SelectReaderLovedViewController"};
};
