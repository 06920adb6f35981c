#include "events.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "online/OnlineSettings.h"

namespace wyr_stats {
namespace {

struct Summary {
    long lines = 0, unreadable = 0;
    std::set<std::string> sessions;
    long questionsStarted = 0, questionsCompleted = 0;
    long miniGamesStarted = 0, miniGamesCompleted = 0;
    long interstitialsShown = 0, rewardedCompleted = 0;
    struct Revenue {
        long events = 0;
        double total = 0;
    };
    std::map<std::string, Revenue> revenue;  // by kind
};

std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void add(Summary& s, const nlohmann::json& e,
         const std::map<std::string, std::string>& kindOfToken) {
    if (std::string session = text(e, "session"); !session.empty()) s.sessions.insert(session);
    std::string service = text(e, "service"), type = text(e, "type");
    if (service == "analytics" && type == "progression") {
        std::string status = text(e, "status"), first = text(e, "progression01");
        bool miniGame = first == "Minigame";
        bool question = first.starts_with("Level ");
        if (status == "start") {
            s.miniGamesStarted += miniGame;
            s.questionsStarted += question;
        } else if (status == "complete") {
            s.miniGamesCompleted += miniGame;
            s.questionsCompleted += question;
        }
    } else if (service == "ads") {
        std::string format = text(e, "format");
        s.interstitialsShown += type == "show" && format == "interstitial";
        s.rewardedCompleted += type == "complete" && format == "rewarded";
    } else if (service == "attribution" && type == "event") {
        auto revenue = e.find("revenue");
        if (revenue == e.end() || !revenue->is_number()) return;
        auto kind = kindOfToken.find(text(e, "token"));
        Summary::Revenue& r = s.revenue[kind != kindOfToken.end() ? kind->second : "other"];
        r.events += 1;
        r.total += revenue->get<double>();
    }
}

}  // namespace

int eventsCommand(const std::string& dataDir) {
    const std::string path = dataDir + "/events.jsonl";
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "wyr-stats events: no event log at %s\n", path.c_str());
        return 1;
    }
    // Revenue events carry only their token; the settings say which kind each token stands for.
    wyr::Settings settings = online::loadSettings(dataDir);
    std::map<std::string, std::string> kindOfToken;
    for (auto role : online::kEventTokenRoles)
        if (auto kind = online::revenueKind(role); !kind.empty())
            kindOfToken[settings.get(online::tokenSetting(role))] = std::string(kind);

    Summary s;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        ++s.lines;
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) {
            ++s.unreadable;
            continue;
        }
        add(s, e, kindOfToken);
    }

    std::printf("event log: %s (%ld events, %zu sessions)\n\n", path.c_str(),
                s.lines - s.unreadable, s.sessions.size());
    auto row = [](const char* what, long n) { std::printf("%-28s %8ld\n", what, n); };
    row("questions started", s.questionsStarted);
    row("questions completed", s.questionsCompleted);
    row("mini-games started", s.miniGamesStarted);
    row("mini-games completed", s.miniGamesCompleted);
    row("interstitials shown", s.interstitialsShown);
    row("rewarded videos completed", s.rewardedCompleted);
    std::printf("\nrevenue (USD)\n");
    if (s.revenue.empty()) std::printf("  (none)\n");
    double total = 0;
    for (const auto& [kind, r] : s.revenue) {
        std::printf("  %-26s %12.6f  (%ld events)\n", kind.c_str(), r.total, r.events);
        total += r.total;
    }
    if (!s.revenue.empty()) std::printf("  %-26s %12.6f\n", "total", total);
    if (s.unreadable) std::printf("\nskipped %ld unreadable lines\n", s.unreadable);
    return 0;
}

}  // namespace wyr_stats
