/*
 * Gives each new comment the default font at size 15.
 */
#include "reader/comments/DanmuDataSource.h"

#include "frame/kit/UIFontCategory.h"

DanmuDataSource::DanmuDataSource()
    : textFont(UIFontCategory::defaultFontWithSize(15))
{
}
