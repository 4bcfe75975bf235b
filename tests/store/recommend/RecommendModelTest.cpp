// The recommendation page model and the row heights: what an answer becomes, block by
// block, and how high each block's row is on phones and tablets.
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Device.h"
#include "store/recommend/QMRecommendBaseController.h"
#include "store/recommend/QMRecommendModel.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;

namespace {

// A book named by a letter, with a plain id of its own.
json modelBook(const std::string& letter)
{
    // The id is 400 plus the letter's character code: "a" is 97, so its book is 497. Different
    // letters thus give different ids, all of them plain numbers, which matters because the model
    // drops a book whose id is not of its kind. An empty letter makes at() throw.
    return {{"book_id", std::to_string(400 + letter.at(0))}, {"book_name", "书" + letter}};
}

template <class T>
std::shared_ptr<T> blockAt(const std::vector<std::shared_ptr<QMBaseRecommend>>& blocks, size_t index)
{
    // Null stands for both a missing block and one of another class, so callers assert the result
    // before they use it.
    return index < blocks.size() ? std::dynamic_pointer_cast<T>(blocks[index]) : nullptr;
}

TEST(RecommendModelTest, AnAnswerBecomesItsBlocksInOrder)
{
    // Types and ids are written now as text, now as numbers ("1" and 4, "12" and 12), because both
    // forms must read alike. The last module has a type that the model does not know.
    const json data = {
        {"carousel_list", json::array({{{"carousel_id", "1"}, {"carousel_type", "0"}}})},
        {"trumpet_list", json::array({{{"trumpet_type", "1"}, {"introduce", "公告"}}})},
        {"module_list", json::array({
             {{"module_type", "1"}, {"module_id", "12"}, {"module_title", "热门"}, {"right_button_type", "more"},
              {"pic_book_list", json::array({modelBook("a"), modelBook("b")})}},
             {{"module_type", 4}, {"special_module_list", json::array({{{"module_title", "专区"}, {"list_id", "9"}}})}},
             {{"module_type", "2"}, {"module_id", 12}, {"right_button_type", "tab1"},
              {"txt_book_list", json::array({modelBook("c")})}},
             {{"module_type", "3"}, {"right_button_type", "tab2"}, {"pic_book_list", json::array({modelBook("d")})},
              {"des_book_list", json::array({modelBook("e"), modelBook("f")})}},
             {{"module_type", "7"}, {"pic_book_list", json::array({modelBook("g")})}},
         })},
        {"new_book_list", json::array({modelBook("n")})},
        {"up_book_list", json::array({modelBook("u")})},
    };
    const auto blocks = QMRecommendPageModel(data);
    // Banners and announcement lines share one block, each of the five modules makes one, and the
    // new and updated books one each: 1 + 5 + 2 = 8.
    ASSERT_EQ(blocks.size(), 8u);

    auto carousel = blockAt<QMCarouelRecommend>(blocks, 0);
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->baseType, 0u);
    EXPECT_EQ(carousel->carouselArray.size(), 1u);
    ASSERT_EQ(carousel->trumpetArray.size(), 1u);
    EXPECT_EQ(carousel->trumpetArray[0].introduce, "公告");

