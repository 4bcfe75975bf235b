#pragma once
// The search overlay of the tab frame, in its least form: a dimmed background over the
// tab bar controller's view, a search strip with a text field that covers the drawn
// bar, and a list of suggestion rows. Reports each change of the typed key (trimmed)
// and each confirmed key to its delegate. Holds the bar and the delegate weakly, owns
// its views; main thread.
#include "frame/kit/CustomNavigationBarView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <optional>
#include <string>
#include <vector>

class TJSearchController;

class TJSearchControllerDelegate {
public:
    virtual ~TJSearchControllerDelegate() = default;
    virtual void searchControllerSearchKeyword(TJSearchController& controller, const std::string& keyword) = 0;
    virtual void searchControllerConfirmSearchKey(TJSearchController& controller, const std::string& key) = 0;
};

class TJSearchController : public std::enable_shared_from_this<TJSearchController> {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kPlaceholder = "搜索书名或作者";
    static constexpr double kRowHeight = 44;

    static std::shared_ptr<TJSearchController> initWithParentViewController(
        const std::shared_ptr<CustomNavigationBarView>& bar);
    explicit TJSearchController(std::weak_ptr<CustomNavigationBarView> bar) : m_bar(std::move(bar)) {}

    void setDelegate(std::weak_ptr<TJSearchControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void showTempSearchController();
    // The suggestion rows; nothing empties them.
    void reloadTableViewWithResultArray(const std::optional<std::vector<std::string>>& results);
    void removeSearchController();

    bool isShowing() const { return m_showing; }
    const std::vector<std::string>& results() const { return m_results; }
    const std::shared_ptr<ui::TextField>& searchField() const { return m_field; }

private:
    void build();
    void keywordChanged();
    void confirm(const std::string& key);

    std::weak_ptr<CustomNavigationBarView> m_bar;
    std::weak_ptr<TJSearchControllerDelegate> m_delegate;
    ui::View::Ptr m_background;
    ui::View::Ptr m_cover;
    ui::View::Ptr m_list;
    std::shared_ptr<ui::TextField> m_field;
    std::vector<std::string> m_results;
    bool m_showing = false;
};
