/*
 * Holds integers and texts in one ordered map, where each key has a single typed entry.
 */
#include "platform/store/key_value_store.h"

namespace wyr {

int MemoryStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    // A stored 0 and an absent key look alike here; hasKey() tells them apart.
    return it != values_.end() && it->second.isInt ? it->second.intValue : 0;
}

std::string MemoryStore::getString(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isInt ? it->second.text : std::string();
}

void MemoryStore::setInt(std::string_view key, int value) {
    // Replaces the whole entry, so a key that held text becomes an int and its text is gone.
    values_.insert_or_assign(std::string(key), Value{true, value, {}});
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value{false, 0, std::string(value)});
}

bool MemoryStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<KeyValueStore::Entry> MemoryStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    // Walking the map in key order gives the sorted result without a separate sort.
    for (const auto& [key, v] : values_) out.push_back({key, v.isInt, v.intValue, v.text});
    return out;
}

}  // namespace wyr
