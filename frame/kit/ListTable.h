#pragma once
// How the list screens set up the table they show their rows in: no separators and no
// scroll indicators, the screen as its data source and delegate, the name the tests find
// it by, and the screens' default background unless the screen paints its own. Where
// the table sits, its rows' classes and when it loads stay the screen's. Main queue only.
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

struct ListTableLook {
    // Its accessibility identifier; none when empty.
    std::string name;
    // The screens' default background colour (DefaultColor::defaultBackgroundColor).
    bool defaultBackground = true;
};

void setUpListTable(ui::TableView& table, std::weak_ptr<ui::TableViewDataSource> dataSource,
                    std::weak_ptr<ui::TableViewDelegate> delegate, const ListTableLook& look);
