#pragma once
// The three server steps the page engine asks its owner for while it opens a book:
// the volume list, one volume's changed chapters, and one chapter's text. The
// reading screen answers the engine's delegate operations of the same names by
// calling these. Each runs the catalogue request, merges the answer into the
// division and chapter tables (one volume's chapters on the background scheduler,
// the rest on the main thread) and then calls exactly one of its two blocks once,
// on the main thread. A failed step leaves the database as it was.
//
// Each returns the handle that cancels its request: a cancelled step writes nothing
// and calls neither block (the reading screen cancels them when the reader refuses to
// keep the book, whose rows and files are then removed).
//
// No state; call on the main thread.
#include "platform/signal/Disposable.h"
#include "reader/engine/TJPageControllerDelegate.h"

#include <memory>
#include <string>

class TJReaderCatalogueService {
public:
    // "book/get_division_list": the received volumes replace the stored ones (each
    // keeping its stored update time, "" for a new one), chapters of volumes that are
    // gone are deleted, the book is renumbered; `complete` gets the received volumes
    // in the server's order.
    static sig::Disposable updateDivisionComplete(const std::string& bookId, TJPageControllerDelegate::DivisionListBlock complete,
                                       TJPageControllerDelegate::FailureBlock failuer);
    // "chapter/get_updated_chapter_by_division_id" for `division` with its stored
    // update time; the merge runs on the background scheduler; `chapterCount` gets the
    // volume with its new update time and highest chapter index.
    static sig::Disposable catalogueHaveNewChapterWithDivisionId(std::shared_ptr<QMDivision> division,
                                                      TJPageControllerDelegate::DivisionBlock chapterCount,
                                                      TJPageControllerDelegate::FailureBlock failuer);
    // "chapter/get_chapter_info": an answer about another chapter or book than
    // `chapter`'s is a failure that stores nothing. The text is stored enciphered by the request; the
    // fetched record takes the read_index of `chapter`, its row is written whole and
    // `cache` gets it. Without a `cache` block nothing is stored.
    static sig::Disposable checkChapterContent(std::shared_ptr<QMEveryChapter> chapter,
                                    TJPageControllerDelegate::ChapterBlock cache,
                                    TJPageControllerDelegate::FailureBlock failuer);
};
