#pragma once
// Facts about the device the app runs on: phone or tablet, screen size and scale.
// Set once at start-up (from --device) or by a test; read on the main queue.
namespace ns {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    static Device& current();

    UserInterfaceIdiom idiom() const { return m_idiom; }
    bool isPad() const { return m_idiom == UserInterfaceIdiom::Pad; }
    double screenWidth() const { return m_width; }   // points, portrait
    double screenHeight() const { return m_height; }
    double scale() const { return m_scale; }

    // Sets the idiom with its usual screen: 375x667 @2 for a phone, 768x1024 @2 for a tablet.
    void setIdiom(UserInterfaceIdiom idiom);
    void setScreen(double width, double height, double scale);

private:
    Device();
    UserInterfaceIdiom m_idiom = UserInterfaceIdiom::Phone;
    double m_width = 375, m_height = 667, m_scale = 2;
};

} // namespace ns