    auto strip = blockAt<QMMainRecommend>(blocks, 1);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->baseType, 1u);
    EXPECT_EQ(strip->module_id, 12);
    EXPECT_EQ(strip->rightBtnType, 3u);
    // The server's type is not kept as it came but split into an upper and a lower part. Type 1
    // becomes a strip (2) with nothing below (0), type 2 a featured book (1) over a text list (1),
    // type 3 a strip (2) over a described list (2).
    EXPECT_EQ(strip->firstModuleType, 2u);
    EXPECT_EQ(strip->secondModuleType, 0u);
    EXPECT_EQ(strip->firstArray.size(), 2u);

    auto prefecture = blockAt<QMPrefectureRecommend>(blocks, 2);
    ASSERT_TRUE(prefecture);
    EXPECT_EQ(prefecture->baseType, 2u);
    ASSERT_EQ(prefecture->prefectureArray.size(), 1u);
    EXPECT_EQ(prefecture->prefectureArray[0].prefectureTitle, "专区");
    EXPECT_EQ(prefecture->prefectureArray[0].list_id, "9");

    auto featured = blockAt<QMMainRecommend>(blocks, 3);
    ASSERT_TRUE(featured);
    EXPECT_EQ(featured->module_id, 12) << "a number and a text read alike";
    EXPECT_EQ(featured->firstModuleType, 1u);
    // The answer has no pic_book_info, yet the upper part still holds one book object. Code that
    // opens the featured book must therefore check its id, not whether the array is empty.
    ASSERT_EQ(featured->firstArray.size(), 1u) << "a missing featured book is an empty one";
    EXPECT_EQ(featured->firstArray[0]->book_id.value_or(""), "");
    EXPECT_EQ(featured->secondModuleType, 1u);
    EXPECT_EQ(featured->secondArray.size(), 1u);

    auto described = blockAt<QMMainRecommend>(blocks, 4);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->rightBtnType, 2u);
    EXPECT_EQ(described->firstModuleType, 2u);
    EXPECT_EQ(described->secondModuleType, 2u);
    EXPECT_EQ(described->secondArray.size(), 2u);

    // Type 7 was sent with a book, which is not taken. The module itself stays in the list, so the
    // blocks after it keep their places.
    auto unknown = blockAt<QMMainRecommend>(blocks, 5);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->firstModuleType, 0u);
    EXPECT_EQ(unknown->secondModuleType, 0u);
    EXPECT_TRUE(unknown->firstArray.empty());
    EXPECT_EQ(QMRecommendBaseController::heightForBlock(*unknown), 0) << "an empty module keeps a row of height 0";

    // The lists of new and updated books are turned into ordinary strip modules. The answer gives
    // them no title, id or button, so the model supplies these: a fixed title, id 0 and the "more"
    // button (3).
    for (size_t i : {6u, 7u}) {
        auto fixed = blockAt<QMMainRecommend>(blocks, i);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->moduleTitle, i == 6 ? "最近新书" : "最近更新");
        EXPECT_EQ(fixed->module_id, 0);
        EXPECT_EQ(fixed->rightBtnType, 3u);
        EXPECT_EQ(fixed->firstModuleType, 2u);
        EXPECT_EQ(fixed->firstArray.size(), 1u);
    }
}

TEST(RecommendModelTest, EmptyListsAndBadAnswersGiveNoBlocks)
{
    EXPECT_TRUE(QMRecommendPageModel(json::array()).empty());
    EXPECT_TRUE(QMRecommendPageModel("text").empty());
    // Here the page is an object but its lists are empty, a text and a number; a value that is no
    // list counts as an empty one, and no carousel block is made for it.
    EXPECT_TRUE(QMRecommendPageModel({{"carousel_list", json::array()}, {"trumpet_list", "x"}, {"module_list", 3}}).empty());
    // Entries that are no objects are skipped; an empty prefecture keeps its row, 0 high.
    const auto blocks = QMRecommendPageModel(
        {{"module_list", json::array({1, {{"module_type", "4"}, {"special_module_list", json::array()}}})},
         {"new_book_list", json::array()}});
    // Of the two module entries the number 1 is dropped and the prefecture kept, and the empty
    // list of new books adds no block, which leaves one.
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(QMRecommendBaseController::heightForBlock(*blocks[0]), 0);
}

// A module's type is a whole number as the server writes it: in another form (a sign, a
// point, a flag) it names no type, and the module shows as an unknown one, empty.
TEST(RecommendModelTest, AModuleTypeInAnotherFormIsNoType)
{
    // Only the text "1" and the number 1 name the strip type. A lenient conversion to a number
    // would also let through "+1", " 1", 1.5 or true, so these guard against one being put in.
    const struct {
        json type;
        std::uint64_t firstModuleType;
    } cases[] = {{"1", 2u}, {1, 2u}, {"+1", 0u}, {"1.0", 0u}, {1.5, 0u}, {"0x1", 0u}, {true, 0u}, {" 1", 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.dump());
        const auto blocks = QMRecommendPageModel(
            {{"module_list", json::array({{{"module_type", c.type}, {"module_id", "12"},
                                           {"pic_book_list", json::array({modelBook("a")})}}})}});
        ASSERT_EQ(blocks.size(), 1u);
        auto module = blockAt<QMMainRecommend>(blocks, 0);
        ASSERT_TRUE(module);
        EXPECT_EQ(module->firstModuleType, c.firstModuleType);
        // The book is sent in each case, but without a known type there is no part of the module
        // to put it in, so it is left out.
        EXPECT_EQ(module->firstArray.size(), c.firstModuleType ? 1u : 0u);
    }
}

