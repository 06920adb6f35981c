// The Redis back end reading any bytes as the server's replies: each request of a batch (check,
// read, tree, update, increments on the pipeline or through the function) must fail or succeed,
// never crash, hang or hold more memory than the reply limits allow. The first byte picks the
// settings and the batch: bit 0 the increment function, bit 1 skipping seen defaults, bit 2 the
// side answered, bits 3-5 a check, a tree read and an update, bits 6-7 the proxy setting (detect,
// yes, no, detect).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/log.h"
#include "platform/remote_db/backend.h"
#include "platform/remote_db/scripted_replies.h"

namespace rdb = wyr::remote_db;
namespace detail = wyr::remote_db::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (wyr::log::setStderr(false), true);
    (void)quiet;
    if (size < 1 || size - 1 > wyr::testing::kMaxScriptedReplies) return 0;
    const std::uint8_t pick = data[0];

    rdb::Settings settings;
    settings.stats = "redis://fuzz.invalid:6379";
    settings.redisIncrement =
        pick & 1 ? rdb::RedisIncrement::Function : rdb::RedisIncrement::Pipeline;
    settings.redisSkipSeenDefaults = pick & 2;
    const int proxy = (pick >> 6) & 3;
    settings.redisProxy = proxy == 1   ? rdb::RedisProxy::Yes
                          : proxy == 2 ? rdb::RedisProxy::No
                                       : rdb::RedisProxy::Detect;
    settings.commandTimeoutMs = 50;
    settings.connectTimeoutMs = 50;
    const detail::Config config = std::get<detail::Config>(detail::parseConfig(settings));

    std::vector<std::unique_ptr<detail::Request>> owned;
    auto add = [&](detail::Request::Kind kind, std::string path) {
        auto r = std::make_unique<detail::Request>();
        r->kind = kind;
        r->path = std::move(path);
        if (kind == detail::Request::Kind::Increment)
            r->increments = {{"left", 50, (pick & 4) ? 1 : 0}, {"right", 50, (pick & 4) ? 0 : 1}};
        if (kind == detail::Request::Kind::Update) r->values = {{"left", 7}, {"right", 8}};
        owned.push_back(std::move(r));
    };
    if (pick & 8) add(detail::Request::Kind::Check, "");
    add(detail::Request::Kind::Read, "questions/Question1");
    add(detail::Request::Kind::Increment, "questions/Question1");
    if (pick & 16) add(detail::Request::Kind::Tree, "questions");
    if (pick & 32) add(detail::Request::Kind::Update, "questions/Question2");
    add(detail::Request::Kind::Increment, "userInfo/LoginCounter");
    std::vector<detail::Request*> batch;
    for (auto& r : owned) batch.push_back(r.get());
    wyr::testing::runOverReplies(
        config, batch, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
