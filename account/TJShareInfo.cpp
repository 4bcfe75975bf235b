/*
 * Turns a book's JSON into a share record, filling the title format from the book's fields.
 */
#include "account/TJShareInfo.h"

#include "frame/util/QMSafeString.h"

std::shared_ptr<TJShareInfo> TJShareInfo::info(const nlohmann::json& book)
{
    auto record = std::make_shared<TJShareInfo>();
    std::string title = kTitleFormat;
    for (const char* key : {"book_name", "author_name"}) {
        // Each pass fills the first placeholder left, so the key order puts the book's name before
        // the author's.
        const auto at = title.find("%@");
        if (at != std::string::npos) title.replace(at, 2, QMSafeString(book, key));
    }
    record->title = std::move(title);
    record->content = QMSafeString(book, "description");
    record->imageURL = QMSafeString(book, "cover");
    record->shareURL = QMSafeString(book, "share_url");
    return record;
}
