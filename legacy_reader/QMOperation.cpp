/*
 * Turns a chapter's address into a stored text file in one pass through main(), which leaves by
 * the first case that fits. Text goes from fetchText, which applies both checks, to the chapter
 * file and then to the cached mark; both ways out that run a block go through runOnMain. The mark
 * is set before the completion block runs, so code in that block finds the chapter already marked.
 */
#include "legacy_reader/QMOperation.h"

#include "core/dal/QMChapterDAL.h"
#include "core/store/FileManager.h"
#include "core/store/TJCachePath.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HTTPClient.h"

#include <cctype>
#include <string_view>

namespace {

bool isWebAddress(std::string_view url)
{
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

} // namespace

QMOperation::QMOperation(Block completeBlock, Block failedBlock)
    : m_completeBlock(std::move(completeBlock))
    , m_failedBlock(std::move(failedBlock))
{
}

bool QMOperation::isTextAddress(std::string_view url)
{
    return isWebAddress(url);
}

bool QMOperation::isAcceptableText(std::string_view body)
{
    return !body.empty() && TJCachePath::isValidUTF8(body);
}

std::optional<std::string> QMOperation::fetchText(const std::string& url, std::function<bool()> cancelled)
{
    if (!isWebAddress(url)) return std::nullopt;
    net::HTTPRequest request;
    request.url = url;
    request.maxBodyBytes = kMaxTextBytes;
    request.acceptableContentTypes = std::vector<std::string>();
    net::HTTPResult result = net::HTTPClient::shared()->getSynchronously(std::move(request), std::move(cancelled));
    if (!result.succeeded()) return std::nullopt;
    std::string& body = result.response.body;
    if (!isAcceptableText(body)) return std::nullopt;
    // `body` is a reference into `result`, so without the move the whole text would be copied.
    return std::move(body);
}

void QMOperation::runOnMain(const Block& block)
{
    // Capturing by reference holds because the call waits until the block has run.
    ns::dispatchSyncMain([&] {
        if (block) block();
    });
}

void QMOperation::main()
{
    if (isCancelled() || !m_chapter) return;
    const QMEveryChapter& chapter = *m_chapter;

    if (FileManager::checkChapterContentExist(chapter)) {
        runOnMain(m_completeBlock);
        return;
    }
    if (!chapter.readable()) {
        runOnMain(m_completeBlock);
        return;
    }

    const auto text = fetchText(QMSafeString(chapter.txt_url), [this] { return isCancelled(); });
    // Tested before the result: a fetch stopped by cancellation may bring no text, and that must
    // not run the failure block.
    if (isCancelled()) return;
    if (!text) {
        runOnMain(m_failedBlock);
        return;
    }
    const std::string bookId = QMSafeString(chapter.book_id);
    const std::string chapterId = QMSafeString(chapter.chapter_id);
    // A chapter counts as cached only when its file really holds the text: a refused id
    // or a failed write leaves it uncached, and the download reports the failure.
    if (!FileManager::saveDataToDocument(bookId, chapterId, *text)) {
        runOnMain(m_failedBlock);
        return;
    }
    QMChapterDAL::setChapterCachedWith(bookId, chapterId);
    runOnMain(m_completeBlock);
}
