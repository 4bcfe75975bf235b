#pragma once
// Downloads one chapter's plain text from the chapter's own text address ("txt_url")
// into its chapter file and marks the chapter cached, for the earlier reader's caching
// of a whole book. Runs on a thread of the operation queue it is added to (never the
// main thread): the download blocks that thread, and the completion or failure block
// is handed to the main queue, the operation waiting until it has run. A chapter
// already stored, or one the reader may not read, counts as done without a download.
//
// Only an http or https address is fetched; the answer must be non-empty UTF-8 of at
// most kMaxTextBytes; anything else is a failure. The chapter counts as cached only
// when its file holds the text. A cancelled operation runs no block and stores nothing.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/OperationQueue.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QMOperation : public ns::Operation {
public:
    using Block = std::function<void()>;

    // The most bytes a chapter's text may have: many times a long chapter.
    static constexpr std::size_t kMaxTextBytes = std::size_t(4) << 20;

    QMOperation() = default;
    // initWithCompleteBlock:failedBlock:
    QMOperation(Block completeBlock, Block failedBlock);

    void main() override;

    // The chapter to fetch, set before the operation is queued.
    const std::shared_ptr<QMEveryChapter>& chapter() const { return m_chapter; }
    void setChapter(std::shared_ptr<QMEveryChapter> chapter) { m_chapter = std::move(chapter); }

    // The text at `url` when it is an http or https address answering with non-empty
    // UTF-8 of at most kMaxTextBytes; nothing otherwise. Blocks the calling thread.
    static std::optional<std::string> fetchText(const std::string& url, std::function<bool()> cancelled = {});
    // The two checks every chapter-text download passes (the reading screen's too): an
    // http or https address, and a body of non-empty UTF-8.
    static bool isTextAddress(std::string_view url);
    static bool isAcceptableText(std::string_view body);

private:
    void runOnMain(const Block& block);

    Block m_completeBlock;
    Block m_failedBlock;
    std::shared_ptr<QMEveryChapter> m_chapter;
};
