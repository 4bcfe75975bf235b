/*
 * Builds a plain placeholder screen from facts handed over at construction. The constructor only
 * stores them; when the view loads, viewDidLoad turns them into a column of centred labels with a
 * button below, and a tap on that button leads to showAlert. The facts are read that one time, so
 * the labels keep what they were built with.
 */
#include "app/SampleScreen.h"

SampleScreen::SampleScreen(Facts facts) : m_facts(std::move(facts))
{
    setTitle("folvane");
}

namespace {

std::shared_ptr<ui::Label> makeLabel(const std::string& text, ui::Font font, ui::Color color)
{
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    return label;
}

} // namespace

void SampleScreen::viewDidLoad()
{
    auto& root = view();
    root->setBackgroundColor(ui::Color::white());
    double width = root->bounds().width();
    double y = 120;
    // Each label at least one line of its font high: a shorter label shows nothing.
    struct Line {
        std::string text;
        ui::Font font;
        ui::Color color;
        double height;
    };
    // An absent count and a count of zero differ: the first shows the dash, the second prints 0.
    std::string categories = m_facts.categoryCount ? "书籍分类：" + std::to_string(*m_facts.categoryCount) : "书籍分类：—";
    Line lines[] = {
        {"folvane", ui::Font::boldSystemFontOfSize(32), ui::Color::hex(0x222222), 50},
        {m_facts.serverAddress, ui::Font::systemFontOfSize(14), ui::Color::hex(0x666666), 24},
        {m_facts.connected ? "已连接" : "未连接", ui::Font::systemFontOfSize(18),
         m_facts.connected ? ui::Color::hex(0x27AE60) : ui::Color::hex(0xEB5757), 30},
        {categories, ui::Font::systemFontOfSize(16), ui::Color::hex(0x333333), 28},
    };
    for (auto& line : lines) {
        auto label = makeLabel(line.text, line.font, line.color);
        label->setFrame({20, y, width - 40, line.height});
        root->addSubview(label);
        // Moves on by the label's height plus a gap of 8: the tops are 120, 178, 210 and 248, and
        // y ends at 284, which puts the button at 308.
        y += line.height + 8;
    }

    m_button = ui::Button::create({(width - 160) / 2, y + 24, 160, 44});
    m_button->setTitle("显示提示");
    m_button->setTitleColor(ui::Color::white());
    m_button->setBackgroundColor(ui::Color::hex(0x2F80ED));
    m_button->setCornerRadius(8);
    m_button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    // The screen owns the button and the button keeps this action, so capturing a shared pointer
    // would make a cycle that holds the screen alive. shared_from_this also needs a screen already
    // owned by a shared pointer, which rules out doing this in the constructor.
    std::weak_ptr<SampleScreen> weak = std::static_pointer_cast<SampleScreen>(shared_from_this());
    m_button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->showAlert();
    });
    root->addSubview(m_button);
}

void SampleScreen::showAlert()
{
    auto alert = ui::AlertController::create("提示", std::string(kAlertMessage));
    alert->addAction({"确定", ui::AlertActionStyle::Cancel, {}});
    alert->show();
}
