#pragma once
// The strip of category tabs under the kaomoji grid: one 55-pt tab per category in a
// horizontal scroll view, the chosen one drawn selected and scrolled towards the
// middle; a tap tells the weak delegate. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class YWZBottomViewDelegate {
public:
    virtual ~YWZBottomViewDelegate() = default;
    virtual void didSelectAtIndex(long index, const std::string& title) = 0;
};

class YWZBottomView : public ui::View {
public:
    static constexpr double kTabWidth = 55;
    static constexpr int kTabTagBase = 100;
    static constexpr const char* kTabFontName = "FZLTXHK--GBK1-0";

    // initWithFrame:andDataArray:
    static std::shared_ptr<YWZBottomView> create(ui::Rect frame, std::vector<std::string> dataArray);
    YWZBottomView(ui::Rect frame, std::vector<std::string> dataArray);

    const std::vector<std::string>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    long currentIndex() const { kMainQueue.check(); return m_currentIndex; }
    void setCurrentIndex(long index) { kMainQueue.check(); m_currentIndex = index; }
    const std::string& selectedTitle() const { kMainQueue.check(); return m_selectedTitle; }
    void setSelectedTitle(std::string title) { kMainQueue.check(); m_selectedTitle = std::move(title); }
    std::shared_ptr<YWZBottomViewDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<YWZBottomViewDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { kMainQueue.check(); return m_scrollView; }
    // The tab of category `index` (nothing out of range).
    std::shared_ptr<ui::Button> tabAtIndex(long index) const;

    // A tab was tapped.
    void didSelectedBtn(const std::shared_ptr<ui::Button>& button);

    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "YWZBottomView"; }

private:
    void createAllItem();

    std::vector<std::string> m_dataArray;
    long m_currentIndex = 0;
    std::string m_selectedTitle;
    std::weak_ptr<YWZBottomViewDelegate> m_delegate;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<ui::Button>> m_tabs;
    static constexpr ns::MainQueueChecker kMainQueue{"YWZBottomView"};
};
