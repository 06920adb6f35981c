#pragma once
// The game's door to saved progress: the key-value store the host put into the current world.
#include <string>
#include <string_view>

#include "platform/engine/world.h"
#include "platform/store/key_value_store.h"

struct Prefs {
    static wyr::KeyValueStore& store() {
        auto* s = wyr::World::currentOrThrow().service<wyr::KeyValueStore>();
        if (!s) throw wyr::MissingReference("key-value store");
        return *s;
    }
    static int GetInt(std::string_view key) { return store().getInt(key); }
    static std::string GetString(std::string_view key) { return store().getString(key); }
    static void SetInt(std::string_view key, int v) { store().setInt(key, v); }
    static void SetString(std::string_view key, std::string_view v) { store().setString(key, v); }
    static bool HasKey(std::string_view key) { return store().hasKey(key); }
    // A progress step that sets several keys: all are saved, or none.
    struct Batch : wyr::StoreBatch {
        Batch() : wyr::StoreBatch(store()) {}
    };
};
