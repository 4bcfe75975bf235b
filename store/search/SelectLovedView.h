#pragma once
// One section of the preference and filter picker: a green title between hairlines, a
// grid of rounded option buttons (three a row, four on a tablet) and a grey band below.
// A category section (preference mode) takes any number of choices and reports each
// toggle; a text section (filter mode) keeps exactly one choice and reports a change.
// Owns its buttons; tells its delegate (the picker, held weakly). Main queue only.
#include "core/model/QMCategory.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The picker's side of a section: a one-choice section changed (option text, section
// title), or a category toggled (its category_index, the section's row).
class selectTitleDelegate {
public:
    virtual ~selectTitleDelegate() = default;
    virtual void selectTitle(const std::string& /*title*/, const std::string& /*postKey*/) {}
    virtual void selectSearchTitle(const std::string& /*categoryIndex*/, const ui::IndexPath& /*indexPath*/) {}
};

// An option of a section: the text shown, and in preference mode the category it stands for.
struct SelectLovedOption {
    std::string title;
    std::shared_ptr<QMCategory> category;
};
// Section title -> its options, in order.
using SelectLovedMessageDic = std::map<std::string, std::vector<SelectLovedOption>>;
// What is chosen when the picker opens: filter mode maps a section title to the chosen
// texts; preference mode maps each chosen category's category_id to its category_index.
using SelectLovedHavedDic = std::map<std::string, std::vector<std::string>>;

class SelectLovedView : public ui::View {
public:
    enum SelectType : unsigned { kManyCategories = 0, kOneText = 1 };
    static constexpr double kButtonHeight = 33;
    static constexpr double kButtonTop = 50.5;
    static constexpr double kButtonPitch = 48;
    static constexpr int kButtonTagBase = 1000;

    explicit SelectLovedView(ui::Rect frame = {});
    static std::shared_ptr<SelectLovedView> create(ui::Rect frame);

    // Columns (3, 4 on a tablet), button width, side margin and row gap of the grid.
    static int columns();
    static double buttonWidth();
    static double sideMargin();
    static double rowGap();
    // The height of a section of `count` options: 33 r + g (r - 1) + 78 for r rows.
    static double heightForCount(size_t count);

    std::weak_ptr<selectTitleDelegate> titleDelegate;

    // Builds the section from the option map, its title, the choice type, its row and the
    // pre-chosen map.
    void getMessageDic(const SelectLovedMessageDic& messageDic, const std::string& titleKeyString, unsigned selectType,
                       const ui::IndexPath& indexPath, const SelectLovedHavedDic& havedMessageDic);

    const std::shared_ptr<ui::Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }
    const std::string& keyString() const { kMainQueue.check(); return m_keyString; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { kMainQueue.check(); return m_buttons; }
    // The buttons chosen now (one in a text section).
    const std::vector<std::shared_ptr<ui::Button>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    // The option button showing `title`, or nothing.
    std::shared_ptr<ui::Button> buttonTitled(const std::string& title) const;

    std::string className() const override { return "SelectLovedView"; }

private:
    void makeParts();
    void selectTitle(const std::shared_ptr<ui::Button>& button);
    static void setChosenLook(ui::Button& button, bool chosen);

    std::shared_ptr<ui::Label> m_titleLabel;
    ui::View::Ptr m_topLine;
    ui::View::Ptr m_bottomLine;
    ui::View::Ptr m_band;
    std::string m_keyString;
    std::vector<SelectLovedOption> m_messageArray;
    unsigned m_personSelectType = kOneText;
    SelectLovedHavedDic m_newDic;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
    std::vector<std::shared_ptr<ui::Button>> m_dataArray;
    ui::IndexPath m_index{0, 0};
    static constexpr ns::MainQueueChecker kMainQueue{"SelectLovedView"};
};
