#include "frame/kit/ListTable.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/MainQueueChecker.h"

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kListTableQueue{"ListTable"};

void setUpListTable(ui::TableView& table, std::weak_ptr<ui::TableViewDataSource> dataSource,
                    std::weak_ptr<ui::TableViewDelegate> delegate, const ListTableLook& look)
{
    kListTableQueue.check();
    table.setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    // A table never scrolls sideways: the indicator would show nothing either way.
    table.setShowsHorizontalScrollIndicator(false);
    if (look.defaultBackground) table.setBackgroundColor(DefaultColor::defaultBackgroundColor());
    if (!look.name.empty()) table.setAccessibilityIdentifier(look.name);
    table.setDataSource(std::move(dataSource));
    table.setDelegate(std::move(delegate));
}
