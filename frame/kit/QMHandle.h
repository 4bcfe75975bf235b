#pragma once
// Shared text utilities of the screens: phone/mail checks, text measuring in the default
// font and short relative time texts. No state and no instances; main thread. The toast
// entry points live in QMHandleToast.cpp, next to the toast itself.
#include "platform/ui/base/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

class QMHandle {
public:
    QMHandle() = delete;

    // Ask the application to open "telprompt://<number>" / "sms://<number>".
    static void callWithNumber(const std::string& number);
    static void sendMessageToSomeone(const std::string& number);

    // Whole-text matches of the mail and mobile-number patterns; nothing gives false.
    static bool isValidateEmail(const std::optional<std::string>& text);
    static bool isValidateMobile(const std::optional<std::string>& text);

    // Always nothing.
    static std::optional<std::string> getDevicePlatform();

    // The size `title` needs in the default font at `fontSize`: with `fixed` non-zero the
    // width of `size` is kept and the height is free (10000); otherwise the height of
    // `size` is kept and the width is free (10000). Not rounded.
    static ui::Size getSizeWithTitle(const std::string& title, ui::Size size, unsigned fixed, unsigned fontSize);
    // The width `title` takes on one line in the default font at `fontSize`, but at most
    // `most`: only the start of the title that can fill `most` is laid out, so a title of
    // any length costs the same.
    static double oneLineWidthUpTo(const std::string& title, double most, unsigned fontSize);

    // "刚刚", "%d分钟前", "%d小时前", then "昨天"/"前天" within one month, "MM-dd" within
    // one year, else "yyyy-MM-dd", for a time text "yyyy-MM-dd HH:mm:ss" against now.
    // Empty or missing gives ""; a text not in that form is returned as it is.
    static std::string convertTimeString(const std::optional<std::string>& timeString);

    // Toasts (implemented with the toast): the tip text, the tip at a position, the
    // success toast with its check mark, title and message.
    static void showAlertViewWith(const std::string& message);
    static void showAlertViewWith(const std::string& message, long index);
    static void showSuccess(const std::string& title, const std::string& message);
};
