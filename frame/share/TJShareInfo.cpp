/*
 * Turns a book answer into a share record: info parses the JSON, and infoWithBook copies the
 * fields as plain text.
 */
#include "frame/share/TJShareInfo.h"

#include "core/util/QMSafeString.h"
#include "frame/share/TJShareBook.h"

std::shared_ptr<TJShareInfo> TJShareInfo::info(const nlohmann::json& book)
{
    kMainQueue.check();
    return infoWithBook(TJShareBook(book));
}

std::shared_ptr<TJShareInfo> TJShareInfo::infoWithBook(const TJShareBook& book)
{
    kMainQueue.check();
    // imageData stays empty and shareType stays 0, which is no target, until a caller sets them.
    auto record = std::make_shared<TJShareInfo>();
    record->title = QMFormat(kTitleFormat, {QMSafeString(book.book_name), QMSafeString(book.author_name)});
    record->content = QMSafeString(book.book_description);
    record->imageURL = QMSafeString(book.cover);
    record->shareURL = QMSafeString(book.share_url);
    return record;
}