// Each value of the page's records reads by its kind: an id, a type, a title, a text or
// an address not of its kind reads as none, the sound values beside it stay, and an item
// keyed by an id not of its kind is left out. What the page keeps reads back the same.
TEST(RecommendModelTest, EachValueReadsByItsKind)
{
    // One character over the longest name allowed, the nearest length that must be refused.
    const std::string longTitle(kQMLongestName + 1, 'x');
    // The module's title is joined from two literals because a hex escape takes in as many hex
    // digits as follow: written as one, \x01b would be the single character 0x1b and the letter b
    // would be lost.
    const json data = {
        {"carousel_list", json::array({{{"carousel_id", "../1"}, {"carousel_type", "1.0"},
                                        {"page_url", json::array({"x"})}, {"carousel_cover", "ftp://a/c.png"}, {"book_id", "7"}},
                                       {{"carousel_id", "2"}, {"list_id", "abc"}}})},
        {"trumpet_list", json::array({{{"trumpet_type", "x"}, {"introduce", json::object()}, {"book_id", 8}},
                                      {{"introduce", "b"}, {"book_id", "-1"}}})},
        {"module_list",
         json::array({{{"module_type", "1"}, {"module_id", 3}, {"module_title", std::string("a\x01") + "b"},
                       {"module_introduce", json::array({1})}, {"right_button_type", "tab3"}, {"pic_book_list", "x"}},
                      {{"module_type", 4},
                       {"special_module_list", json::array({{{"module_title", longTitle}, {"module_pic", "https://a/t.png"}, {"list_id", "9"}},
                                                            {{"module_title", "t"}, {"list_id", "0"}}})}}})},
    };
    const QMRecommendPage page(data);
    // The second banner goes because its list id "abc" is no id. The first stays although its
    // carousel_id is bad, since a banner is keyed by the book or list it opens, and book 7 is
    // sound.
    ASSERT_EQ(page.carousels.size(), 1u);
    EXPECT_EQ(page.carousels[0].carousel_id, "");
    EXPECT_EQ(page.carousels[0].carousel_type, "");
    EXPECT_EQ(page.carousels[0].page_url, "");
    EXPECT_EQ(page.carousels[0].carousel_cover, "");
    EXPECT_EQ(page.carousels[0].book_id, "7");
    // The line for book "-1" is dropped; the other gave its book as the number 8, which is kept as
    // the text "8".
    ASSERT_EQ(page.trumpets.size(), 1u);
    EXPECT_EQ(page.trumpets[0].trumpet_type, "");
    EXPECT_EQ(page.trumpets[0].introduce, "");
    EXPECT_EQ(page.trumpets[0].book_id, "8");
    ASSERT_EQ(page.modules.size(), 2u);
    auto module = std::dynamic_pointer_cast<QMMainRecommend>(page.modules[0]);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->module_id, 3);
    EXPECT_EQ(module->moduleTitle, "");
    EXPECT_EQ(module->moduleDescription, "");
    EXPECT_EQ(module->rightBtnType, QMMainRecommend::kRightNone);
    // The type is read apart from the books: pic_book_list is a text here, so the module is still
    // a strip, but an empty one.
    EXPECT_EQ(module->firstModuleType, QMMainRecommend::kFirstStrip);
    EXPECT_TRUE(module->firstArray.empty());
    auto tiles = std::dynamic_pointer_cast<QMPrefectureRecommend>(page.modules[1]);
    ASSERT_TRUE(tiles);
    // The tile with list id "0" is left out, as 0 is not an id. The over-long title costs the
    // other tile its title alone; its picture and id stay.
    ASSERT_EQ(tiles->prefectureArray.size(), 1u);
    EXPECT_EQ(tiles->prefectureArray[0].prefectureTitle, "");
    EXPECT_EQ(tiles->prefectureArray[0].imageUrl, "https://a/t.png");
    EXPECT_EQ(tiles->prefectureArray[0].list_id, "9");
    // Compared with the page's own dictionary and not with the data above, which still has the
    // refused values. Writing a page and reading it back must change nothing, or the cached page
    // would differ from the one shown.
    EXPECT_EQ(QMRecommendPage(page.dictionary()).dictionary(), page.dictionary());
}

