// What the rooms under src/ may include: the arrows point down only (platform/ knows no game
// code, and only platform/ talks to SDL, SQLite and hiredis), and the online services never
// include the panels and controllers that call them; those hand over callbacks instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(WYR_DEFAULT_ASSET_DIR).parent_path() / "src";

struct Include {
    std::string file;  // relative to the room's parent
    int line;
    std::string path;
};

std::vector<Include> includesUnder(const fs::path& root, const std::string& room) {
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<Include> out;
    for (const auto& e : fs::recursive_directory_iterator(root / room)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (std::regex_search(text, m, include))
                out.push_back({fs::relative(e.path(), root).string(), n, m[1].str()});
        }
    }
    return out;
}

struct Rule {
    const char* name;
    std::vector<std::string> rooms;      // under src/
    std::vector<std::string> forbidden;  // include path prefixes
};

// "file:line includes path" for every include of the rule's rooms that it forbids.
std::vector<std::string> violations(const fs::path& root, const Rule& rule) {
    std::vector<std::string> out;
    for (const std::string& room : rule.rooms)
        for (const Include& i : includesUnder(root, room))
            for (const std::string& prefix : rule.forbidden)
                if (i.path.starts_with(prefix))
                    out.push_back(i.file + ":" + std::to_string(i.line) + " includes " + i.path);
    return out;
}

const std::vector<std::string> kGameRooms = {"core",   "questions", "map",    "minigames",
                                             "online", "ui",        "scenes", "app"};

std::vector<std::string> withSlash(std::vector<std::string> rooms) {
    for (std::string& r : rooms) r += "/";
    return rooms;
}

TEST(LayeringTest, EveryRoomIncludesOnlyWhatItsLayerMay) {
    const Rule rules[] = {
        {"the runtime knows no game code", {"platform"}, withSlash(kGameRooms)},
        {"outside libraries only behind platform/", kGameRooms, {"SDL", "sqlite3", "hiredis/"}},
        {"online services call back, never include their callers",
         {"online"},
         {"questions/", "map/", "minigames/", "ui/", "scenes/", "app/"}},
    };
    ASSERT_TRUE(fs::is_directory(kSource)) << kSource;
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        for (const std::string& room : rule.rooms)  // a renamed room must not pass unseen
            EXPECT_FALSE(includesUnder(kSource, room).empty()) << room;
        EXPECT_EQ(violations(kSource, rule), std::vector<std::string>{});
    }
}

// The scan itself: a forbidden include is found in any spelling the preprocessor takes, and a
// mention in a comment or a look-alike path is not.
TEST(LayeringTest, TheScanFindsAForbiddenIncludeAndNothingElse) {
    const fs::path root =
        fs::temp_directory_path() / ("wyr_layering_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "online" / "deep");
    std::ofstream(root / "online" / "A.cpp") << "#include \"online/A.h\"\n"
                                                "// #include \"questions/B.h\" is gone\n"
                                                "  #  include <questions/C.h>\n";
    std::ofstream(root / "online" / "deep" / "D.h") << "#include \"questionsX/E.h\"\n"
                                                       "#include \"questions/F.h\"\n";
    const Rule rule{"fixture", {"online"}, {"questions/"}};
    std::vector<std::string> found = violations(root, rule);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"online/A.cpp:3 includes questions/C.h",
                                               "online/deep/D.h:2 includes questions/F.h"}));
    fs::remove_all(root);
}

}  // namespace
