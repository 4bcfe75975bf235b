#pragma once
// The share panel: a 295-point white panel that slides up from the bottom of the key
// window over a half-dark backdrop, with six share targets (their tags the share types
// 100 to 105) and a cancel button. A target calls the block of the latest showing with
// its tag and closes the panel at once; cancel or a tap on the backdrop closes it
// without a call, sliding the panel down first. Each target is an icon above its name,
// with an accessibility name of its own. One panel serves the process. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>

class TJShareView : public ui::View {
public:
    using ClickShareType = std::function<void(std::int64_t)>;
    static constexpr double kHeight = 295;
    static constexpr double kDuration = 0.25;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kCancelName = "share_cancel";
    // The accessibility name of the target of `shareType`; empty for no target.
    static const char* targetName(std::int64_t shareType);

    static const std::shared_ptr<TJShareView>& shareInstance();

    // Replaces the block and slides the panel up into the key window.
    void showClickedShareType(ClickShareType block);
    // Slides the panel down and then takes the backdrop away; no block is called.
    void removeShareView();
    bool isShown() const;

    explicit TJShareView(ui::Rect frame);
    std::string className() const override { return "TJShareView"; }

private:
    void build();
    void shareBtnClicked(std::int64_t type);

    ClickShareType m_clickShareType;
    std::shared_ptr<ui::View> m_backView;
    bool m_built = false;
    static constexpr ns::MainQueueChecker kMainQueue{"TJShareView"};
};
