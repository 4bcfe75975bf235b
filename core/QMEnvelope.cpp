#include "core/QMEnvelope.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"

namespace {

// True when arrays and objects in `text` nest at most `maxDepth` deep. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges that).
bool nestsWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

QMEnvelope QMEnvelope::fromBody(std::string_view body, std::string_view passPhrase)
{
    try {
        const std::optional<std::string> text = QMDecipherText(body, passPhrase);
        if (!text || !nestsWithin(*text, kMaxDepth)) return {};
        nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        return fromObject(std::move(parsed));
    } catch (const std::exception&) {
        // Only running out of memory gets here; the answer then has no envelope.
        return {};
    }
}

QMEnvelope QMEnvelope::fromObject(nlohmann::json object)
{
    if (!object.is_object()) return {};
    QMEnvelope envelope;
    envelope.code = QMSafeString(object, "code");
    // The tip is shown as the reader's toast: no control character of it reaches the
    // screen, and no tip covers it.
    envelope.tip = QMShownTip(QMSafeString(object, "tip"));
    if (auto it = object.find("data"); it != object.end()) envelope.data = *it;
    envelope.object = std::move(object);
    return envelope;
}

QMEnvelope QMEnvelope::fromBody(std::string_view body)
{
    return fromBody(body, kAESPassPhrase());
}

QMResultKind QMEnvelope::kindOf(std::string_view code)
{
    if (code == kResultCodeSuccess) return QMResultKind::Success;
    if (code == kResultCodeLoginTokenOutTime) return QMResultKind::LoginTokenOutTime;
    if (code == kResultCodeUUIDMistoken) return QMResultKind::UUIDMistoken;
    if (code == kResultCodeCallerFailure330003 || code == kResultCodeCallerFailure330008)
        return QMResultKind::CallerFailure;
    return QMResultKind::Failure;
}