TEST(RecommendModelTest, TheRightButtonTextIsComparedExactly)
{
    // A change of case, a trailing space and an unknown text each give 0, no button; nothing is
    // trimmed or folded before comparing.
    const struct {
        const char* text;
        std::uint64_t kind;
    } cases[] = {{"tab1", 1}, {"tab2", 2}, {"more", 3}, {"Tab1", 0}, {"tab1 ", 0}, {"MORE", 0}, {"", 0}, {"tab3", 0}};
    for (const auto& c : cases) EXPECT_EQ(QMMainRecommend::rightButtonTypeOf(c.text), c.kind) << c.text;
}

class RecommendHeightTest : public ::testing::Test {
protected:
    // The device is one object shared by the whole process, so a tablet idiom left behind would
    // reach later tests. The destructor resets it even when an assertion has ended the test early.
    ~RecommendHeightTest() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }
};

TEST_F(RecommendHeightTest, CarouselRowsOnPhonesAndTablets)
{
    QMCarouelRecommend both({{{"carousel_id", "1"}}}, {{{"introduce", "a"}}});
    QMCarouelRecommend banners({{{"carousel_id", "1"}}}, json::array());
    QMCarouelRecommend lines(json::array(), {{{"introduce", "a"}}});
    QMCarouelRecommend none;
    // The carousel grows with the screen's height from a base for each idiom: 110 at 568 on
    // phones, 264 at 1024 on tablets. A phone 667 high thus gets 110 * 667 / 568, about 129.17,
    // and a tablet 1366 high about 352.17.
    const struct {
        ns::UserInterfaceIdiom idiom;
        double width, height, carousel;
    } devices[] = {
        {ns::UserInterfaceIdiom::Phone, 320, 568, 110},
        {ns::UserInterfaceIdiom::Phone, 375, 667, 110 * 667 / 568.0},
        {ns::UserInterfaceIdiom::Pad, 768, 1024, 264},
        {ns::UserInterfaceIdiom::Pad, 1024, 1366, 264 * 1366 / 1024.0},
    };
    for (const auto& d : devices) {
        // Idiom and screen are set before any height is asked for, because heightForBlock takes no
        // device and reads the current one.
        ns::Device::current().setIdiom(d.idiom);
        ns::Device::current().setScreen(d.width, d.height, 2);
        // The announcement line adds a fixed 38 that does not grow with the screen, so the phone
        // 667 high has a row of about 167.17. The scaled heights are fractions, hence the
        // tolerance; 38 and 0 are compared exactly.
        EXPECT_NEAR(QMRecommendBaseController::heightForBlock(both), d.carousel + 38, 1e-9) << d.height;
        EXPECT_NEAR(QMRecommendBaseController::heightForBlock(banners), d.carousel, 1e-9) << d.height;
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(lines), 38) << d.height;
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(none), 0) << d.height;
    }
}

TEST_F(RecommendHeightTest, ModuleAndPrefectureRows)
{
    // No books are put in the strip, yet it has its full height: the upper part is measured by its
    // type, not by what it holds.
    QMMainRecommend strip;
    strip.firstModuleType = 2;
    QMMainRecommend words;
    words.firstModuleType = 1;
    words.secondModuleType = 1;
    // Empty books will do, as their number alone counts in the height.
    words.secondArray = {std::make_shared<QMBaseBook>(), std::make_shared<QMBaseBook>()};
    QMMainRecommend descriptions;
    descriptions.firstModuleType = 2;
    descriptions.secondModuleType = 2;
    descriptions.secondArray = {std::make_shared<QMBaseBook>()};
    QMPrefectureRecommend tiles;
    tiles.prefectureArray.resize(3);
    for (bool pad : {false, true}) {
        ns::Device::current().setIdiom(pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(strip), (pad ? 170 : 150) + 58);
        // On a phone 130 for the featured book, 2 * 44 for the two text rows and 58 besides make
        // 276; on a tablet the first figure is 150 and the sum 296. A described book takes 105 in
        // place of 44.
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(words), (pad ? 150 : 130) + 2 * 44 + 58);
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(descriptions), (pad ? 170 : 150) + 105 + 58);
        // Tiles stand two to a line, so three need two lines of 95 with a gap of 10 between them:
        // 200, the same on phones and tablets.
        EXPECT_EQ(QMRecommendBaseController::heightForBlock(tiles), 2 * 95 + 10);
    }
}

} // namespace
