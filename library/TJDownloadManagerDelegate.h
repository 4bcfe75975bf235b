#pragma once
// What the whole-book download tells its one delegate (the download screen while it
// is shown). Every operation has an empty default: a delegate answers the ones it
// wants. Called on the main thread.
#include <string>

class QMEveryChapter;

class TJDownloadManagerDelegate {
public:
    virtual ~TJDownloadManagerDelegate() = default;

    // A chapter's text and row were stored; `progress` = fetched / to fetch.
    virtual void tjDownloadDidCachedChapter(const QMEveryChapter& /*chapter*/, double /*progress*/) {}
    // A chapter could not be fetched while the network was reachable.
    virtual void tjDownloadDidFailedCachedChapter(const QMEveryChapter& /*chapter*/) {}
    // The book's chain ended (every chapter tried).
    virtual void tjDownloadDidFinishedCacheBook(const std::string& /*bookId*/) {}
    // The book stopped: stopped by the reader, or its catalogue could not be fetched.
    virtual void tjDownloadDidCancelDownloadBook(const std::string& /*bookId*/) {}
    // A stopped book was resumed.
    virtual void tjDownloadDidStartDownloadBook(const std::string& /*bookId*/) {}
    // A chapter failed without a network connection.
    virtual void tjDownloadNetWorkDisabled() {}
};
