// The settings loader on any bytes: the JSON reader, flattening, and every check and conversion
// the game makes of the result. Nothing may throw, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/OnlineSettings.h"
#include "platform/engine/log.h"
#include "platform/engine/settings.h"
#include "platform/remote_db/remote_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (wyr::log::setStderr(false), true);
    (void)quiet;
    wyr::Settings s;
    s.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    online::attributionSettingProblems(s);
    online::adSettingProblems(s);
    online::houseAdSettings(s, "/nonexistent");
    wyr::remote_db::Settings db;
    online::statisticsSettings(s, db);
    wyr::remote_db::validateSettings(db);
    wyr::remote_db::redactedSetting(db.stats);
    for (const std::string& key : s.keys()) {
        s.getBool(key);
        s.getDouble(key);
    }
    return 0;
}
